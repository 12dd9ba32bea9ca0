/*
 * Builds the light and the dark style sheet from a single template. The rules hold tokens such as
 * @text@ where the themes differ, and a table gives each token its light and its dark value.
 * Rendering replaces the tokens row by row, once per theme, while static objects are initialised.
 * A change of geometry therefore belongs in the rules, and a change of one theme's colour in the
 * table.
 */
#include "app/theme.h"

namespace velumo::app {

namespace {

// Both themes share one set of rules and geometry; only the colours of these roles differ.
// The crimson accent (#c41e3a, hovered #a31830) and the white selection text are the same in both.
struct Role {
    // The @ at both ends keeps one token from matching inside another: @text@ does not occur in
    // @strong_text@, though a bare text@ would.
    const char* token;
    const char* light;
    const char* dark;
};

// A value is pasted as text, so it need not be a colour: @menu_border@ stands for a whole border
// value, and @doc_tab_close@ and @scroll_bars@ for complete rules, which an empty string leaves
// out of that theme. A token used in the rules needs a row here, or it stays in the sheet as
// invalid syntax. No value contains a token, so the order of the rows does not matter.
constexpr Role ROLES[] = {
    {"@window_bg@", "#e7e9ee", "#1a1d23"},
    {"@text@", "#1c2430", "#e8eaed"},
    {"@strong_text@", "#1c2430", "#ffffff"},
    {"@muted_text@", "#5c6775", "#9ca3af"},
    {"@bar_bg@", "#f7f8fa", "#12151a"},
    {"@pane_bg@", "#f7f8fa", "#1a1d23"},
    {"@surface_bg@", "#ffffff", "#1e2229"},
    {"@side_bg@", "#eef1f5", "#161a20"},
    {"@highlight_bg@", "#f3d8dc", "#3a2028"},
    {"@hover_bg@", "#f0e4e6", "#2a3038"},
    {"@menu_border@", "none", "1px solid #2c313a"},
    {"@checked_border@", "#e2a8b0", "#8b1528"},
    {"@checked_text@", "#8b1528", "#ffb3c0"},
    {"@disabled_text@", "#8b95a3", "#6b7280"},
    {"@primary_disabled_bg@", "#e2c5cb", "#4a3038"},
    {"@primary_disabled_text@", "#f7f8fa", "#9ca3af"},
    {"@rule@", "#c5cad3", "#3a414c"},
    {"@input_bg@", "#ffffff", "#12151a"},
    {"@input_border@", "#cfd4dc", "#3a414c"},
    {"@tab_text@", "#3d4754", "#9ca3af"},
    {"@doc_tab_bg@", "#eef1f5", "#12151a"},
    {"@frame_border@", "#d5d8de", "#2c313a"},
    {"@doc_tab_close@", "QTabBar#docTabs::close-button { margin: 2px; }", ""},
    // The light theme keeps the platform's scroll bars; the dark one draws its own, as the
    // platform's stay light whatever the palette.
    {"@scroll_bars@", "",
     "QScrollBar { background: #12151a; border: none; }\n"
     "QScrollBar:vertical { width: 12px; }\n"
     "QScrollBar:horizontal { height: 12px; }\n"
     "QScrollBar::handle { background: #3a414c; border-radius: 4px; margin: 2px; }\n"
     "QScrollBar::handle:hover { background: #4b5563; }\n"
     "QScrollBar::handle:vertical { min-height: 24px; }\n"
     "QScrollBar::handle:horizontal { min-width: 24px; }\n"
     "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }\n"
     "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n"
     "QAbstractScrollArea::corner { background: #12151a; border: none; }"},
};

// Between selectors of equal weight the later rule wins, so order counts: QListWidget's own 4px
// padding must follow the shared 4px 6px, and :disabled follows :checked so that a disabled
// checked button takes the disabled text colour on the checked background. A selector with an
// object name outweighs a plain one wherever it stands, which lets #primaryButton keep its crimson
// although the general QPushButton rule comes later. The names after # must match the widgets'
// setObjectName() calls. Tool buttons have a transparent border from the start, so checking one
// recolours the border without shifting its content.
constexpr const char* RULES = R"(
QMainWindow, QDialog { background: @window_bg@; color: @text@; }
QMenuBar, QStatusBar { background: @bar_bg@; color: @text@; }
QMenuBar::item { background: transparent; color: @text@; }
QMenuBar::item:selected, QMenu::item:selected { background: @highlight_bg@; color: @strong_text@; }
QMenu { background: @surface_bg@; color: @text@; border: @menu_border@; }
QMenu::item:disabled { color: @disabled_text@; }
QLabel { background: transparent; color: @text@; }
QLabel#muted { color: @muted_text@; }
QToolButton { background: transparent; color: @text@; border: 1px solid transparent; border-radius: 6px; }
QWidget#quickBar QToolButton, QWidget#ribbonHost QToolButton { padding: 6px 10px; }
QToolButton:hover { background: @hover_bg@; color: @strong_text@; }
QToolButton:checked { background: @highlight_bg@; border-color: @checked_border@; color: @checked_text@; }
QToolButton:disabled { color: @disabled_text@; }
QToolButton#primaryButton, QPushButton#primaryButton { background: #c41e3a; border-color: #c41e3a; color: #ffffff;
  font-weight: 600; }
QToolButton#primaryButton:hover, QPushButton#primaryButton:hover { background: #a31830; color: #ffffff; }
QToolButton#primaryButton:disabled, QPushButton#primaryButton:disabled { background: @primary_disabled_bg@;
  border-color: @primary_disabled_bg@; color: @primary_disabled_text@; }
