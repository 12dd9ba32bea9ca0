// What the pages say together: the body text's size and the headings above it, the running
// header and footer, and paragraphs that go on in the next column or on the next page.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>

#include "detail/export_story.h"
#include "engine/base/unicode_text.h"

namespace velumo::engine {

namespace {

constexpr int MAX_HEADING_CHARACTERS = 160;
constexpr int MAX_HEADING_LINES = 3;

double rounded_size(double size) { return std::round(size * 2) / 2; }

template <class Visit>
void for_each_paragraph(const std::vector<PageStory>& pages, Visit visit) {
    for (const PageStory& page : pages)
        for (const StoryEvent& event : page.events)
            if (const auto* p = std::get_if<ExportParagraph>(&event.content))
                visit(*p);
}

char32_t last_letter(const std::string& text) {
    const std::u32string points = code_points(text);
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        if (!is_blank(*it))
            return *it;
    return 0;
}

char32_t first_letter(const std::string& text) {
    for (char32_t c : code_points(text))
        if (!is_blank(c))
            return c;
    return 0;
}

bool ends_sentence(char32_t c) { return c == '.' || c == '!' || c == '?' || c == U'\u2026' || c == ':' || c == ';'; }

bool heading_like(const ExportParagraph& p, double body) {
    if (p.marker && p.marker->kind == ListKind::bullet)
        return false;
    if (p.lines > MAX_HEADING_LINES || code_point_count(p.text) > MAX_HEADING_CHARACTERS ||
        p.alignment == docx::Alignment::right || _is_caption(p.text))
        return false;
    const char32_t last = last_letter(p.text);
    if (last == '.' || last == ',' || last == ';')
        return false;
    const std::u32string points = code_points(p.text);
    if (!std::any_of(points.begin(), points.end(), is_letter))
        return false;
    return (p.bold && p.size >= body - 0.5) || p.size >= 1.3 * body;
}

// The text's digit groups.
std::vector<int> numbers_in(const std::string& text) {
    std::vector<int> numbers;
    int value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            if (value > 1000000)
                value = 1000000;
        } else if (value >= 0) {
            numbers.push_back(value);
            value = -1;
        }
    }
    if (value >= 0)
        numbers.push_back(value);
    return numbers;
}

std::string row_text(const std::vector<ExportParagraph>& row) {
    std::string text;
    for (const ExportParagraph& part : row)
        text += (text.empty() ? "" : " ") + part.text;
    return text;
}

// A row's text with its numbers as '#' and its blanks as one space: the same on every page of a
// running header that numbers its pages.
std::string row_key(const std::vector<ExportParagraph>& row) {
    std::string key;
    bool number = false;
    for (char32_t c : code_points(row_text(row))) {
        if (c >= '0' && c <= '9') {
            if (!number)
                key += '#';
            number = true;
            continue;
        }
        number = false;
        if (is_blank(c)) {
            if (!key.empty() && key.back() != ' ')
                key += ' ';
            continue;
        }
        append_utf8(key, c);
    }
    return trimmed(key);
}

// "#", "- # -", "Sayfa # / #", "Page # of #", "xii": a page number and nothing else.
bool page_number_alone(const std::string& key) {
    std::string rest;
    for (char c : key)
        rest += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    auto strip = [&](std::string_view chars) {
        const auto from = rest.find_first_not_of(chars);
        const auto to = rest.find_last_not_of(chars);
        rest = from == std::string::npos ? std::string() : rest.substr(from, to - from + 1);
    };
    strip("-()[] ");
    for (const char* dash : {"\u2013", "\u2014"}) {
        while (rest.starts_with(dash))
            rest.erase(0, std::string_view(dash).size());
        while (rest.ends_with(dash))
            rest.erase(rest.size() - std::string_view(dash).size());
        strip(" ");
    }
    if (!rest.empty() && rest.find_first_not_of("ivxlc") == std::string::npos && rest.size() <= 6)
        return true;
    for (const char* word : {"sayfa ", "page ", "seite ", "s. ", "p. "})
        if (rest.starts_with(word))
            rest.erase(0, std::string_view(word).size());
    if (!rest.starts_with('#'))
        return false;
    rest.erase(0, 1);
    strip(" ");
    if (rest.empty())
        return true;
    for (const char* between : {"/", "of", "|", "-", "\u2013"})
        if (rest.starts_with(between)) {
            rest.erase(0, std::string_view(between).size());
            strip(" ");
            return rest == "#";
        }
    return false;
}

struct MarginRow {
    int page;
    std::string key;
};

