// velumo-cli paragraph FILE --page N --at X,Y: the paragraph under a point, as JSON with the
// record's own field names; the editor's explanation and status 1 when there is none.

#include <QJsonArray>

#include "command.h"
#include "input.h"
#include "operations/paragraph_operations.h"
#include "output.h"

namespace velumo::cli {

namespace {

// Any value without a case of its own, left included, falls to the default, so the JSON gets an
// alignment name for every record.
const char* alignment_name(Alignment a) {
    switch (a) {
    case Alignment::justified:
        return "justified";
    case Alignment::centred:
        return "centred";
    case Alignment::right:
        return "right";
    default:
        return "left";
    }
}

// The array keeps the order of p.fonts, with one object per font even when a name repeats; a
// record without fonts gives an empty array, not a missing key.
QJsonArray fonts_json(const ParagraphRecord& p) {
    QJsonArray fonts;
    for (const ParagraphFont& f : p.fonts)
        fonts.append(QJsonObject{{"xref", f.xref},
                                 {"name", QString::fromStdString(f.name)},
                                 {"serif", f.serif},
                                 {"fixed_pitch", f.fixed_pitch},
                                 {"bold", f.bold},
                                 {"italic", f.italic}});
    return fonts;
}

// Runs stay in the record's order. The font value is passed on as the record holds it and is not
// looked up in the fonts array here.
QJsonArray runs_json(const ParagraphRecord& p) {
    QJsonArray runs;
    for (const TextRun& r : p.runs)
        runs.append(QJsonObject{{"text", QString::fromStdString(r.text)},
                                {"font", r.font},
                                {"size", r.size},
                                {"color", json_of(r.color)},
                                {"rise", r.rise}});
    return runs;
}

// The record stores an advance list per word and no total, so the width is worked out here; the
// other values are copied as they are.
QJsonArray words_json(const ParagraphRecord& p) {
    QJsonArray words;
    for (const ParagraphWord& w : p.words) {
        // Starts at zero for each word: advances of 5, 6.5 and 4 give a width of 15.5, and a word
        // with no advances gives 0.
        double width = 0;
        for (double a : w.advances)
            width += a;
        words.append(QJsonObject{{"text", QString::fromStdString(w.text)},
                                 {"line", w.line},
                                 {"x", w.x},
                                 {"width", width},
                                 {"ends_line", w.ends_line},
                                 {"hyphen_at", w.hyphen_at}});
    }
    return words;
}

// QJsonObject keeps its keys sorted, so the order written here does not set the order of the
// output. A renamed key changes what readers of the JSON must look for.
QJsonObject as_json(const ParagraphRecord& p) {
    return QJsonObject{{"text", QString::fromStdString(p.text)},
                       {"bbox", json_of(p.bbox)},
                       {"box", json_of(p.box)},
                       {"origin", json_of(p.origin)},
                       {"size", p.size},
                       {"color", json_of(p.color)},
                       {"width", p.width},
                       {"leading", p.leading},
                       {"limit", p.limit},
                       {"cursor", p.cursor},
                       {"direction", p.direction},
                       {"fonts", fonts_json(p)},
                       {"runs", runs_json(p)},
                       {"words", words_json(p)},
                       {"alignment", alignment_name(p.alignment)},
                       {"indent", p.indent},
                       {"word_space", p.word_space}};
}

// Only reads the document: nothing is mutated or saved. The page is checked before the lookup uses
// it, and a point without a paragraph leaves through an exception, so as_json gets a real record.
int run(const Args& args) {
    Session session;
    open_input(args, session);
    const int page = checked_page(args, session.doc());
    print_json(as_json(ops::require_paragraph(session.doc(), page, args.point("at"))));
    return 0;
}

}  // namespace

// The 1 is the number of positional arguments, here FILE; page and at take values, and the empty
// second list declares no bare flags.
Command paragraph_command() { return {"paragraph", "paragraph FILE --page N --at X,Y", 1, {{"page", "at"}, {}}, run}; }

}  // namespace velumo::cli