QFrame#barRule { border: none; border-left: 1px solid @rule@; margin: 4px 2px; }
QFrame#permissionStrip { background: @highlight_bg@; border-bottom: 1px solid @frame_border@; }
QLineEdit, QComboBox, QPlainTextEdit, QListWidget { background: @input_bg@; color: @text@;
  border: 1px solid @input_border@; border-radius: 6px; padding: 4px 6px;
  selection-background-color: #c41e3a; selection-color: #ffffff; }
QSpinBox { background: @input_bg@; color: @text@; padding: 4px 6px; min-width: 72px;
  selection-background-color: #c41e3a; selection-color: #ffffff; }
QListWidget { padding: 4px; }
QListWidget::item { color: @text@; border-radius: 4px; padding: 4px; }
QListWidget::item:selected { background: @highlight_bg@; color: @strong_text@; }
QTabWidget::pane { border: none; background: @pane_bg@; }
QTabBar::tab { background: @bar_bg@; color: @tab_text@; padding: 8px 14px; }
QTabBar::tab:selected { background: @pane_bg@; color: @text@; border-bottom: 2px solid #c41e3a; }
QTabBar#docTabs::tab { background: @doc_tab_bg@; color: @tab_text@; padding: 8px 16px; margin-right: 2px;
  border-top-left-radius: 6px; border-top-right-radius: 6px; min-width: 80px; }
QTabBar#docTabs::tab:selected { background: @surface_bg@; color: @text@; border-bottom: 2px solid #c41e3a; }
@doc_tab_close@
QWidget#ribbonHost, QWidget#quickBar, QScrollArea#quickScroll {
  background: @bar_bg@; color: @text@; }
QScrollArea#quickScroll { border: none; border-bottom: 1px solid @frame_border@; }
QScrollArea#sideScroll, QWidget#sideInner { background: @side_bg@; color: @text@; }
QSplitter::handle { background: @frame_border@; }
QGroupBox { background: @pane_bg@; color: @text@; font-weight: 600; border: 1px solid @frame_border@;
  border-radius: 8px; margin-top: 10px; padding: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0px 4px; }
QPushButton { background: @surface_bg@; color: @text@; border: 1px solid @input_border@; border-radius: 6px;
  padding: 6px 10px; }
QPushButton:hover { background: @hover_bg@; }
QPushButton:disabled { color: @disabled_text@; }
@scroll_bars@
)";

// Works on a fresh copy of the template in each call, so the two themes do not affect each other.
QString render(bool dark) {
    QString sheet = QString::fromUtf8(RULES);
    // Each pass replaces every occurrence of one token: "background: @bar_bg@" becomes
    // "background: #f7f8fa" in the light sheet and "background: #12151a" in the dark one. The
    // table is read as Latin-1, unlike the UTF-8 template, so its values must stay plain ASCII.
    for (const Role& role : ROLES)
        sheet.replace(QLatin1String(role.token), QLatin1String(dark ? role.dark : role.light));
    return sheet;
}

}  // namespace

// ROLES and RULES are constexpr and so are ready before these initialisers run, whatever the order
// in which the program's source files are initialised.
const QString STYLESHEET = render(false);
const QString DARK_STYLESHEET = render(true);

}  // namespace velumo::app
