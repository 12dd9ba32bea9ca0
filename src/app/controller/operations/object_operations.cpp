#include "object_operations.h"

#include <QFile>

#include "core/errors.h"
#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_markup.h"
#include "engine/annotations/annotations_moves.h"
#include "engine/annotations/annotations_redaction.h"
#include "engine/annotations/annotations_shapes.h"
#include "engine/annotations/annotations_stamps.h"
#include "engine/annotations/annotations_text_box.h"
#include "engine/forms/forms.h"
#include "engine/rewrite/text_rewrite.h"
#include "mupdf/document.h"

namespace velumo::app {

namespace {

const std::string kNoResult;

// An operation on one loaded page of the document.
template <class F>
Operation on_page(int page, F change) {
    return [page, change](mu::Document& doc) {
        mu::PageHolder p = doc.load_page(page);
        change(p.get());
        return kNoResult;
    };
}

std::vector<std::string> std_strings(const QStringList& texts) {
    std::vector<std::string> strings;
    for (const QString& text : texts)
        strings.push_back(text.toStdString());
    return strings;
}

Operation set_field(int page, int xref, engine::WidgetValue value) {
    return on_page(page, [xref, value](pdf_page* p) {
        auto widget = engine::widget_by_xref(p, xref);
        if (!widget)
            throw Failure("Form alanı bulunamadı.");
        engine::set_widget_value(widget.get(), value);
    });
}

}  // namespace

Operation move_object(QString kind, int page, int xref, double dx, double dy) {
    return on_page(page, [widget = kind == "widget", xref, dx, dy](pdf_page* p) {
        if (widget)
            engine::move_widget(p, xref, dx, dy);
        else
            engine::move_annot(p, xref, dx, dy);
    });
}

Operation delete_object(QString kind, int page, int xref) {
    return on_page(page, [widget = kind == "widget", xref](pdf_page* p) {
        if (widget)
            engine::delete_widget(p, xref);
        else
            engine::delete_annot(p, xref);
    });
}

Operation add_note(int page, Point point, QString text) {
    return on_page(page, [point, note = text.toStdString()](pdf_page* p) { engine::add_note(p, point, note); });
}

Operation mark_words(int page, Rect rect, QString kind) {
    return on_page(page, [rect, mark = kind.toStdString()](pdf_page* p) { engine::mark_words(p, rect, mark); });
}

Operation add_rect(int page, Rect rect) {
    return on_page(page, [rect](pdf_page* p) { engine::add_rect_annot(p, rect); });
}

Operation add_ink(int page, std::vector<Point> points) {
    return on_page(page, [points](pdf_page* p) { engine::add_ink(p, points); });
}

Operation redact(int page, Rect rect) {
    return on_page(page, [rect](pdf_page* p) { engine::redact_rect(p, rect); });
}

Operation add_text_box(int page, Rect rect, QString text, double size, Rgb color) {
    return on_page(page, [rect, words = text.toStdString(), size, color](pdf_page* p) {
        engine::add_movable_text(p, rect, words, size, color);
    });
}

Operation update_text_box(int page, int xref, QString text, double size, Rgb color) {
    return on_page(page, [xref, words = text.toStdString(), size, color](pdf_page* p) {
        engine::update_movable_text(p, xref, words, size, color);
    });
}

Operation place_image_file(int page, Rect rect, QString path) {
    const engine::ImageSource source{"file", QFile::encodeName(path).toStdString()};
    return on_page(page, [rect, source](pdf_page* p) { engine::place_image(p, rect, source); });
}

Operation add_text_field(int page, Rect rect, QString name) {
    return on_page(page, [rect, field = name.toStdString()](pdf_page* p) { engine::add_text_field(p, rect, field); });
}

Operation add_checkbox(int page, Point point, QString name) {
    return on_page(page, [point, field = name.toStdString()](pdf_page* p) { engine::add_checkbox(p, point, field); });
}

Operation add_radio_group(int page, Point point, QString name, QStringList options) {
    return on_page(page, [point, field = name.toStdString(), choices = std_strings(options)](pdf_page* p) {
        engine::add_radio_group(p, point, field, choices);
    });
}

Operation add_combo_box(int page, Rect rect, QString name, QStringList options) {
    return on_page(page, [rect, field = name.toStdString(), choices = std_strings(options)](pdf_page* p) {
        engine::add_combo_box(p, rect, field, choices);
    });
}

Operation set_field_flag(int page, int xref, bool on) { return set_field(page, xref, on); }

Operation set_field_text(int page, int xref, QString text) { return set_field(page, xref, text.toStdString()); }

Operation set_field_choices(int page, int xref, QStringList values) { return set_field(page, xref, std_strings(values)); }

Operation replace_paragraph(LineEdit edit, QString text) {
    return [edit, new_text = text.toStdString()](mu::Document& doc) {
        mu::PageHolder page = doc.load_page(edit.page);
        return std::string(engine::result_name(engine::replace_paragraph(page.get(), edit.paragraph, new_text)));
    };
}

}  // namespace velumo::app
