#pragma once
// Image conversions between the engine's pixels and Qt's images.

#include <QImage>
#include <QPixmap>

#include "engine/page_render.h"

namespace velumo::app {

// A deep copy: RGBA8888 with alpha, Grayscale8 for one component, RGB888 otherwise.
QImage qimage_from_pix(const engine::PagePixels& pix);
// Red, green and blue inverted, alpha kept: the dark-reading view of a page.
QPixmap invert_pixmap(const QPixmap& pixmap);

}  // namespace velumo::app
