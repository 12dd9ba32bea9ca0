// velumo-cli redact-search FILE (--text T | --pattern NAME)... [--inside-words] [--list] -o OUT:
// finds the texts (whole words unless --inside-words) and the personal data of the patterns on
// every page and blacks them out for good, as the redaction tool does; prints "N bulgu
// karartıldı". With --list it prints each finding instead, "page x0,y0,x1,y1[;...] text", and
// writes nothing.

#include <iostream>

#include "command.h"
#include "engine/privacy/redact_search.h"
#include "input.h"
#include "output.h"

namespace velumo::cli {

namespace {

engine::RedactQuery query_of(const Args& args) {
    engine::RedactQuery query;
    query.texts = args.values("text");
    query.whole_words = !args.has("inside-words");
    for (const std::string& name : args.values("pattern")) {
        auto pattern = engine::pattern_named(name);
        if (!pattern)
            throw UsageError("Bilinmeyen desen: " + name + " (tckn, iban, telefon, eposta, kart, tarih)");
        query.patterns.push_back(*pattern);
    }
    if (query.texts.empty() && query.patterns.empty())
        throw UsageError("--text ya da --pattern gerekli.");
    return query;
}

void print(const engine::Finding& finding) {
    std::cout << finding.page + 1 << ' ';
    for (std::size_t i = 0; i < finding.boxes.size(); ++i) {
        const Rect& r = finding.boxes[i];
        std::cout << (i ? ";" : "") << format_number(r.x0) << ',' << format_number(r.y0) << ',' << format_number(r.x1)
                  << ',' << format_number(r.y1);
    }
    std::cout << ' ' << finding.text << '\n';
}

int run(const Args& args) {
    const engine::RedactQuery query = query_of(args);
    const bool list = args.has("list");
    if (!list)
        args.require("o");
    Session session;
    open_input(args, session);
    if (!list)
        require_change(session);
    const std::vector<engine::Finding> findings = engine::find_redactable(session.doc(), query);
    if (list) {
        for (const engine::Finding& finding : findings)
            print(finding);
        return 0;
    }
    // What a redaction removes would stay inside a signed file's signed bytes.
    allow_breaking_signatures(args, session);
    session.mutate_breaking_signatures([&](mu::Document& doc) { engine::redact_findings(doc, findings); });
    write_output(args, session);
    std::cout << findings.size() << " bulgu karartıldı\n";
    return 0;
}

}  // namespace

Command redact_search_command() {
    return {
        "redact-search",
        "redact-search FILE (--text T | --pattern tckn|iban|telefon|eposta|kart|tarih)... [--inside-words] [--list] "
        "[--break-signatures] -o OUT",
        1,
        {{"text", "pattern", "o"}, {"inside-words", "list", "break-signatures"}},
        run};
}

}  // namespace velumo::cli
