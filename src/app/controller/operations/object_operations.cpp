/*
 * Turns the window's requests about objects on a page into operations that run later on a
 * document. Each factory converts Qt strings to standard ones at once and captures its arguments
 * by value, so the operation does not depend on the caller's variables. Most pass through
 * discarding(), which drops what the shared operation returns; the three field setters also meet
 * in set_field(). replace_paragraph() stands apart because its result matters to the caller.
 */
#include "object_operations.h"

#include <QFile>

#include "operations/annotation_operations.h"
#include "operations/form_operations.h"
#include "operations/image_operations.h"
#include "operations/paragraph_operations.h"

namespace velumo::app {

namespace {

const std::string kNoResult;

// The shared operation as run_op takes it: what it returns is for velumo-cli, not the window.
template <class F>
Operation discarding(F change) {
    // `change` is a const copy inside this lambda, so what is passed in must be callable as const;
    // a mutable lambda would not compile.
    return [change](mu::Document& doc) {
        change(doc);
        return kNoResult;
    };
}

// Order, duplicates and empty texts are kept, so the string at index 2 is the option at index 2;
// an empty list gives an empty vector.
std::vector<std::string> std_strings(const QStringList& texts) {
    std::vector<std::string> strings;
    for (const QString& text : texts)
        strings.push_back(text.toStdString());
    return strings;
}

// The callers pass a bool, a string or a list of strings, and each converts to WidgetValue in the
// call, so the argument's type decides what kind of value is set.
Operation set_field(int page, int xref, engine::WidgetValue value) {
    return discarding([page, xref, value](mu::Document& doc) { ops::set_field(doc, page, xref, value); });
}

}  // namespace

Operation move_object(QString kind, int page, int xref, double dx, double dy) {
    // The kind is compared once, when the operation is made. Anything other than exactly "widget"
    // is taken as an annotation, a misspelt kind included.
    return discarding([widget = kind == "widget", page, xref, dx, dy](mu::Document& doc) {
        if (widget)
            ops::move_field(doc, page, xref, dx, dy);
        else
            ops::move_annot(doc, page, xref, dx, dy);
    });
}

Operation delete_object(QString kind, int page, int xref) {
    // Follows the same rule as move_object(): a kind that is not "widget" goes to delete_annot(),
    // so a new kind of object needs its own branch here too.
    return discarding([widget = kind == "widget", page, xref](mu::Document& doc) {
        if (widget)
            ops::delete_field(doc, page, xref);
        else
            ops::delete_annot(doc, page, xref);
    });
}

Operation add_note(int page, Point point, QString text) {
    return discarding(
        [page, point, note = text.toStdString()](mu::Document& doc) { ops::add_note(doc, page, point, note); });
}

Operation mark_words(int page, Rect rect, QString kind) {
    return discarding(
        [page, rect, mark = kind.toStdString()](mu::Document& doc) { ops::mark_words(doc, page, rect, mark); });
}

Operation add_rect(int page, Rect rect) {
    return discarding([page, rect](mu::Document& doc) { ops::add_rect(doc, page, rect); });
}

Operation add_ink(int page, std::vector<Point> points) {
    // The whole list of points is copied into the operation, so the caller may clear its stroke
    // straight away.
    return discarding([page, points](mu::Document& doc) { ops::add_ink(doc, page, points); });
}

Operation redact(int page, Rect rect) {
    return discarding([page, rect](mu::Document& doc) { ops::redact(doc, page, rect); });
}

Operation add_text_box(int page, Rect rect, QString text, double size, Rgb color) {
    return discarding([page, rect, words = text.toStdString(), size, color](mu::Document& doc) {
        ops::add_text_box(doc, page, rect, words, size, color);
    });
}

Operation update_text_box(int page, int xref, QString text, double size, Rgb color) {
    // No rectangle is taken here, unlike add_text_box(): the box is found by its page and xref.
    return discarding([page, xref, words = text.toStdString(), size, color](mu::Document& doc) {
        ops::update_text_box(doc, page, xref, words, size, color);
    });
}

Operation place_image_file(int page, Rect rect, QString path) {
    // Only the path is captured, not the pixels. QFile::encodeName gives it in the encoding Qt
    // uses for file names, which need not be that of toStdString().
    return discarding([page, rect, source = engine::ImageSource{"file", QFile::encodeName(path).toStdString()}](
                          mu::Document& doc) { ops::place_image(doc, page, rect, source); });
}

Operation add_text_field(int page, Rect rect, QString name) {
    return discarding(
        [page, rect, field = name.toStdString()](mu::Document& doc) { ops::add_text_field(doc, page, rect, field); });
}

Operation add_checkbox(int page, Point point, QString name) {
    return discarding(
        [page, point, field = name.toStdString()](mu::Document& doc) { ops::add_checkbox(doc, page, point, field); });
}

Operation add_radio_group(int page, Point point, QString name, QStringList options) {
    return discarding([page, point, field = name.toStdString(), choices = std_strings(options)](mu::Document& doc) {
        ops::add_radio_group(doc, page, point, field, choices);
    });
}

Operation add_combo_box(int page, Rect rect, QString name, QStringList options) {
    return discarding([page, rect, field = name.toStdString(), choices = std_strings(options)](mu::Document& doc) {
        ops::add_combo_box(doc, page, rect, field, choices);
    });
}

Operation set_field_flag(int page, int xref, bool on) { return set_field(page, xref, on); }

Operation set_field_text(int page, int xref, QString text) { return set_field(page, xref, text.toStdString()); }

Operation set_field_choices(int page, int xref, QStringList values) {
    return set_field(page, xref, std_strings(values));
}

Operation replace_paragraph(LineEdit edit, QString text) {
    // Not wrapped in discarding(), because the name of the result is the operation's return value.
    // Of the line edit only the page and paragraph are used; the new words come from `text`.
    return [edit, new_text = text.toStdString()](mu::Document& doc) {
        const engine::RewriteReport report = ops::rewrite_paragraph(doc, edit.page, edit.paragraph, new_text);
        return std::string(engine::result_name(report.result));
    };
}

}  // namespace velumo::app
