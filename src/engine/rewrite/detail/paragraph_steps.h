#pragma once
// The steps of rewriting a paragraph in its own look; no other folder uses them. Layout space
// is the text's reading frame (text_frame.h): x along the line, y down to the next line.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/paragraph_record.h"
#include "engine/fonts/text_writer.h"
#include "engine/fonts/writing_font.h"
#include "rewrite_steps.h"

namespace velumo::engine {

// Where each font of a rewrite comes from, in the order they are tried.
enum class FontSource { document, family, noto, program, coverage };

// The fonts a rewrite draws with, found and loaded as they are first needed: for each of the
// paragraph's fonts its own font, the same family installed, a Noto of the same kind; then the
// program font and, for single characters, any installed font that has them.
class FontChoice {
public:
    FontChoice(pdf_document* doc, const ParagraphRecord& record);
    ~FontChoice();
    FontChoice(const FontChoice&) = delete;
    FontChoice& operator=(const FontChoice&) = delete;

    // The font for the characters the new text sets in the style of the paragraph's run `run`
    // (-1: no style of the paragraph, the program font): the paragraph's own font when it has
    // them all, else the first of the family, Noto and the program font.
    int font_for_run(int run, const std::u32string& characters);
    // The font for one character of a run set in `chosen`: chosen when it has it, else the
    // family, Noto or program font that does, else an installed font covering it; -1 when none.
    int font_for_char(int run, int chosen, char32_t c);

    WritingFont& font(int index) { return *fonts_[static_cast<std::size_t>(index)].font; }
    // The document's own copy of the paragraph's font `font` (an index into the record's fonts),
    // loaded when first asked for; -1 when new text cannot be drawn in it.
    int own(int font);
    // The paragraph's font that font `index` is the document's own copy of; -1 for the others.
    int paragraph_font(int index) const;
    FontSource source(int index) const { return fonts_[static_cast<std::size_t>(index)].source; }
    int count() const { return static_cast<int>(fonts_.size()); }

private:
    struct Loaded {
        std::unique_ptr<WritingFont> font;
        FontSource source;
        std::string file;  // for fonts from files: the file and face, so that each loads once
    };
    struct Candidates {
        bool looked = false, looked_installed = false;
        int own = -1, family = -1, noto = -1;
    };
    Candidates& candidates(int font, bool installed);
    // The paragraph's own font of a run, when it has every character; else -1.
    int own_font(int run, const std::u32string& characters);
    const ParagraphFont* style_font(int run) const;
    int program();
    int from_file(const std::string& file, int index, const std::string& name, FontSource source);

    pdf_document* doc_;
    const ParagraphRecord& record_;
    std::vector<Loaded> fonts_;
    std::vector<Candidates> candidates_;
    int program_ = -2;  // -2: not looked for yet
};

// One word of the new text with the look it is to have: per code point the paragraph's run
// whose style it takes and, for a word the user left as it was, the producer's advances.
struct NewWord {
    std::u32string text;
    std::vector<int> runs;
    int old = -1;                   // the paragraph's word it is, unchanged; -1 for a new word
    bool hard_break_after = false;  // the user ended the line after it
};

// The new text's words matched against the paragraph's (longest common subsequence of the
// words): an unchanged word keeps its runs, a new word takes the style of the word before it.
// An empty hard line is a word with no text.
std::vector<NewWord> match_words(const ParagraphRecord& record, const std::string& text);

// Where a Turkish word may take a line-end hyphen: the code points before which it may break
// (before a consonant followed by a vowel, with a vowel and two letters before it, between
// letters only). Empty for a word that has none.
std::vector<int> hyphenation_points(std::u32string_view word);
// True when the text has letters only Turkish uses (ğ ş ı İ): its words follow Turkish syllables.
bool reads_turkish(const std::string& text);

// A line of the rewritten paragraph, laid out: glyphs and where it starts in the frame.
struct LaidLine {
    GlyphLine glyphs;       // origin.y is left 0; the caller sets the baseline
    std::string text;       // what it reads as: its words and single spaces
    double x0 = 0, x1 = 0;  // its ink's extent along the line, in the frame
    bool blank = false;
};

// Breaks the words into lines of the paragraph's width (keeping the paragraph's own line ends
// where the words around them are unchanged), chooses the fonts and sets each line as the
// paragraph is set: its first-line indent, justified, centred, right or left; an unchanged line
// keeps its words where they were. left is the paragraph's left edge in the frame, width the
// wrapping width and box_width the width of its box (what centred and right lines align in).
// Throws Failure("Metin doğru yazılamadı; değişiklik geri alındı.") for a character no font has.
std::vector<LaidLine> lay_out(const ParagraphRecord& record, const std::vector<NewWord>& words, FontChoice& fonts,
                              double left, double width, double box_width);

// Reads a rewrite back before it counts. Every written line must extract as its text from the
// operators that drew it (on the page, with its fonts); every letter of the old
// paragraph must be among those the erase took off the page (text drawn where the erase cannot
// reach, such as an annotation's, would stay). Both throw Failure("Metin doğru yazılamadı;
// değişiklik geri alındı.") otherwise.
struct WrittenLine {
    Rect box;  // in page space: the line's extent from ascender to descender
    std::string text;
};
void check_written(pdf_page* page, int direction, std::string_view operators, const std::vector<WrittenLine>& written);
void check_erased(const ParagraphRecord& record, const std::vector<ErasedGlyph>& erased);

}  // namespace velumo::engine
