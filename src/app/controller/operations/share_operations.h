#pragma once
// The current document handed on as a file, written as saving writes it.

#include <QString>

namespace velumo::app {

class DocumentController;

// Writes the current tab's document, as saving would write it (a pending password applies), into
// the staging folder under `name` cleaned, on a worker thread; the document's own file is left
// alone. Returns the staged file's path. Throws Failure with the reason.
QString stage_as_saved(DocumentController& controller, const QString& name);

}  // namespace velumo::app
