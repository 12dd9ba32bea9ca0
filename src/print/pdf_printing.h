#pragma once
// Printing into a PDF file, as a printer set to PDF output does, through the one safe way of
// writing a file: Qt's printer writes into a private temporary folder, which Qt does without
// noticing a full disk; the result is checked to hold every page and only then copied over the
// target (atomic_write.h). A failure leaves the target as it was.

#include <QPrinter>

#include <filesystem>

#include "mupdf/document.h"

namespace velumo::print {

// Prints every page of the document (print_document) with the printer's own settings, its output
// turned to PDF into a temporary file. Throws Failure with a Turkish message: a document without
// pages, a target that is not a regular file (refused before anything is printed), output that
// came out incomplete, a failure writing the target; mu::Error when a page cannot be rendered.
void print_to_pdf_file(QPrinter& printer, const mu::Document& doc, const std::filesystem::path& target);

}  // namespace velumo::print
