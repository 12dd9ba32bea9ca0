#pragma once
// Another PDF beside the open one, for taking pages from or comparing with.

#include <QString>

#include <optional>

#include "controller/opened_pdf.h"

class QWidget;

namespace velumo::app {

class DocumentController;

// The PDF at `path`: the open file's own current state when it is that file; nothing (after
// telling why, over `parent`) when it cannot be opened or the password is not given.
std::optional<OpenedPdf> open_companion(DocumentController& controller, QWidget* parent, const QString& path);

}  // namespace velumo::app
