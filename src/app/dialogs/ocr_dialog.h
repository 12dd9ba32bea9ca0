#pragma once
// The text recognition dialog: the language and whether only pages without text are recognised.

#include <QString>

#include <optional>

class QWidget;

namespace velumo::app {

struct OcrChoice {
    QString language;  // the engine's language code: "tur+eng", "tur" or "eng"
    bool only_empty = true;
};

// Nothing when the user cancels.
std::optional<OcrChoice> ask_ocr(QWidget* parent);

}  // namespace velumo::app
