/*
 * Compares the controller's document with another opened PDF, as a job over their pages or as a
 * picture of one page. The job works on bytes, while the picture reads both live documents.
 */
#include "compare_operations.h"

#include <cstring>

#include "controller/document_controller.h"
#include "controller/opened_pdf.h"
#include "core/errors.h"
#include "engine/compare/compare.h"
#include "mupdf/document.h"
#include "session/session.h"

namespace velumo::app {

BackgroundJobs::Job differing_pages_job(DocumentController& controller, OpenedPdf& other) {
    // Both captures are filled when the job is made, so the worker opens its own documents and
    // holds no reference to the live ones.
    return [left = controller.session().snapshot(), right = other.document().write({})](const auto&) {
        const mu::Document a = mu::Document::open_bytes(left);
        const mu::Document b = mu::Document::open_bytes(right);
        QList<int> pages;
        for (int page : engine::differing_pages(a, b))
            pages.append(page);
        return QVariant::fromValue(pages);
    };
}

QString compare_summary(int left_pages, int right_pages, int differing) {
    return QString::fromStdString(engine::compare_summary(left_pages, right_pages, std::size_t(differing)));
}

QImage difference_picture(DocumentController& controller, OpenedPdf& other, int page_index) {
    const engine::PagePixels pixels =
        engine::diff_image(controller.session().doc(), page_index, other.document(), page_index);
    QImage image(pixels.width, pixels.height, QImage::Format_RGB888);
    if (image.isNull())
        throw Failure("Fark resmi için bellek yetmedi.");
    // Copied row by row because the strides may differ: QImage pads rows to 4 bytes, so 5 pixels
    // take 15 bytes of a 16-byte row.
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(image.scanLine(y), pixels.samples.data() + std::size_t(y) * std::size_t(pixels.stride),
                    std::size_t(pixels.width) * 3);
    return image;
}

}  // namespace velumo::app
