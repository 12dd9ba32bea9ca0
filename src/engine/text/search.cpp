/*
 * Searches pages for a query in two passes that feed one list of hits. The exact pass hands the
 * trimmed query to MuPDF; the word pass compares loosened tokens, so it can find words whose
 * spelling on the page differs from the query. PageHits drops a hit that starts where an earlier
 * one did, which is why the exact pass runs first and its boxes win. Pages go in order to a
 * callback that may stop the search, and search_document is built on it to collect the whole
 * result.
 */
#include "search.h"

#include <cmath>
#include <map>
#include <string>

#include "engine/base/loose_text.h"
#include "engine/base/unicode_text.h"
#include "mupdf/error.h"
#include "mupdf/guard.h"
#include "text_extraction.h"

namespace velumo::engine {

namespace {

// The size of the buffer given to MuPDF, and so the most quads the exact pass can record for a
// page.
constexpr int kMaxQuadsPerPage = 4096;
constexpr double kSamePlace = 1.2;

std::vector<std::string> query_tokens(std::string_view query) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < query.size()) {
        // The cast is needed because bytes of UTF-8 letters can be negative as char, for which
        // isspace is undefined.
        while (i < query.size() && std::isspace(static_cast<unsigned char>(query[i])))
            ++i;
        std::size_t start = i;
        while (i < query.size() && !std::isspace(static_cast<unsigned char>(query[i])))
            ++i;
        // A piece that loosens to nothing is left out, so it does not have to be matched by a word
        // on the page.
        if (i > start)
            if (std::string token = loose_token(query.substr(start, i - start)); !token.empty())
                tokens.push_back(std::move(token));
    }
    return tokens;
}

// The hits of one page, each recorded once.
class PageHits {
public:
    PageHits(int page, std::vector<SearchHit>& out) : page_(page), out_(out) {}
    void record(const Rect& r) {
        // Compares the top left corner alone, so boxes of different widths that start together
        // count as one hit.
        for (const Rect& seen : recorded_)
            if (std::fabs(seen.x0 - r.x0) < kSamePlace && std::fabs(seen.y0 - r.y0) < kSamePlace)
                return;
        recorded_.push_back(r);
        out_.push_back({page_, r});
    }

private:
    int page_;
    std::vector<SearchHit>& out_;
    std::vector<Rect> recorded_;
};

void exact_pass(const ExtractedText& page, const std::string& needle, PageHits& hits) {
    std::vector<fz_quad> quads(kMaxQuadsPerPage);
    fz_quad* buffer = quads.data();
    const char* text = needle.c_str();
    fz_stext_page* extracted = page.get();
    int count = mu::call([&](fz_context* ctx) noexcept {
        return fz_search_stext_page(ctx, extracted, text, nullptr, buffer, kMaxQuadsPerPage);
    });
    for (int i = 0; i < count; ++i) {
        const fz_rect r = fz_rect_from_quad(quads[static_cast<std::size_t>(i)]);
        hits.record({r.x0, r.y0, r.x1, r.y1});
    }
}

// The box of what loose_token keeps of a word: without the punctuation around it, so that the
// word "(bakınız)" and the exact hit "bakınız" inside it start at the same place.
Rect token_box(const PageWord& word) {
    const std::u32string text = code_points(word.text);
    std::size_t first = 0, last = text.size();
    while (first < last && is_token_edge(text[first]))
        ++first;
    while (last > first && is_token_edge(text[last - 1]))
        --last;
    // Falls back to the whole word's box when nothing is left between the edges or when there are
    // fewer character boxes than code points to cover. For "(bakınız)", first is 1 and last is 8,
    // so the boxes 1 to 7 are united.
    if (first == last || last > word.chars.size())
        return word.bbox;
    Rect box = word.chars[first];
    for (std::size_t i = first + 1; i < last; ++i)
        box = box.united(word.chars[i]);
    return box;
}

void word_pass(const ExtractedText& page, const std::vector<std::string>& tokens, PageHits& hits) {
    if (tokens.empty())
        return;
    // Lines in order of their first word; words keep their order inside a line, each with its
    // token beside it (the word as found gives the box of a hit).
    std::vector<std::vector<std::pair<PageWord, std::string>>> lines;
    // Maps a line number to its slot in lines, so words of one line are gathered even if others
    // come between them.
    std::map<int, std::size_t> line_slot;
    for (PageWord& word : page.words()) {
        auto [it, added] = line_slot.emplace(word.line, lines.size());
        if (added)
            lines.emplace_back();
        // The token has to be made before the next statement moves the word away.
        std::string token = loose_token(compose_spacing_accents(word.text));
        lines[it->second].emplace_back(std::move(word), std::move(token));
    }
    const std::size_t k = tokens.size();
    for (const auto& words : lines) {
        // Written as a sum because subtracting k from a shorter line's size would wrap around.
        // With two tokens and five words, i runs from 0 to 3; a phrase is matched within one line.
        for (std::size_t i = 0; i + k <= words.size(); ++i) {
            bool match = true;
            for (std::size_t j = 0; j < k && match; ++j)
                match = words[i + j].second == tokens[j];
            if (!match)
                continue;
            Rect box = token_box(words[i].first);
            for (std::size_t j = 1; j < k; ++j)
                box = box.united(token_box(words[i + j].first));
            hits.record(box);
        }
    }
}

// A page MuPDF cannot read has no hits; the rest of the document is still searched.
std::vector<SearchHit> hits_on_page(const mu::Document& doc, int index, const std::string& needle,
                                    const std::vector<std::string>& tokens) {
    std::vector<SearchHit> found;
    PageHits hits(index, found);
    try {
        const ExtractedText text(doc, index);
        exact_pass(text, needle, hits);
        word_pass(text, tokens, hits);
    } catch (const mu::Error&) {
        // The exact pass may have added hits before the word pass failed; they are dropped, so a
        // page gives its full result or none.
        found.clear();
    }
    return found;
}

}  // namespace

// The callback also gets pages without hits, which lets it follow progress, and returning false
// ends the search. A blank query returns before any call.
void search_pages(const mu::Document& doc, std::string_view query, const PageDone& page_done) {
    const std::string needle = trimmed(query);
    if (needle.empty())
        return;
    const std::vector<std::string> tokens = query_tokens(needle);
    const int count = doc.page_count();
    for (int index = 0; index < count; ++index)
        if (!page_done(index, hits_on_page(doc, index, needle, tokens)))
            return;
}

std::vector<SearchHit> search_document(const mu::Document& doc, std::string_view query) {
    std::vector<SearchHit> result;
    search_pages(doc, query, [&](int, std::vector<SearchHit> hits) {
        result.insert(result.end(), hits.begin(), hits.end());
        return true;
    });
    return result;
}

}  // namespace velumo::engine
