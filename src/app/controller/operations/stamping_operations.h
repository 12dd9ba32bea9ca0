#pragma once
// Stamping text into the page content of the current document, for run_op.

#include <QString>

#include <optional>

#include "controller/document_controller.h"

namespace velumo::app {

// Every page: the text in grey, turned by `angle` degrees about the page's centre.
Operation stamp_watermark(QString text, double size, double angle);
// Every page, or only the page at `only_index` (from 0): the templates with "{n}" and "{toplam}"
// filled in; a blank template is left out. The first page's number is `start`.
Operation stamp_header_footer(QString header, QString footer, double size, int start, std::optional<int> only_index);

}  // namespace velumo::app
