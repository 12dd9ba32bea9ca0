/*
 * Checks the application's light and dark style sheets by setting one on qApp, showing real
 * widgets and reading the colours of their pixels. Small builders make widgets with given object
 * names and states, shot() shows and grabs one, and colours_in() turns the picture into a set to
 * look colours up in. The style sheet is shared by the whole process, so a test sets the sheet it
 * needs itself and the fixture clears it afterwards. Tests where the place of a colour matters
 * read fixed pixels or regions instead, and the last one listens for Qt's parser warnings.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "app/theme.h"

namespace velumo::app {
namespace {

// Restores the application's style sheet after each test.
class Theme : public testing::Test {
protected:
    // Runs after a failed ASSERT too, so a dark sheet cannot leak into the next test. The widgets
    // local to the test body are already destroyed by then.
    ~Theme() override { qApp->setStyleSheet(QString()); }
};

// The widget must be exposed before the grab, so that it has been polished with the current sheet
// and laid out. A failed wait is recorded but does not stop the test, since a function that
// returns a value cannot use ASSERT.
QImage shot(QWidget& widget) {
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    return widget.grab().toImage();
}

// The alpha byte is forced to 255 because QColor::rgb(), which the result is compared with, always
// carries full alpha. A pixel of 0x00c41e3a is thus stored as 0xffc41e3a and matches "#c41e3a".
std::set<QRgb> colours_in(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xff000000u);
    return colours;
}

// Large type, so that the stems of the letters show the text colour unblended.
void large_text(QWidget& widget) {
    QFont font = widget.font();
    font.setPixelSize(40);
    widget.setFont(font);
}

std::unique_ptr<QWidget> tool_button(const char* name, bool checked, bool enabled) {
    auto button = std::make_unique<QToolButton>();
    button->setObjectName(name);
    button->setText("HIH");
    button->setCheckable(true);
    button->setChecked(checked);
    button->setEnabled(enabled);
    large_text(*button);
    return button;
}

std::unique_ptr<QWidget> push_button(const char* name, bool enabled) {
    auto button = std::make_unique<QPushButton>("HIH");
    button->setObjectName(name);
    button->setEnabled(enabled);
    large_text(*button);
    return button;
}

// Qt makes the first tab added the current one, so two tabs show the selected and the unselected
// look in one picture.
std::unique_ptr<QWidget> doc_tabs() {
    auto tabs = std::make_unique<QTabBar>();
    tabs->setObjectName("docTabs");
    tabs->addTab("HIH");
    tabs->addTab("HIH");
    large_text(*tabs);
    // No layout sizes a widget shown on its own, so the bar takes its hint here to hold both tabs.
    tabs->resize(tabs->sizeHint());
    return tabs;
}

std::unique_ptr<QWidget> bar_rule(QFrame::Shadow shadow) {
    auto rule = std::make_unique<QFrame>();
    rule->setObjectName("barRule");
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(shadow);
    rule->setFixedHeight(40);
    return rule;
}

// The content's minimum of 100 by 60 is less than the area's 200 by 120, which leaves room for the
// surface around the content to show as well. The area owns the content from setWidget() on.
std::unique_ptr<QWidget> scroll_area(const char* area_name, const char* content_name) {
    auto area = std::make_unique<QScrollArea>();
    area->setObjectName(area_name);
    auto* content = new QWidget;
    content->setObjectName(content_name);
    content->setMinimumSize(100, 60);
    area->setWidget(content);
    area->resize(200, 120);
    return area;
}

std::unique_ptr<QWidget> muted_label() {
    auto label = std::make_unique<QLabel>("HIH");
    label->setObjectName("muted");
    large_text(*label);
    return label;
}

std::unique_ptr<QWidget> group_box() {
    auto box = std::make_unique<QGroupBox>("Seçim");
    box->setLayout(new QVBoxLayout);
    box->layout()->addWidget(new QLineEdit("değer"));
    return box;
}

// One widget to look at and the colours its picture must contain under either sheet. `make` is a
// function so that a fresh widget is built after the sheet has been set.
struct Look {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> make;
    std::vector<const char*> light, dark;
};

TEST_F(Theme, WidgetsShowTheColoursOfTheirTheme) {
    const Look looks[] = {
        {"checked mode button",
         [] { return tool_button("modeButton", true, true); },
         {"#f3d8dc", "#e2a8b0", "#8b1528"},
         {"#3a2028", "#8b1528", "#ffb3c0"}},
        {"disabled Kaydet",
         [] { return tool_button("primaryButton", false, false); },
         {"#e2c5cb", "#f7f8fa"},
         {"#4a3038", "#9ca3af"}},
        {"Kaydet",
         [] { return tool_button("primaryButton", false, true); },
         {"#c41e3a", "#ffffff"},
         {"#c41e3a", "#ffffff"}},
        {"disabled button", [] { return tool_button("modeButton", false, false); }, {"#8b95a3"}, {"#6b7280"}},
        {"disabled Kabul et",
         [] { return push_button("primaryButton", false); },
         {"#e2c5cb", "#f7f8fa"},
         {"#4a3038", "#9ca3af"}},
        {"Kabul et", [] { return push_button("primaryButton", true); }, {"#c41e3a", "#ffffff"}, {"#c41e3a", "#ffffff"}},
        {"disabled push button", [] { return push_button("", false); }, {"#8b95a3"}, {"#6b7280"}},
        {"main window", [] { return std::make_unique<QMainWindow>(); }, {"#e7e9ee"}, {"#1a1d23"}},
        {"document tabs",
         doc_tabs,
         {"#ffffff", "#eef1f5", "#c41e3a", "#3d4754"},
         {"#1e2229", "#12151a", "#c41e3a", "#9ca3af"}},
        {"sunken bar rule", [] { return bar_rule(QFrame::Sunken); }, {"#c5cad3"}, {"#3a414c"}},
        {"plain bar rule", [] { return bar_rule(QFrame::Plain); }, {"#c5cad3"}, {"#3a414c"}},
        {"group box",
         group_box,
         {"#f7f8fa", "#d5d8de", "#ffffff", "#cfd4dc"},
         {"#1a1d23", "#2c313a", "#12151a", "#3a414c"}},
        {"side panel", [] { return scroll_area("sideScroll", "sideInner"); }, {"#eef1f5"}, {"#161a20"}},
        {"quick bar",
         [] { return scroll_area("quickScroll", "quickBar"); },
         {"#f7f8fa", "#d5d8de"},
         {"#12151a", "#2c313a"}},
        {"muted label", muted_label, {"#5c6775"}, {"#9ca3af"}},
    };
    for (bool dark : {false, true}) {
        qApp->setStyleSheet(dark ? DARK_STYLESHEET : STYLESHEET);
        for (const Look& look : looks) {
            const auto widget = look.make();
            // A colour passes if a single pixel has it exactly. This shows that the colour is
            // used, not where, and blended edge pixels do not count as a match.
            const std::set<QRgb> seen = colours_in(shot(*widget));
            for (const char* colour : dark ? look.dark : look.light)
                EXPECT_TRUE(seen.count(QColor(colour).rgb()))
                    << look.what << (dark ? " (dark) " : " (light) ") << colour;
        }
    }
}

// A border of the style sheet's own would take the platform's arrows off the spin boxes.
TEST_F(Theme, SpinBoxesShowTheirArrowsInBothThemes) {
    for (const QString* sheet : {&STYLESHEET, &DARK_STYLESHEET}) {
        qApp->setStyleSheet(*sheet);
        QSpinBox box;
        box.setValue(54);
        // The size must be final before initFrom() below copies the box's rectangle, from which
        // the style works out the place of the up button.
        box.resize(box.sizeHint());  // as a dialog lays it out
        const QImage image = shot(box);
        QStyleOptionSpinBox option;
        option.initFrom(&box);
        option.subControls = QStyle::SC_SpinBoxUp;
        const QRect up = box.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &box);
        // An empty rectangle would leave grey_count empty, and the max_element result below could
        // not be dereferenced.
        ASSERT_FALSE(up.isEmpty());
        // The up arrow widens row by row; a frame's lines do not.
        const QRect area = up.intersected(image.rect());
        std::map<int, int> grey_count;  // the button's own grey is the commonest
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++grey_count[qGray(image.pixel(x, y))];
        const int ground = std::max_element(grey_count.begin(), grey_count.end(), [](auto a, auto b) {
                               return a.second < b.second;
                           })->first;
        // Starting `previous` at -1 lets the first row begin a run even with no ink. Rows with 0,
        // 1, 3, 5 and 7 inked pixels give a run of 5, which passes. A frame line across 20 pixels
        // gives 0, 20, 20, 0 and a longest run of 2, which fails.
        int widening = 0, longest = 0, previous = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int ink = 0;
            // Ink is a pixel whose grey differs from the ground by more than 40 either way, so a
            // light arrow on a dark button counts like a dark one on a light button, and faint
            // shading does not.
            for (int x = area.left(); x <= area.right(); ++x)
                ink += std::abs(qGray(image.pixel(x, y)) - ground) > 40 ? 1 : 0;
            widening = ink > previous ? widening + 1 : 1;
            longest = std::max(longest, widening);
            previous = ink;
        }
        EXPECT_GE(longest, 4) << (sheet == &STYLESHEET ? "light" : "dark");
    }
}

TEST_F(Theme, MenusHaveABorderOnlyInTheDarkTheme) {
    for (bool dark : {false, true}) {
        qApp->setStyleSheet(dark ? DARK_STYLESHEET : STYLESHEET);
        QMenu menu;
        menu.addAction("Aç…");
        const QImage image = shot(menu);
        // The first pixel column halfway down is where a left border would be, away from the
        // corners. The next check reads inside the border, so in the dark theme the two colours
        // must differ and in the light one both are white.
        EXPECT_EQ(image.pixelColor(0, image.height() / 2), QColor(dark ? "#2c313a" : "#ffffff")) << dark;
        EXPECT_EQ(image.pixelColor(2, image.height() - 3), QColor(dark ? "#1e2229" : "#ffffff")) << dark;
    }
}

TEST_F(Theme, SwitchingRecoloursLiveWidgetsAndLaterDialogs) {
    qApp->setStyleSheet(STYLESHEET);
    QMainWindow window;
    window.resize(200, 100);
    EXPECT_EQ(shot(window).pixelColor(100, 50), QColor("#e7e9ee"));
    qApp->setStyleSheet(DARK_STYLESHEET);
    // The window is grabbed again without a new show, so the dark colour can only come from the
    // sheet reaching a widget that already exists. The dialog below covers one made after the
    // switch.
    EXPECT_EQ(window.grab().toImage().pixelColor(100, 50), QColor("#1a1d23"));
    QDialog dialog;
    dialog.resize(200, 100);
    EXPECT_EQ(shot(dialog).pixelColor(100, 50), QColor("#1a1d23"));
}

// The platform's scroll bars stay light whatever the palette: in the dark theme not a pixel of
// either bar, nor of the corner between them, may be light.
TEST_F(Theme, ScrollBarsAreDarkInTheDarkTheme) {
    qApp->setStyleSheet(DARK_STYLESHEET);
    QScrollArea area;
    auto* content = new QWidget;
    // Content of 600 by 600 in an area of 200 by 150 overflows both ways, so both scroll bars are
    // needed.
    content->setMinimumSize(600, 600);
    area.setWidget(content);
    area.resize(200, 150);
    const QImage image = shot(area);
    // A scroll bar's own position is relative to its parent inside the area, so it is mapped to
    // the area's coordinates, which are those of the picture. The bars get their places when the
    // area is shown, hence after shot().
    const auto placed = [&area](QWidget* bar) { return QRect(bar->mapTo(&area, QPoint(0, 0)), bar->size()); };
    const QRect vertical = placed(area.verticalScrollBar());
    const QRect horizontal = placed(area.horizontalScrollBar());
    ASSERT_TRUE(area.verticalScrollBar()->isVisible() && area.horizontalScrollBar()->isVisible());
    int light = 0;
    // The third rectangle is the corner, with the columns of the vertical bar and the rows of the
    // horizontal one. Bars 12 thick at the edges of a 200 by 150 picture would meet in a 12 by 12
    // square at (188, 138).
    for (const QRect& bar :
         {vertical, horizontal, QRect(vertical.left(), horizontal.top(), vertical.width(), horizontal.height())})
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            for (int x = bar.left(); x <= bar.right(); ++x)
                light += image.pixelColor(x, y).lightness() > 128 ? 1 : 0;
    EXPECT_EQ(light, 0);
}

TEST_F(Theme, StyleSheetsParseCleanly) {
    // Static because a Qt message handler is a plain function pointer, so the lambda installed
    // below can capture nothing. The list also outlives each call, which lets the failure messages
    // print it.
    static QStringList complaints;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains("stylesheet", Qt::CaseInsensitive))
                complaints.append(text);
        });
    // The list is emptied first so that a result belongs to one sheet only. Widgets are shown as
    // well, so that warnings given while a widget is styled are caught along with those given on
    // setting the sheet.
    const auto complaints_about = [](const QString& sheet) {
        complaints.clear();
        qApp->setStyleSheet(sheet);
        for (const auto& make : {std::function(doc_tabs), std::function(group_box), std::function(muted_label)})
            shot(*make());
        return complaints;
    };
    // The unclosed rule must draw a complaint. Without this proof that the handler hears the
    // parser, the two empty lists expected below would mean nothing.
    EXPECT_FALSE(complaints_about("QLabel { color: #fff; ").isEmpty());
    EXPECT_TRUE(complaints_about(STYLESHEET).isEmpty()) << complaints.join('\n').toStdString();
    EXPECT_TRUE(complaints_about(DARK_STYLESHEET).isEmpty()) << complaints.join('\n').toStdString();
    // The checks above are EXPECTs, so a failure among them still reaches this line and the
    // handler does not stay installed for later tests.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(STYLESHEET.contains('@'));
    EXPECT_FALSE(DARK_STYLESHEET.contains('@'));
}

}  // namespace
}  // namespace velumo::app
