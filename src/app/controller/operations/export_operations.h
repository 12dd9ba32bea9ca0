#pragma once
// Handing the document out in other forms: PNG images, plain text, a Word file, and printing.
// None of them changes the document. The whole-document exports are background jobs over a copy
// of the document's bytes taken when the job is made; they return nothing.

#include <QString>

#include "controller/background_jobs.h"

class QPrinter;

namespace velumo::app {

class DocumentController;

// The page (from 0) of the current document as a PNG file at 144 dpi, on the window's thread.
// Throws Failure or mu::Error; the file is then as it was.
void write_page_png(DocumentController& controller, int page, const QString& path);

// Every page into `folder` as "sayfa-001.png"..., rendered on every core, with progress. Pages
// written before a failure stay.
BackgroundJobs::Job png_pages_job(DocumentController& controller, const QString& folder);
// The document's text, page by page under "--- Sayfa {n} ---", written to exactly `path`.
BackgroundJobs::Job text_job(DocumentController& controller, const QString& path);
// The Word file rebuilt from the pages, with progress; written only once complete.
BackgroundJobs::Job docx_job(DocumentController& controller, const QString& path);

// The pages of the current document the printer's settings ask for (print::pages_to_print), on
// the window's thread. A printer that writes a PDF file gets the pages themselves, text, drawings
// and pictures as they are (written as write_pages writes them); a paper printer pictures of them
// at its resolution, fitted and centred. Throws Failure or mu::Error.
void print_current(DocumentController& controller, QPrinter& printer);

}  // namespace velumo::app
