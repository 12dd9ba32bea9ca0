/*
 * Packs page changes as operations for later use on a document, each with its own copy of the
 * indexes or other arguments. Inserting needs more care, because the source documents must live
 * until the operation runs: insert_documents() shares ones already opened, while append_images()
 * makes its own during the run.
 */
#include "page_operations.h"

#include <memory>

#include "controller/opened_pdf.h"
#include "engine/pages/pages.h"
#include "mupdf/document.h"
#include "operations/page_operations.h"

namespace velumo::app {

namespace {
const std::string kNoResult;
}

Operation rotate_pages(std::vector<int> indexes, int delta) {
    return [indexes, delta](mu::Document& doc) {
        ops::rotate_pages(doc, indexes, delta);
        return kNoResult;
    };
}

Operation rotate_every_page(int delta) {
    return [delta](mu::Document& doc) {
        // nullopt in place of a list of indexes stands for all pages, so the page count need not
        // be known when the operation is made.
        ops::rotate_pages(doc, std::nullopt, delta);
        return kNoResult;
    };
}

Operation delete_pages(std::vector<int> indexes) {
    return [indexes](mu::Document& doc) {
        engine::delete_pages(doc, indexes);
        return kNoResult;
    };
}

Operation duplicate_page(int index) {
    return [index](mu::Document& doc) {
        engine::duplicate_page(doc, index);
        return kNoResult;
    };
}

Operation insert_blank_after(int index) {
    return [index](mu::Document& doc) {
        engine::insert_blank_after(doc, index);
        return kNoResult;
    };
}

Operation reorder_pages(std::vector<int> order) {
    return [order](mu::Document& doc) {
        engine::reorder_pages(doc, order);
        return kNoResult;
    };
}

Operation crop_page(int index, Rect rect) {
    return [index, rect](mu::Document& doc) {
        engine::crop_page(doc, index, rect);
        return kNoResult;
    };
}

Operation insert_documents(std::vector<OpenedPdf> documents, int position) {
    // OpenedPdf can only be moved, so a lambda holding the vector itself could not be copied. With
    // the shared pointer it can, and its copies use the same documents.
    auto held = std::make_shared<std::vector<OpenedPdf>>(std::move(documents));
    return [held, position](mu::Document& doc) {
        std::vector<ops::InsertedDocument> inserted;
        for (OpenedPdf& other : *held)
            inserted.push_back({other.document(), other.title().toStdString()});
        // A negative position becomes nullopt, so -1 names no place, while 0 is passed on as a
        // real position.
        ops::insert_documents(doc, inserted, position < 0 ? std::nullopt : std::optional(position));
        return kNoResult;
    };
}

Operation append_images(QStringList paths) {
    return [paths](mu::Document& doc) {
        // Built when the operation runs, so an image that cannot be read fails the operation, not
        // the call that made it.
        OpenedPdf images = OpenedPdf::from_images(paths);
        ops::insert_documents(doc, {{images.document(), {}}}, std::nullopt);
        return kNoResult;
    };
}

}  // namespace velumo::app
