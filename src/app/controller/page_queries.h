#pragma once
// Questions the commands ask about the current document, answered in plain records. Pages are
// counted from 0, points and rectangles are page space (PDF points, y downwards). Each reads the
// document only and throws Failure or mu::Error when it cannot.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/geometry.h"
#include "core/paragraph_record.h"
#include "session/tab_view.h"

namespace velumo::app {

class DocumentController;

// An annotation or a form field, as the selection box shows it and moving finds it.
struct PageObject {
    QString kind;  // "annot" or "widget"
    int xref = 0;
    Rect rect;
    QString type;  // an annotation's subtype: FreeText, Square, Ink...
    QString text;  // an annotation's contents, a field's value
    QString name;  // a field's full name
    bool is_checkbox = false;
    bool checked = false;  // a check box's value is on
    // A field's kind: "text", "checkbox", "radio", "combo", "list", "button" or "signature"; what
    // it offers (export values, and the texts they show) and what it holds.
    QString field_kind;
    QStringList options;
    QStringList labels;
    QStringList values;
    QString on_state;           // a radio button's own option
    bool editable = false;      // a combo box that takes typed text
    bool multi_select = false;  // a list that takes several values
};

// A text box's size and colour, kept with it so that editing its text keeps its look.
struct TextBoxLook {
    double size = 14;
    Rgb color{0, 0, 0};
};

// One entry of the document's flat outline: level from 1, page number from 1 (-1: none).
struct Bookmark {
    int level = 1;
    QString title;
    int page = -1;
};

// The topmost annotation (widgets excluded) or form field holding the point.
std::optional<PageObject> annot_at(DocumentController& controller, int page, Point point);
std::optional<PageObject> widget_at(DocumentController& controller, int page, Point point);
std::optional<TextBoxLook> text_box_look(DocumentController& controller, int page, int xref);

std::optional<ParagraphRecord> paragraph_at(DocumentController& controller, int page, Point point);
// The family (installed font) the inline editor shows the paragraph in: that of its main font.
struct ParagraphFace {
    QString family;  // empty: the editor's own font
    bool bold = false;
    bool italic = false;
};
ParagraphFace paragraph_face(const ParagraphRecord& paragraph);
// Text drawn as vector paths under the point (it cannot be edited in place).
bool vector_text_at(DocumentController& controller, int page, Point point);
// What the user reads when there is no paragraph under the point: vector-drawn text, or no
// editable text at all (velumo-cli says the same).
QString vector_drawn_text_message();
QString no_editable_text_message();
// The rectangle a drag from p1 to p2 places, at least the minimum size, fitted to the page.
Rect place_rect(DocumentController& controller, int page, Point p1, Point p2, double min_width, double min_height);
// A field name not used in the document yet: the prefix and a number ("alan1", "onay2").
QString unique_field_name(DocumentController& controller, const QString& prefix);

std::vector<SearchHit> search_document(DocumentController& controller, const QString& query);
QString page_text(DocumentController& controller, int page);
// Page indexes for a typed list of page numbers and ranges ("1-3, 5"), in order, each once.
// Throws Failure naming what is wrong with the text.
std::vector<int> parse_page_ranges(const QString& text, int page_count);

// Throws Failure for an outline nested too deep to read.
std::vector<Bookmark> bookmarks(DocumentController& controller);

}  // namespace velumo::app
