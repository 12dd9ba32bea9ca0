/*
 * Turns a query into ranges of code points on each page, and those ranges into boxes that can be
 * blacked out. The query's texts are folded once into needles; each page's text is then folded
 * with a map back to its own code points, searched for the needles, and scanned unfolded for the
 * data patterns. The ranges are sorted and merged before they become findings. Redaction is a
 * separate, later call that works from the findings alone, so their page indexes and boxes must
 * still fit the document it is given.
 */
#include "redact_search.h"

#include <algorithm>
#include <map>

#include "core/errors.h"
#include "engine/annotations/annotations_redaction.h"
#include "engine/base/loose_text.h"
#include "engine/base/unicode_text.h"
#include "mupdf/error.h"
#include "page_text.h"

namespace velumo::engine {

namespace {

// The page's text folded code point by code point, as loose() folds words, with the code point
// of the page each folded one comes from.
struct FoldedText {
    std::u32string text;
    // Parallel to text: origin[k] is the index in the page's text that text[k] came from, so a
    // match in folded text can be mapped back.
    std::vector<std::size_t> origin;
};

FoldedText folded(const std::u32string& text) {
    FoldedText out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A code point may fold to none or to several; each result gets the same origin, so the
        // two texts may differ in length.
        for (char32_t c : code_points(loose(utf8_of(std::u32string_view(&text[i], 1))))) {
            out.text.push_back(c);
            out.origin.push_back(i);
        }
    }
    return out;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    for (char32_t c : code_points(text)) {
        if (!is_blank(c)) {
            append_utf8(current, c);
        } else if (!current.empty()) {
            // Runs of blanks yield no empty words, since a word is stored only when it has
            // characters; clear() gives the moved-from string a known state.
            words.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

// The query as the page's folded text would hold it: its words folded and stripped of the
// punctuation around them, joined by single spaces.
std::u32string folded_query(const std::string& text) {
    std::u32string out;
    for (const std::string& word : words_of(text)) {
        const std::u32string token = code_points(loose_token(word));
        // A word that folds to nothing is dropped before the space is added, so the needle has no
        // double or trailing space.
        if (token.empty())
            continue;
        if (!out.empty())
            out.push_back(U' ');
        out += token;
    }
    return out;
}

bool is_word_char(char32_t c) { return is_letter(c) || (c >= U'0' && c <= U'9'); }

std::vector<TextRange> text_hits(const PageText& page, const FoldedText& fold, const std::u32string& needle,
                                 bool whole_words) {
    std::vector<TextRange> hits;
    if (needle.empty())
        return hits;
    for (std::size_t at = fold.text.find(needle); at != std::u32string::npos; at = fold.text.find(needle, at + 1)) {
        const std::size_t end = at + needle.size();
        // The end is the origin of the last matched code point plus one, which stays in bounds
        // when the match ends the text.
        const TextRange range{fold.origin[at], fold.origin[end - 1] + 1};
        // The neighbours are read from the page's own text, and its two ends count as word
        // boundaries: "12" is refused inside "123".
        if (whole_words && ((range.begin > 0 && is_word_char(page.text[range.begin - 1])) ||
                            (range.end < page.text.size() && is_word_char(page.text[range.end]))))
            continue;
        hits.push_back(range);
        // The loop searches on from at + 1, so hits of one needle never overlap: 3 code points
        // found at 5 give end 8, at 7, next search from 8. A refused match leaves at alone and the
        // search resumes one code point later.
        at = end - 1;
    }
    return hits;
}

// The page's hits of every query, in reading order, overlapping ones kept once (the longest).
std::vector<TextRange> page_hits(const PageText& page, const RedactQuery& query,
                                 const std::vector<std::u32string>& needles) {
    std::vector<TextRange> hits;
    if (!needles.empty()) {
        const FoldedText fold = folded(page.text);
        for (const auto& needle : needles)
            for (const TextRange& r : text_hits(page, fold, needle, query.whole_words))
                hits.push_back(r);
    }
    // Patterns run on the unfolded text, and whole_words does not apply to them.
    for (DataPattern pattern : query.patterns)
        for (const TextRange& r : find_pattern(pattern, page.text))
            hits.push_back(r);
    // The merge below compares a range only with the last one kept, so it needs them ordered by
    // begin.
    std::sort(hits.begin(), hits.end(), [](const TextRange& a, const TextRange& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
    });
    std::vector<TextRange> kept;
    for (const TextRange& r : hits) {
        // Overlapping ranges grow into one that spans both: [2,6) and [4,9) become [2,9). Ranges
        // that only touch, as [2,4) and [4,6), stay apart.
        if (!kept.empty() && r.begin < kept.back().end)
            kept.back().end = std::max(kept.back().end, r.end);
        else
            kept.push_back(r);
    }
    return kept;
}

}  // namespace

std::vector<Finding> find_redactable(const mu::Document& doc, const RedactQuery& query, const PageProgress& progress) {
    std::vector<std::u32string> needles;
    for (const std::string& text : query.texts)
        if (std::u32string needle = folded_query(text); !needle.empty())
            needles.push_back(std::move(needle));
    std::vector<Finding> findings;
    const int count = doc.page_count();
    for (int index = 0; index < count; ++index) {
        try {
            const PageText text = page_text(doc, index);
            for (const TextRange& range : page_hits(text, query, needles)) {
                Finding finding{index, range_boxes(text, range), range_text(text, range), range_context(text, range)};
                // A range without boxes marks no place to black out, so it is left out.
                if (!finding.boxes.empty())
                    findings.push_back(std::move(finding));
            }
        } catch (const mu::Error&) {
            // A page MuPDF cannot read has no findings; the rest of the document is still searched.
        }
        // Outside the try, so an unreadable page counts as done too. Cancelling throws, and the
        // findings so far are lost.
        if (progress && !progress(index + 1, count))
            throw Cancelled();
    }
    return findings;
}

void redact_findings(mu::Document& doc, const std::vector<Finding>& findings) {
    // Grouped so that the pages are redacted in ascending order, whatever the order of the
    // findings.
    std::map<int, std::vector<Rect>> by_page;
    for (const Finding& finding : findings)
        by_page[finding.page].insert(by_page[finding.page].end(), finding.boxes.begin(), finding.boxes.end());
    for (const auto& [index, boxes] : by_page)
        for (const Rect& box : boxes)
            redact_rect(doc, index, box);
}

}  // namespace velumo::engine
