/*
 * Turns rendered page pixels into Qt images, and inverts a pixmap by way of a QImage.
 */
#include "qtutil.h"

namespace velumo::app {

QImage qimage_from_pix(const engine::PagePixels& pix) {
    QImage::Format format = pix.alpha ? QImage::Format_RGBA8888
                            : pix.components == 1 ? QImage::Format_Grayscale8
                                                  : QImage::Format_RGB888;
    // This QImage constructor only borrows the sample buffer; copy() is what lets the result
    // outlive pix.
    return QImage(pix.samples.data(), pix.width, pix.height, pix.stride, format).copy();
}

QPixmap invert_pixmap(const QPixmap& pixmap) {
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    image.invertPixels(QImage::InvertRgb);
    return QPixmap::fromImage(image);
}

}  // namespace velumo::app
