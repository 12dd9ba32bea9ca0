#include "page_printing.h"

#include <QImage>
#include <QPainter>

#include "core/errors.h"
#include "engine/export/export_png.h"

namespace velumo::print {

namespace {

// Ends the painter on every way out, so the printer finishes the job.
struct EndPainter {
    QPainter& painter;
    ~EndPainter() {
        if (painter.isActive())
            painter.end();
    }
};

void draw_fitted(QPainter& painter, const engine::PagePixels& pixels) {
    const QImage page(pixels.samples.data(), pixels.width, pixels.height, pixels.stride,
                      pixels.components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const QRect viewport = painter.viewport();
    const QImage scaled = page.scaled(viewport.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(QPoint((viewport.width() - scaled.width()) / 2, (viewport.height() - scaled.height()) / 2),
                      scaled);
}

}  // namespace

void print_pages(QPagedPaintDevice& printer, int page_count,
                 const std::function<engine::PagePixels(int page_index)>& page_image) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw Failure("Yazıcı başlatılamadı.");
    EndPainter end{painter};
    for (int i = 0; i < page_count; ++i) {
        // Rendered before the new sheet is started: a page that fails leaves no empty sheet.
        const engine::PagePixels pixels = page_image(i);
        if (i > 0 && !printer.newPage())
            throw Failure("Yazıcıda yeni sayfaya geçilemedi.");
        draw_fitted(painter, pixels);
    }
}

void print_document(QPagedPaintDevice& printer, const mu::Document& doc) {
    print_pages(printer, doc.page_count(),
                [&](int index) { return engine::render_page(doc, index, engine::EXPORT_SCALE); });
}

}  // namespace velumo::print
