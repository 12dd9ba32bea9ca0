// Interaction modes: what a gesture on a page means, moving objects, the in-place paragraph
// editor and the selection box. Every edit runs through run_op on the page the gesture was on.

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include "core/brand.h"
#include "dialogs/input_dialogs.h"
#include "engine/annotation_lookup.h"
#include "engine/annotations_common.h"
#include "engine/annotations_markup.h"
#include "engine/annotations_moves.h"
#include "engine/annotations_redaction.h"
#include "engine/annotations_shapes.h"
#include "engine/annotations_stamps.h"
#include "engine/annotations_text_box.h"
#include "engine/forms.h"
#include "engine/object_info.h"
#include "engine/pages.h"
#include "engine/text_geometry.h"
#include "engine/text_rewrite.h"
#include "main_window.h"
#include "mode_help.h"
#include "thumbnail_list.h"
#include "viewer/viewer.h"

namespace velumo::app {

namespace {

// Returned by operations that have nothing to report to run_op. The paragraph edit is the
// exception here: it returns the name of its outcome.
const std::string kNoResult;

Point point_of(const QPointF& p) { return {p.x(), p.y()}; }

QString text_of(const std::string& s) { return QString::fromStdString(s); }

struct Placement {
    double min_width;
    double min_height;
};

// Minimum placement sizes of the modes that place an object in a dragged rectangle.
std::optional<Placement> placement_for(const QString& mode) {
    // Built once, on the first call. A mode without an entry has no placement step, which _drag()
    // relies on to ignore drags in modes such as "select" or "note".
    static const QMap<QString, Placement> sizes = {
        {"rect", {8, 8}},       {"redact", {8, 8}},    {"crop", {12, 12}},  {"add_text", {120, 28}},
        {"image", {80, 80}},    {"sign", {120, 48}},   {"field", {140, 22}},
    };
    auto it = sizes.find(mode);
    return it == sizes.end() ? std::nullopt : std::optional<Placement>(*it);
}

}  // namespace

// Makes the mode buttons, the viewer and the help text agree on one mode. A move armed under the
// previous mode is dropped along with its ghost, so it can't be finished in the new one.
void MainWindow::set_mode(const QString& new_mode) {
    // Only entering "sign" from another mode discards the pending signature. Choosing "sign" again
    // while already in it keeps it.
    if (new_mode == "sign" && mode != "sign")
        pending_sign.reset();
    mode = new_mode;
    _moving.reset();
    viewer->canvas()->set_ghost(std::nullopt);
    for (auto it = mode_buttons.begin(); it != mode_buttons.end(); ++it) {
        // A mode can have more than one button, so every button listed under it gets the same
        // state.
        for (QToolButton* button : it.value()) {
            // setChecked() would emit toggled() for each button whose state changes. Blocking
            // keeps this synchronisation from setting off slots connected to the buttons.
            QSignalBlocker block(button);
            button->setChecked(it.key() == new_mode);
        }
    }
    viewer->set_mode(new_mode);
    help_label->setText(MODE_HELP.value(new_mode));
}

// Routes a viewer gesture to its handler. The page under the gesture becomes current first,
// because the handlers take their page from page_index() and not from the gesture. In Select mode
// a "down" arms a move, which a following "drag" finishes and a "click" abandons.
void MainWindow::_gesture(const viewer::GestureRecord& gesture) {
    if (!has_pages())
        return;
    const int count = session().doc().page_count();
    // A page number outside the document is ignored, and the gesture then applies to the page that
    // is already current.
    if (gesture.page >= 0 && gesture.page < count && gesture.page != page_index()) {
        set_page_index(gesture.page);
        {
            // The page index is already set, so the list only has to follow. Blocking its signals
            // keeps the row change from coming back as a page selection.
            QSignalBlocker block(thumbs);
            thumbs->setCurrentRow(gesture.page);
        }
        update_chrome();
    }
    const Point point = point_of(gesture.p1);
    const Point end = point_of(gesture.p2);
    if (gesture.kind == "down") {
        _arm_move(point);
    } else if (gesture.kind == "ink") {
        std::vector<Point> points;
        for (const QPointF& p : gesture.points)
            points.push_back(point_of(p));
        _ink(points);
    } else if (gesture.kind == "click") {
        // A press released as a click must not move anything, so the move armed by the press is
        // dropped before the click is handled.
        _moving.reset();
        viewer->canvas()->setCursor(Qt::ArrowCursor);
        _click(point);
    } else if (gesture.kind == "drag") {
        // A drag in Select mode that began on empty page has no armed move and goes to _drag(),
        // which does nothing for it because "select" has no placement size.
        if (mode == "select" && _moving)
            _finish_move(point, end);
        else
            _drag(point, end);
    }
}

// Remembers what lies under the press so that _finish_move() can shift it. Outside Select mode, or
// over empty page, it just leaves nothing armed.
void MainWindow::_arm_move(Point point) {
    _moving.reset();
    viewer->canvas()->set_ghost(std::nullopt);
    if (mode != "select")
        return;
    mu::PageHolder page = session().doc().load_page(page_index());
    std::optional<ArmedMove> armed;
    // Annotations are tried before form widgets, so where the two overlap the annotation is the
    // one armed. Only the xref, kind and rectangle are kept: the page handle ends with this
    // method, and the move looks the object up again on a freshly loaded page.
    if (auto annot = engine::annot_at(page.get(), point))
        armed = ArmedMove{"annot", engine::xref_of(annot.get()), engine::annot_rect(annot.get())};
    else if (auto widget = engine::widget_at(page.get(), point))
        armed = ArmedMove{"widget", engine::xref_of(widget.get()), engine::annot_rect(widget.get())};
    if (!armed)
        return;
    _moving = armed;
    const Rect& r = armed->rect;
    viewer->canvas()->set_ghost(QRectF(QPointF(r.x0, r.y0), QPointF(r.x1, r.y1)));
    viewer->canvas()->setCursor(Qt::SizeAllCursor);
}

void MainWindow::_finish_move(Point start, Point end) {
    // Emptying _moving while reading it means that every return below leaves no armed move behind.
    const std::optional<ArmedMove> armed = std::exchange(_moving, std::nullopt);
    viewer->canvas()->set_ghost(std::nullopt);
    viewer->canvas()->setCursor(Qt::ArrowCursor);
    if (!armed)
        return;
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    // Both axes must stay under 1 for the drag to count as a slip of the hand. A shift of 0.4 by
    // 0.6 is dropped, while 0 by 3 moves the object.
    if (std::fabs(dx) < 1 && std::fabs(dy) < 1)
        return;
    // The page number is fixed here and captured by value, so the operation doesn't depend on
    // which page is current when it runs.
    const int pi = page_index();
    run_op("Nesne taşındı", [armed, pi, dx, dy](mu::Document& doc) {
        mu::PageHolder page = doc.load_page(pi);
        if (armed->kind == "widget")
            engine::move_widget(page.get(), armed->xref, dx, dy);
        else
            engine::move_annot(page.get(), armed->xref, dx, dy);
        return kNoResult;
    });
}

// Handles a press and release on one spot. Modes that place a rectangle are passed on to _drag(),
// and the others act on the point itself. Cancelling a dialog leaves the document untouched.
void MainWindow::_click(Point point) {
    if (mode == "sign" || mode == "field" || mode == "image" || mode == "add_text") {
        // With the same point at both ends the rectangle has no size of its own, so the minimums
        // from placement_for() are what place_rect() has to go by, for example 120 by 28 for
        // "add_text".
        _drag(point, point);
    } else if (mode == "text") {
        _begin_line_edit(point);
    } else if (mode == "note") {
        auto text = ask_note(this);
        if (!text)
            return;
        const int pi = page_index();
        const std::string note = text->toStdString();
        run_op("Not eklendi", [pi, point, note](mu::Document& doc) {
            engine::add_note(doc.load_page(pi).get(), point, note);
            return kNoResult;
        });
    } else if (mode == "check") {
        // The dialog starts from a name based on "onay" that the engine has made unique in this
        // document.
        auto name = ask_field_name(this, text_of(engine::unique_field_name(session().doc(), "onay")));
        if (!name)
            return;
        const int pi = page_index();
        const std::string field = name->toStdString();
        run_op("Onay kutusu eklendi", [pi, point, field](mu::Document& doc) {
            engine::add_checkbox(doc.load_page(pi).get(), point, field);
            return kNoResult;
        });
    } else if (mode == "select") {
        mu::PageHolder page = session().doc().load_page(page_index());
        // For selection the widget is tried first, so a form field under an annotation is the one
        // shown in the box. A click that hits neither clears the selection.
        if (auto widget = engine::widget_at(page.get(), point))
            _show_widget(engine::widget_info(widget.get()));
        else if (auto annot = engine::annot_at(page.get(), point))
            _show_annot(engine::annot_info(annot.get()));
        else
            clear_selection();
    }
}

// Carries out the current mode on the rectangle between two points. The text marks use the dragged
// rectangle directly, while the placing modes first have it worked out by place_rect() with the
// minimum size of the mode.
void MainWindow::_drag(Point p1, Point p2) {
    const int pi = page_index();
    if (mode == "highlight" || mode == "underline" || mode == "strike") {
        // Normalising puts the corners in order, so dragging up and to the left works too: (50,
        // 40) to (10, 20) becomes 10, 20, 50, 40.
        const Rect r = Rect{p1.x, p1.y, p2.x, p2.y}.normalized();
        // Only a drag that is small in both directions is ignored. A flat stroke along a line of
        // text, say 100 wide and 0 high, still marks words.
        if (r.width() < 2 && r.height() < 2)
            return;
        // The mode string itself tells mark_words() which mark to make, so renaming one of these
        // three modes also changes what the engine receives.
        const std::string kind = mode.toStdString();
        run_op("İşaret eklendi", [pi, r, kind](mu::Document& doc) {
            engine::mark_words(doc.load_page(pi).get(), r, kind);
            return kNoResult;
        });
        return;
    }
    const auto placement = placement_for(mode);
    if (!placement)
        return;
    Rect r;
    try {
        // This runs outside run_op, so an exception has to be caught and shown here. Doing it
        // before the mode branches means that no question or file dialog appears for a rectangle
        // that could not be placed.
        r = engine::place_rect(session().doc().load_page(pi).get(), p1, p2, placement->min_width, placement->min_height);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, brand::APP_NAME, QString("İşlem tamamlanamadı.\n\n%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    if (mode == "rect") {
        run_op("Dikdörtgen eklendi", [pi, r](mu::Document& doc) {
            engine::add_rect_annot(doc.load_page(pi).get(), r);
            return kNoResult;
        });
    } else if (mode == "redact") {
        if (!confirm(this, "Bu alandaki içerik silinir. Kaydetmeden önce geri alınabilir. Devam edilsin mi?"))
            return;
        run_op("İçerik karartıldı", [pi, r](mu::Document& doc) {
            engine::redact_rect(doc.load_page(pi).get(), r);
            return kNoResult;
        });
    } else if (mode == "crop") {
        if (!confirm(this, "Sayfa bu alana kırpılsın mı?"))
            return;
        run_op("Sayfa kırpıldı", [pi, r](mu::Document& doc) {
            engine::crop_page(doc, pi, r);
            return kNoResult;
        }, true);
    } else if (mode == "add_text") {
        // Text, size and colour are all collected before run_op, so a cancelled dialog never
        // starts an operation. The size offered is 14.
        auto input = ask_text(this, "Metin ekle", QString(), 14);
        if (!input)
            return;
        const std::string text = input->text.toStdString();
        const double size = input->size;
        const Rgb color = input->color;
        run_op("Metin eklendi. Seç aracıyla taşıyabilirsiniz.", [pi, r, text, size, color](mu::Document& doc) {
            engine::add_movable_text(doc.load_page(pi).get(), r, text, size, color);
            return kNoResult;
        });
    } else if (mode == "image") {
        const QString path = QFileDialog::getOpenFileName(this, "Resim", QString(),
                                                          "Resimler (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.webp)");
        if (path.isEmpty())
            return;
        // encodeName() turns the path into the byte form that the platform uses for file names,
        // which may differ from UTF-8.
        const engine::ImageSource source{"file", QFile::encodeName(path).toStdString()};
        run_op("Resim eklendi. Seç aracıyla taşıyabilirsiniz.", [pi, r, source](mu::Document& doc) {
            engine::place_image(doc.load_page(pi).get(), r, source);
            return kNoResult;
        });
    } else if (mode == "field") {
        auto name = ask_field_name(this, text_of(engine::unique_field_name(session().doc(), "alan")));
        if (!name)
            return;
        const std::string field = name->toStdString();
        run_op("Form alanı eklendi", [pi, r, field](mu::Document& doc) {
            engine::add_text_field(doc.load_page(pi).get(), r, field);
            return kNoResult;
        });
    }
    // "sign" places a signature once signatures arrive; the rectangle is already checked.
}

// The points are copied into the operation, so it doesn't depend on the caller's vector, which is
// local to _gesture().
void MainWindow::_ink(const std::vector<Point>& points) {
    const int pi = page_index();
    run_op("Çizim eklendi", [pi, points](mu::Document& doc) {
        engine::add_ink(doc.load_page(pi).get(), points);
        return kNoResult;
    });
}

// Opens the editor over the paragraph at the point. The edit then ends in _commit_line_edit() or
// _cancel_line_edit().
void MainWindow::_begin_line_edit(Point point) {
    const int pi = page_index();
    mu::PageHolder page = session().doc().load_page(pi);
    auto paragraph = engine::paragraph_at(page.get(), point);
    if (!paragraph) {
        // Without a paragraph the point may still hold lettering drawn as vector shapes. Telling
        // the two cases apart lets the message explain why the visible text can't be edited.
        if (engine::vector_text_at(page.get(), point))
            _show_status("Bu yazı metin değil. Vektör olarak çizilmiş, yerinde düzenlenemez.", 7000);
        else
            _show_status("Bu noktada düzenlenebilir yazı yok. Sayfa taranmışsa Araçlar menüsünden Metin tanıma kullanın.",
                         6000);
        return;
    }
    // The paragraph and its page are stored together, so the commit writes to this page even if
    // another one has become current by then.
    _line_edit() = LineEdit{*paragraph, pi};
    const Rect& box = paragraph->box;
    viewer->begin_line_edit(QRectF(QPointF(box.x0, box.y0), QPointF(box.x1, box.y1)), text_of(paragraph->text),
                            paragraph->size, paragraph->cursor, pi);
    _show_status("Paragrafı yerinde düzenleyin. Enter kaydeder, Esc vazgeçer.", 5000);
}

// Takes the stored edit out before using it, so a second commit for the same editor finds nothing
// and returns. Unchanged text starts no operation either.
void MainWindow::_commit_line_edit(const QString& text) {
    const std::optional<LineEdit> edit = std::exchange(_line_edit(), std::nullopt);
    const std::string new_text = text.toStdString();
    if (!edit || new_text == edit->paragraph.text)
        return;
    run_op("Metin güncellendi", [edit, new_text](mu::Document& doc) {
        mu::PageHolder page = doc.load_page(edit->page);
        // The outcome of the replacement goes back to run_op by name, since replacing a paragraph
        // can end in more than one way.
        return std::string(engine::result_name(engine::replace_paragraph(page.get(), edit->paragraph, new_text)));
    });
}

void MainWindow::_cancel_line_edit() { _line_edit().reset(); }

// Fills the selection box for a form field. Exactly one of form_check and form_value is left
// shown, and apply_form() later reads that choice to learn what sort of field it is writing.
void MainWindow::_show_widget(const engine::WidgetInfo& widget) {
    selection() = Selection{"widget", widget.xref, page_index()};
    form_box->show();
    form_name->setText((widget.name.empty() ? QString("(adsız alan)") : text_of(widget.name)) + " — sürükleyerek taşıyın");
    form_apply->setText("Değeri kaydet");
    form_apply->show();
    if (widget.is_checkbox) {
        form_value->hide();
        form_check->show();
        form_check->setChecked(engine::checked_value(widget.value));
    } else {
        form_check->hide();
        form_value->show();
        form_value->setText(text_of(widget.value));
    }
}

// Fills the selection box for an annotation. Only "FreeText" gets an editable value and an apply
// button; other types can be moved or deleted but have no text to save here.
void MainWindow::_show_annot(const engine::AnnotInfo& annot) {
    selection() = Selection{"annot", annot.xref, page_index()};
    form_box->show();
    form_check->hide();
    if (annot.type == "FreeText") {
        form_name->setText("Yazı kutusu — sürükleyerek taşıyın");
        form_value->setText(text_of(annot.contents));
        form_value->show();
        form_apply->setText("Metni kaydet");
        form_apply->show();
    } else {
        // An annotation without contents is labelled with its type name, so the box isn't left
        // with just the hint about dragging.
        form_name->setText(text_of(annot.contents.empty() ? annot.type : annot.contents) + " — sürükleyerek taşıyın");
        form_value->hide();
        form_apply->hide();
    }
}

void MainWindow::clear_selection() {
    selection().reset();
    form_box->hide();
}

// Writes the value in the box back to the selected object. It depends on the state left by
// _show_widget() or _show_annot(), so changes to which controls those show must be matched here.
void MainWindow::apply_form() {
    if (!selection())
        return;
    const Selection selected = *selection();
    if (selected.kind == "annot") {
        const QString text = form_value->text().trimmed();
        // Text made up only of spaces counts as empty and is ignored, so a text box can't be
        // blanked this way. Deleting it is the job of delete_selection().
        if (text.isEmpty())
            return;
        mu::PageHolder page = session().doc().load_page(selected.page);
        auto annot = engine::annot_by_xref(page.get(), selected.xref);
        if (!annot)
            return;
        // The stored size and colour are read first and passed back with the new text, since the
        // selection box has no controls for them.
        const engine::TextBoxStyle style = engine::stored_text_box_style(annot.get());
        const std::string value = text.toStdString();
        run_op("Yazı güncellendi", [selected, value, style](mu::Document& doc) {
            engine::update_movable_text(doc.load_page(selected.page).get(), selected.xref, value, style.size,
                                        style.color);
            return kNoResult;
        });
        return;
    }
    const bool checked = form_check->isChecked();
    // isHidden() reports whether the control itself was hidden, not whether it can be seen on
    // screen. The answer therefore holds even while the surrounding box is invisible.
    const bool is_checkbox = form_value->isHidden();
    const std::string text = form_value->text().toStdString();
    run_op("Form alanı güncellendi", [selected, checked, is_checkbox, text](mu::Document& doc) {
        mu::PageHolder page = doc.load_page(selected.page);
        auto widget = engine::widget_by_xref(page.get(), selected.xref);
        // The field is looked up again by xref inside the operation. If it is no longer there,
        // throwing hands the failure to run_op instead of returning as if the value had been set.
        if (!widget)
            throw Failure("Form alanı bulunamadı.");
        // The field gets either a boolean or a string, so both control values are captured but
        // only the matching one is used.
        engine::set_widget_value(widget.get(), is_checkbox ? engine::WidgetValue(checked) : engine::WidgetValue(text));
        return kNoResult;
    });
}

// Removes the selected object from the page it was selected on, which need not be the current one.
// Kind and xref are copied first, so the operation doesn't read the live selection.
void MainWindow::delete_selection() {
    if (!selection())
        return;
    const Selection selected = *selection();
    run_op("Seçim silindi", [selected](mu::Document& doc) {
        mu::PageHolder page = doc.load_page(selected.page);
        if (selected.kind == "widget")
            engine::delete_widget(page.get(), selected.xref);
        else
            engine::delete_annot(page.get(), selected.xref);
        return kNoResult;
    });
}

}  // namespace velumo::app