// The most frequent running row of one edge, with the rows to take out.
std::optional<std::size_t> running_rows(const std::vector<MarginRow>& rows, int pages, std::vector<bool>& running) {
    std::map<std::string, int> count;
    for (const MarginRow& row : rows)
        ++count[row.key];
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int n = count[rows[i].key];
        // Twice at least, and on three pages where there are more (a cover page may go without).
        running[i] = page_number_alone(rows[i].key) || n >= std::max(2, std::min(3, pages - 1));
        if (running[i] && (!chosen || n > count[rows[*chosen].key]))
            chosen = i;
    }
    return chosen;
}

}  // namespace

std::string _readable(const std::string& text) {
    std::string out;
    for (char32_t c : code_points(with_real_bullets(text)))
        if (c != U'\uFFFD' && (c >= 0x20 || c == '\t' || c == '\n'))
            append_utf8(out, c);
    return out;
}

bool _is_caption(const std::string& text) {
    static constexpr std::array<std::string_view, 14> words = {"Şekil",    "Sekil",   "Resim", "Grafik",  "Görsel",
                                                               "Fotoğraf", "Harita",  "Tablo", "Çizelge", "Figure",
                                                               "Fig.",     "Picture", "Chart", "Table"};
    auto is_number = [](char c) { return (c >= '0' && c <= '9') || c == 'I' || c == 'V' || c == 'X' || c == '.'; };
    for (std::string_view word : words) {
        if (!text.starts_with(word))
            continue;
        std::size_t at = word.size();
        while (at < text.size() && text[at] == ' ')
            ++at;
        const std::size_t number = at;
        while (at < text.size() && is_number(text[at]))
            ++at;
        // "Şekil 3." or "Table 2:" names what follows; "Figure 7 shows" is a sentence about it.
        if (at > number && (at == text.size() || text[at - 1] == '.' || text[at] == ':' || text[at] == '.' ||
                            text.compare(at, 2, " -") == 0 || text.compare(at, 4, " \u2013") == 0 ||
                            text.compare(at, 4, " \u2014") == 0))
            return true;
    }
    return false;
}

double _body_size(const std::vector<PageStory>& pages) {
    std::map<double, long> characters;
    for_each_paragraph(pages, [&](const ExportParagraph& p) {
        for (const TextRun& run : p.runs)
            characters[rounded_size(run.size)] += code_point_count(run.text);
    });
    double body = 12;
    long most = 0;
    for (const auto& [size, n] : characters)
        if (n > most) {
            most = n;
            body = size;
        }
    return body;
}

