#pragma once
// Comparing the current document with another PDF by the look of their pages.

#include <QImage>
#include <QList>
#include <QString>

#include "controller/background_jobs.h"

namespace velumo::app {

class DocumentController;
class OpenedPdf;

// The indexes (ascending, as a QList<int>) of the pages both documents have that look different:
// the current document as it stands now against `other`, both copied here on the window's thread.
BackgroundJobs::Job differing_pages_job(DocumentController& controller, OpenedPdf& other);

// The summary line of a comparison of `left_pages` against `right_pages` with `differing` pages
// that look different.
QString compare_summary(int left_pages, int right_pages, int differing);

// The current document's page with the pixels that differ from `other`'s page painted red.
QImage difference_picture(DocumentController& controller, OpenedPdf& other, int page_index);

}  // namespace velumo::app
