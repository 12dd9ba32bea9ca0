#pragma once
// The settings dialogs of the page-stamping tools. Each starts from its defaults every time and
// returns nothing when the user cancels.

#include <QString>

#include <optional>

class QWidget;

namespace velumo::app {

struct WatermarkSettings {
    QString text;       // trimmed, never empty
    double size = 54;   // whole points, 18-120
    double angle = 35;  // whole degrees, -80-80
};

struct HeaderFooterSettings {
    QString header;  // templates exactly as typed; at least one is not blank
    QString footer;
    double size = 10;        // whole points, 8-28
    int start = 1;           // the first page's number, 1-99999
    bool only_this = false;  // only the window's current page
};

// "Filigran": text, size and angle; nothing for a blank text.
std::optional<WatermarkSettings> ask_watermark(QWidget* parent);
// "Üstbilgi ve sayfa numarası": nothing, silently, when both templates are blank.
std::optional<HeaderFooterSettings> ask_header_footer(QWidget* parent);

}  // namespace velumo::app
