#pragma once
// Operations on pages, for run_op. Pages count from 0.

#include <QStringList>

#include <vector>

#include "controller/document_controller.h"
#include "core/geometry.h"

namespace velumo::app {

class OpenedPdf;

Operation rotate_pages(std::vector<int> indexes, int delta);
Operation rotate_every_page(int delta);
Operation delete_pages(std::vector<int> indexes);
Operation duplicate_page(int index);
Operation insert_blank_after(int index);
// The new sequence as old page indexes.
Operation reorder_pages(std::vector<int> order);
Operation crop_page(int index, Rect rect);
// The pages of the documents, one after another, at `position` (-1: after the last page).
Operation insert_documents(std::vector<OpenedPdf> documents, int position);
// One page per image after the last page.
Operation append_images(QStringList paths);

}  // namespace velumo::app
