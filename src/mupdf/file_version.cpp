#include "file_version.h"

#include <mupdf/pdf.h>

#include <array>
#include <cstring>

#include "guard.h"

namespace velumo::mu {

namespace {

constexpr int kHeaderWindow = 1024;

// "%PDF-1.7" as 17, "%PDF-2.0" as 20; 0 when the window holds no header MuPDF can write.
int header_version(const unsigned char* bytes, std::size_t length) {
    static const char marker[] = "%PDF-";
    const std::size_t marker_length = sizeof marker - 1;
    for (std::size_t at = 0; at + marker_length + 3 <= length; ++at) {
        if (std::memcmp(bytes + at, marker, marker_length) != 0)
            continue;
        const unsigned char* v = bytes + at + marker_length;
        if (v[0] < '1' || v[0] > '2' || v[1] != '.' || v[2] < '0' || v[2] > '9')
            return 0;
        const int version = (v[0] - '0') * 10 + (v[2] - '0');
        return version <= 17 || version == 20 ? version : 0;
    }
    return 0;
}

}  // namespace

void keep_header_version(pdf_document* doc) {
    std::array<unsigned char, kHeaderWindow> window{};
    const std::size_t length = call([&](fz_context* ctx) noexcept {
        if (!doc->file)
            return std::size_t{0};
        fz_seek(ctx, doc->file, 0, SEEK_SET);
        return fz_read(ctx, doc->file, window.data(), window.size());
    });
    const int version = header_version(window.data(), length);
    if (version > doc->version)
        doc->version = version;
}

}  // namespace velumo::mu
