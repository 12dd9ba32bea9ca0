#pragma once
// Operations on the document's outline, for run_op.

#include <QString>

#include "controller/document_controller.h"

namespace velumo::app {

// A level-1 entry with the title, pointing at page_number (from 1), after the last entry.
Operation append_bookmark(QString title, int page_number);
// The entry at `row` of the flat outline; the entries under it stay. Fails with "Yer imi
// bulunamadı." when the outline has no such row.
Operation remove_bookmark(int row);

}  // namespace velumo::app
