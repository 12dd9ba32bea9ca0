/*
 * Bridges the privacy tools to the engine: a request becomes an engine query, findings become
 * plain records for the window, and chosen records go back as an Operation that edits the
 * document. Searching works on a snapshot of the session's bytes, while redact_hits and
 * remove_hidden_items act on the document handed to them when they run. Patterns and hidden kinds
 * cross this boundary as integers, so both directions must agree on their numbering.
 */
#include "privacy_operations.h"

#include <set>
#include <string>

#include "engine/privacy/hidden_information.h"
#include "engine/privacy/redact_search.h"
#include "mupdf/document.h"
#include "session/session.h"

namespace velumo::app {

namespace {

// The order here is the numbering that RedactionRequest::patterns uses, and
// redaction_pattern_labels() walks the same array. Reordering changes which pattern a stored index
// selects.
constexpr engine::DataPattern kPatterns[] = {engine::DataPattern::tckn,  engine::DataPattern::iban,
                                             engine::DataPattern::phone, engine::DataPattern::email,
                                             engine::DataPattern::card,  engine::DataPattern::date};

engine::RedactQuery query_of(const RedactionRequest& request) {
    engine::RedactQuery query;
    // Blank text adds no search term, so a request may consist of patterns alone.
    if (!request.text.trimmed().isEmpty())
        query.texts.push_back(request.text.trimmed().toStdString());
    query.whole_words = request.whole_words;
    // An index outside the array is skipped, not reported: {0, 9} yields only the first pattern.
    for (int index : request.patterns)
        if (index >= 0 && index < int(std::size(kPatterns)))
            query.patterns.push_back(kPatterns[index]);
    return query;
}

}  // namespace

QStringList redaction_pattern_labels() {
    QStringList labels;
    for (engine::DataPattern pattern : kPatterns)
        labels << QString::fromUtf8(engine::pattern_label(pattern).data(),
                                    qsizetype(engine::pattern_label(pattern).size()));
    return labels;
}

BackgroundJobs::Job redaction_hits_job(DocumentController& controller, const RedactionRequest& request) {
    // The init captures run when the job is built, so later edits to the document or the request
    // do not reach the search.
    return [bytes = controller.session().snapshot(), query = query_of(request)](const auto& report) {
        const mu::Document doc = mu::Document::open_bytes(bytes);
        std::vector<RedactionHit> hits;
        const auto progress = [&](int done, int total) {
            report(done, total);
            return true;
        };
        for (engine::Finding& f : engine::find_redactable(doc, query, progress))
            hits.push_back(
                {f.page, std::move(f.boxes), QString::fromStdString(f.text), QString::fromStdString(f.context)});
        return QVariant::fromValue(hits);
    };
}

Operation redact_hits(std::vector<RedactionHit> hits) {
    return [hits = std::move(hits)](mu::Document& doc) {
        std::vector<engine::Finding> findings;
        // Only page, boxes and text go back; the context is left empty. The captured hits stay
        // unchanged, so the operation can run again.
        for (const RedactionHit& hit : hits)
            findings.push_back({hit.page, hit.boxes, hit.text.toStdString(), {}});
        engine::redact_findings(doc, findings);
        return std::string();
    };
}

std::vector<HiddenItems> hidden_items(DocumentController& controller) {
    std::vector<HiddenItems> items;
    for (const engine::HiddenCount& found : engine::find_hidden(controller.session().doc())) {
        const std::string_view label = engine::hidden_label(found.kind);
        // The kind travels as its enum value, which remove_hidden_items casts back without a
        // check; pass it only values obtained here.
        items.push_back({int(found.kind), QString::fromUtf8(label.data(), qsizetype(label.size())), found.count,
                         engine::removed_by_default(found.kind)});
    }
    return items;
}

Operation remove_hidden_items(std::vector<int> kinds) {
    return [kinds = std::move(kinds)](mu::Document& doc) {
        // The set collapses a kind listed twice.
        std::set<engine::HiddenKind> chosen;
        for (int kind : kinds)
            chosen.insert(engine::HiddenKind(kind));
        engine::remove_hidden(doc, chosen);
        return std::string();
    };
}

}  // namespace velumo::app