DocumentLook _document_look(const std::vector<PageStory>& pages) {
    DocumentLook look;
    look.body_size = _body_size(pages);
    for_each_paragraph(pages, [&](const ExportParagraph& p) {
        if (!heading_like(p, look.body_size))
            return;
        const std::pair<double, bool> key{rounded_size(p.size), p.bold};
        if (std::find(look.heading_looks.begin(), look.heading_looks.end(), key) == look.heading_looks.end())
            look.heading_looks.push_back(key);
    });
    std::sort(look.heading_looks.begin(), look.heading_looks.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    return look;
}

Role _role_of(const ExportParagraph& p, const DocumentLook& look) {
    if (_is_caption(p.text) && p.size <= look.body_size + 0.5)
        return Role::caption;
    if (heading_like(p, look.body_size))
        return Role::heading;
    if (p.marker && !p.verbatim)
        return Role::list_item;
    if (p.size <= look.body_size - 1.5)
        return Role::note;
    return Role::body;
}

int _heading_level(const ExportParagraph& p, const DocumentLook& look) {
    const std::pair<double, bool> key{rounded_size(p.size), p.bold};
    const auto at = std::find(look.heading_looks.begin(), look.heading_looks.end(), key);
    return std::min(3, static_cast<int>(at - look.heading_looks.begin()) + 1);
}

bool _continues(const ExportParagraph& before, const ExportParagraph& after) {
    if (after.marker || before.verbatim || after.verbatim || std::fabs(before.size - after.size) > 0.6 ||
        before.bold != after.bold || after.first_indent > 0)
        return false;
    const char32_t last = last_letter(before.text);
    const char32_t first = first_letter(after.text);
    const std::u32string tail = code_points(before.text);
    const bool hyphen =
        (last == '-' || last == U'\u2010' || last == U'\u00AD') && tail.size() >= 2 && is_letter(tail[tail.size() - 2]);
    if (is_lower_letter(first))
        return hyphen || !ends_sentence(last);
    return before.full_last_line && !ends_sentence(last) && !hyphen;
}

void _join_paragraphs(ExportParagraph& before, const ExportParagraph& after) {
    const std::u32string tail = code_points(before.text);
    const bool hyphen = !before.runs.empty() && tail.size() >= 2 &&
                        (tail.back() == '-' || tail.back() == U'\u2010' || tail.back() == U'\u00AD') &&
                        is_letter(tail[tail.size() - 2]) && is_lower_letter(first_letter(after.text));
    if (hyphen) {
        std::string& last = before.runs.back().text;
        std::u32string points = code_points(last);
        points.pop_back();
        last.clear();
        for (char32_t c : points)
            append_utf8(last, c);
        if (last.empty())
            before.runs.pop_back();
    } else if (!before.runs.empty()) {
        before.runs.back().text += ' ';
    }
    for (const TextRun& run : after.runs) {
        const TextRun& previous = before.runs.empty() ? run : before.runs.back();
        if (!before.runs.empty() && std::fabs(previous.size - run.size) < 0.05 && previous.flags == run.flags &&
            previous.color == run.color && previous.rise == run.rise)
            before.runs.back().text += run.text;
        else
            before.runs.push_back(run);
    }
    before.text.clear();
    for (const TextRun& run : before.runs)
        before.text += run.text;
    before.box = after.box;
    before.lines += after.lines;
    before.full_last_line = after.full_last_line;
}

// `after` starts a new column right of the paragraph before, or a new page.
bool starts_column(const StoryBlock& before, const ExportParagraph& after, int page) {
    const auto& b = std::get<ExportParagraph>(before.content);
    return page > before.page || (after.box.y0 < b.box.y0 && after.box.x0 > b.box.x0 + b.size);
}

std::vector<StoryBlock> _document_blocks(std::vector<PageStory>& pages, const DocumentLook& look, bool across_pages) {
    std::vector<StoryBlock> blocks;
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t open = none;          // the last body paragraph, while it may go on
    std::vector<StoryBlock> waiting;  // floats met since it
    auto flush = [&] {
        blocks.insert(blocks.end(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
        waiting.clear();
    };
    for (int page = 0; page < static_cast<int>(pages.size()); ++page) {
        if (!across_pages) {
            flush();
            open = none;
        }
        for (StoryEvent& event : pages[page].events) {
            auto* paragraph = std::get_if<ExportParagraph>(&event.content);
            const Role role = paragraph ? _role_of(*paragraph, look) : Role::body;
            if (paragraph && role == Role::body && open != none && starts_column(blocks[open], *paragraph, page) &&
                _continues(std::get<ExportParagraph>(blocks[open].content), *paragraph)) {
                _join_paragraphs(std::get<ExportParagraph>(blocks[open].content), *paragraph);
                blocks[open].page = page;
                continue;
            }
            const bool floating = !paragraph || role == Role::caption || role == Role::note || paragraph->verbatim;
            if (floating && open != none) {
                waiting.push_back({std::move(event.content), role, page});
                continue;
            }
            flush();
            blocks.push_back({std::move(event.content), role, page});
            open = paragraph && role == Role::body ? blocks.size() - 1 : none;
        }
    }
    flush();
    return blocks;
}

RunningMargins _take_running_margins(std::vector<PageStory>& pages) {
    const int count = static_cast<int>(pages.size());
    RunningMargins margins;
    for (bool top : {true, false}) {
        std::vector<MarginRow> rows;
        for (int i = 0; i < count; ++i) {
            const auto& row = top ? pages[i].top : pages[i].bottom;
            if (!row.empty())
                rows.push_back({i, row_key(row)});
        }
        std::vector<bool> running(rows.size(), false);
        if (const auto chosen = running_rows(rows, count, running)) {
            RunningRow row;
            row.page = rows[*chosen].page;
            row.parts = top ? pages[row.page].top : pages[row.page].bottom;
            for (const MarginRow& other : rows)
                if (other.key == rows[*chosen].key) {
                    const auto& parts = top ? pages[other.page].top : pages[other.page].bottom;
                    row.numbers.push_back({other.page, numbers_in(row_text(parts))});
                }
            (top ? margins.header : margins.footer) = std::move(row);
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            PageStory& page = pages[rows[r].page];
            auto& row = top ? page.top : page.bottom;
            if (!running[r]) {
                std::vector<StoryEvent> back;
                for (ExportParagraph& part : row)
                    back.push_back({part.box, std::move(part)});
                page.events.insert(top ? page.events.begin() : page.events.end(), std::make_move_iterator(back.begin()),
                                   std::make_move_iterator(back.end()));
            }
            row.clear();
        }
    }
    return margins;
}

}  // namespace velumo::engine
