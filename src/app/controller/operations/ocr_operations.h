#pragma once
// Text recognition of the current document, as background work.

#include <QString>

#include "controller/background_jobs.h"
#include "controller/operations/document_records.h"

namespace velumo::app {

class DocumentController;

// Empty when recognition can run; otherwise why not, in the user's words.
QString ocr_unavailable_reason();

// Recognises the current document as it stands now (the copy is taken here, on the window's
// thread) and returns the new PDF file as a QByteArray; reports (pages done, page count).
BackgroundJobs::Job recognise_job(DocumentController& controller, const OcrChoice& choice);

}  // namespace velumo::app
