/*
 * Settles which pages to print and paints each as a picture. print_document picks the scale and
 * gives print_pages a callback that renders one page at a time, so the loop holds a single picture
 * at once. pages_to_print is a separate step for the caller: print_document does not read the
 * printer's ranges, order or copies itself, and takes the finished list instead.
 */
#include "page_printing.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <numeric>

#include "core/errors.h"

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

// The picture goes to the device at its own resolution, fitted into the page: the device scales
// it once, at the printer's resolution, instead of the picture being shrunk to the screen's first.
void draw_fitted(QPainter& painter, const engine::PagePixels& pixels) {
    // QImage borrows the samples without copying them, so `pixels` must outlive the drawing. The
    // stride is passed because QImage would otherwise take rows to be padded to 4 bytes.
    const QImage page(pixels.samples.data(), pixels.width, pixels.height, pixels.stride,
                      pixels.components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const QRect viewport = painter.viewport();
    const QSize fitted = page.size().scaled(viewport.size(), Qt::KeepAspectRatio);
    // Half the space left over goes on each side: a 1000 x 1400 picture in a 2000 x 3000 viewport
    // becomes 2000 x 2800 and starts at (0, 100).
    const QPoint corner((viewport.width() - fitted.width()) / 2, (viewport.height() - fitted.height()) / 2);
    const QRect target(corner, fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, page);
}

std::vector<int> chosen_pages(const QPrinter& printer, int page_count, int current_page) {
    std::vector<int> pages;
    auto add_range = [&](int from, int to) {  // counted from 1, as the dialog shows them
        // Clamped to the document: 3 to 9 in a document of 5 pages adds indexes 2, 3 and 4, and a
        // range wholly outside adds nothing.
        for (int number = std::max(from, 1); number <= std::min(to, page_count); ++number)
            pages.push_back(number - 1);
    };
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        if (current_page >= 0 && current_page < page_count)
            pages.push_back(current_page);
        break;
    case QPrinter::PageRange:
        if (!printer.pageRanges().isEmpty()) {
            for (const QPageRanges::Range& range : printer.pageRanges().toRangeList())
                add_range(range.from, range.to);
        } else {
            // Qt gives 0 for bounds that were not set, and 0 to 0 adds no page.
            add_range(printer.fromPage(), printer.toPage());
        }
        break;
    // QPrinter::Selection lands here as well as AllPages, so it prints the whole document.
    default:
        add_range(1, page_count);
    }
    return pages;
}

}  // namespace

// A device of 96 dpi gives 300, one of 1200 dpi gives 600.
double page_dpi(const QPaintDevice& device) { return std::clamp(double(device.logicalDpiX()), 300.0, 600.0); }

std::vector<int> pages_to_print(const QPrinter& printer, int page_count, int current_page) {
    std::vector<int> one_copy = chosen_pages(printer, page_count, current_page);
    if (one_copy.empty())
        throw Failure("Yazdırılacak sayfa belgede yok.");
    // Reversed before the copies are laid out: pages 0, 1, 2 in two copies become 2, 1, 0, 2, 1, 0
    // when collated and 2, 2, 1, 1, 0, 0 when not.
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(one_copy.begin(), one_copy.end());
    // A printer that makes copies itself gets the pages once; repeating them here too would
    // multiply the copies.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    std::vector<int> pages;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            pages.insert(pages.end(), one_copy.begin(), one_copy.end());
    } else {
        for (int page : one_copy)
            pages.insert(pages.end(), static_cast<std::size_t>(copies), page);
    }
    return pages;
}

void print_pages(QPagedPaintDevice& printer, const std::vector<int>& pages,
                 const std::function<engine::PagePixels(int page_index)>& page_image) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw Failure("Yazıcı başlatılamadı.");
    EndPainter end{painter};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Rendered before the new sheet is started: a page that fails leaves no empty sheet.
        const engine::PagePixels pixels = page_image(pages[i]);
        // begin() has already opened the first sheet, so a new one is needed only from the second
        // page on.
        if (i > 0 && !printer.newPage())
            throw Failure("Yazıcıda yeni sayfaya geçilemedi.");
        draw_fitted(painter, pixels);
    }
}

void print_document(QPagedPaintDevice& printer, const mu::Document& doc, const std::optional<std::vector<int>>& pages) {
    std::vector<int> all(static_cast<std::size_t>(doc.page_count()));
    std::iota(all.begin(), all.end(), 0);
    // Page space has 72 units to the inch, so 300 dpi is a scale of about 4.17.
    const double scale = page_dpi(printer) / 72;
    print_pages(printer, pages.value_or(all), [&](int index) { return engine::render_page(doc, index, scale); });
}

}  // namespace velumo::print
