#pragma once
// Images placed on a page as movable stamps (pictures and visible signatures): a Stamp
// annotation whose normal appearance is a form XObject drawing the image, undistorted and centred
// in the given rectangle (page space). Contents "Velumo Pro". Pages count from 0; each returns the
// object number of the stamp it made.
//
// Each throws Failure with the user's message, the image library's message for image data it
// cannot decode, and mu::Error when MuPDF fails; run inside the session's mutate, which also
// removes a scratch page left by a failure.

#include <string>

#include "core/geometry.h"
#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::engine {

// Where place_image takes the image from.
struct ImageSource {
    std::string kind;  // "file": payload is a path; anything else ("bytes"): payload is the image
    std::string payload;
};

int add_image_stamp(mu::Document& doc, int page, const Rect& rect, const mu::Bytes& image);
// Reads the file (kind "file") or takes the payload, then add_image_stamp.
int place_image(mu::Document& doc, int page, const Rect& rect, const ImageSource& source);

}  // namespace velumo::engine
