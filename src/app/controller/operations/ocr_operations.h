#pragma once
// Text recognition of the current document, as background work.

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include "controller/background_jobs.h"
#include "controller/operations/document_records.h"

namespace velumo::app {

class DocumentController;

// Empty when recognition can run; otherwise why not, in the user's words.
QString ocr_unavailable_reason();

// What the job hands back: the new PDF file and what to tell ("Metin tanıma tamamlandı", with the
// pages that could not be read when there are any).
struct OcrOutcome {
    QByteArray document;
    QString summary;
    bool pages_unread = false;
};

// Recognises the current document as it stands now (the copy is taken here, on the window's
// thread) and returns an OcrOutcome; reports (pages done, page count).
BackgroundJobs::Job recognise_job(DocumentController& controller, const OcrChoice& choice);

}  // namespace velumo::app

Q_DECLARE_METATYPE(velumo::app::OcrOutcome)
