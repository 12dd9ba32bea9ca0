#pragma once
// Writing files from the current document, all through the engine's save path (save_job, then
// serialise) with the session's save options: the job is taken on the window's thread; it is
// serialised and written (through a temporary file renamed over the target) on a worker thread
// while the window keeps running. Each throws Failure or mu::Error with the reason; the target is
// then as it was.

#include <QString>

#include <vector>

namespace velumo::app {

class DocumentController;

// Saves the current document to `path`; on success the path becomes the document's own and its
// unsaved-changes mark is cleared (a failure keeps both).
void write_document(DocumentController& controller, const QString& path);
// The listed pages (from 0) as a document of their own, protected as the document is.
void write_pages(DocumentController& controller, const std::vector<int>& pages, const QString& path);
// Every page as a file "sayfa-001.pdf", "sayfa-002.pdf"... in `folder`, with progress.
void write_each_page(DocumentController& controller, const QString& folder);

}  // namespace velumo::app
