// The new text's words against the paragraph's: which ones the user left as they were.

#include <algorithm>
#include <unordered_map>

#include "detail/paragraph_steps.h"
#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

// Pairs (old, new) of the longest common subsequence of the two word lists. The words an edit
// left alone at either end pair off directly; only the words between are compared each with each.
std::vector<int> common_words(const std::vector<std::u32string>& old_words, const std::vector<NewWord>& words) {
    std::unordered_map<std::u32string, int> ids;
    auto id = [&](const std::u32string& w) { return ids.try_emplace(w, static_cast<int>(ids.size())).first->second; };
    std::vector<int> a, b;
    for (const std::u32string& w : old_words)
        a.push_back(id(w));
    for (const NewWord& w : words)
        b.push_back(w.text.empty() ? -1 : id(w.text));  // an empty hard line pairs with nothing

    std::vector<int> old_of(b.size(), -1);
    std::size_t n = a.size(), m = b.size(), head = 0;
    for (; head < n && head < m && a[head] == b[head]; ++head)
        old_of[head] = static_cast<int>(head);
    for (; n > head && m > head && a[n - 1] == b[m - 1]; --n, --m)
        old_of[m - 1] = static_cast<int>(n - 1);

    const std::size_t rows = n - head + 1, columns = m - head + 1;
    std::vector<int> longest(rows * columns, 0);  // longest[i][j]: of a[head + i..n) and b[head + j..m)
    auto at = [&](std::size_t i, std::size_t j) -> int& { return longest[i * columns + j]; };
    for (std::size_t i = rows - 1; i-- > 0;)
        for (std::size_t j = columns - 1; j-- > 0;)
            at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    for (std::size_t i = 0, j = 0; i + 1 < rows && j + 1 < columns;) {
        if (a[head + i] == b[head + j]) {
            old_of[head + j] = static_cast<int>(head + i);
            ++i, ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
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
