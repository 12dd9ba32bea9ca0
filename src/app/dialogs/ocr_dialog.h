#pragma once
// The text recognition dialog: the language and whether only pages without text are recognised.

#include <optional>

#include "controller/operations/document_records.h"

class QWidget;

namespace velumo::app {

// Nothing when the user cancels.
std::optional<OcrChoice> ask_ocr(QWidget* parent);

}  // namespace velumo::app
