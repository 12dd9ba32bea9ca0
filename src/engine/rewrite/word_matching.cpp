// The new text's words against the paragraph's: which ones the user left as they were.

#include "detail/paragraph_steps.h"
#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

std::vector<std::u32string> hard_lines(const std::u32string& all) {
    std::vector<std::u32string> lines(1);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == U'\r' || all[i] == U'\n') {
            if (all[i] == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += all[i];
        }
    }
    return lines;
}

std::vector<std::u32string> words_of(const std::u32string& line) {
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : line) {
        if (!is_blank(c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// Pairs (old, new) of the longest common subsequence of the two word lists.
std::vector<int> common_words(const std::vector<std::u32string>& old_words, const std::vector<NewWord>& words) {
    const std::size_t n = old_words.size(), m = words.size();
    std::vector<std::vector<int>> longest(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            longest[i][j] = !words[j].text.empty() && old_words[i] == words[j].text
                                ? longest[i + 1][j + 1] + 1
                                : std::max(longest[i + 1][j], longest[i][j + 1]);
    std::vector<int> old_of(m, -1);
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (!words[j].text.empty() && old_words[i] == words[j].text) {
            old_of[j] = static_cast<int>(i);
            ++i, ++j;
        } else if (longest[i + 1][j] >= longest[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return old_of;
}

}  // namespace

std::vector<NewWord> match_words(const ParagraphRecord& record, const std::string& text) {
    std::vector<NewWord> words;
    const auto lines = hard_lines(code_points(nfc(trimmed(text))));
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto line_words = words_of(lines[l]);
        if (line_words.empty())
            words.push_back({});
        for (const std::u32string& w : line_words)
            words.push_back({w, {}, -1, false});
        if (l + 1 < lines.size())
            words.back().hard_break_after = true;
    }
    std::vector<std::u32string> old_words;
    for (const ParagraphWord& w : record.words)
        old_words.push_back(code_points(nfc(w.text)));
    const std::vector<int> old_of = common_words(old_words, words);

    int style = record.words.empty() || record.words.front().runs.empty() ? -1 : record.words.front().runs.front();
    for (std::size_t j = 0; j < words.size(); ++j) {
        NewWord& word = words[j];
        const int old = old_of[j];
        if (old >= 0 && record.words[static_cast<std::size_t>(old)].runs.size() == word.text.size()) {
            word.old = old;
            word.runs = record.words[static_cast<std::size_t>(old)].runs;
        } else {
            word.runs.assign(word.text.size(), style);
        }
        if (!word.runs.empty())
            style = word.runs.back();
    }
    return words;
}

}  // namespace velumo::engine
