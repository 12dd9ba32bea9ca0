/*
 * Finds the PDF version a document declares and raises doc->version to it, never lowering it.
 * Versions are two-digit numbers; one that cannot be used becomes 0, which is too low to change
 * anything. The header and catalog readers set only that field, while raise_version also writes
 * /Version into the catalog.
 */
#include "file_version.h"

#include <mupdf/pdf.h>

#include <array>
#include <cstring>
#include <string>

#include "guard.h"

namespace velumo::mu {

namespace {

constexpr int kHeaderWindow = 1024;

// "1.7" as 17, "2.0" as 20 (what follows is not read); 0 for a version MuPDF cannot write.
int version_named(const char* v) {
    if (v[0] < '1' || v[0] > '2' || v[1] != '.' || v[2] < '0' || v[2] > '9')
        return 0;
    const int version = (v[0] - '0') * 10 + (v[2] - '0');
    // 1.8 and 2.1 pass the character checks but give 18 and 21, so they end as 0.
    return version <= 17 || version == 20 ? version : 0;
}

// "%PDF-1.7" as 17, "%PDF-2.0" as 20; 0 when the window holds no header MuPDF can write.
int header_version(const unsigned char* bytes, std::size_t length) {
    static const char marker[] = "%PDF-";
    const std::size_t marker_length = sizeof marker - 1;
    // The three version characters must fit too: with 8 bytes read only offset 0 is tried, and
    // with fewer the loop does not run.
    for (std::size_t at = 0; at + marker_length + 3 <= length; ++at) {
        if (std::memcmp(bytes + at, marker, marker_length) != 0)
            continue;
        return version_named(reinterpret_cast<const char*>(bytes + at + marker_length));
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

void keep_catalog_version(pdf_document* doc) {
    const int version = call([&](fz_context* ctx) noexcept {
        pdf_obj* named = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Version");
        const char* name = pdf_to_name(ctx, named);
        // pdf_to_name gives an empty string when the entry is missing or not a name, so those
        // cases end as 0 here.
        return std::strlen(name) >= 3 ? version_named(name) : 0;
    });
    if (version > doc->version)
        doc->version = version;
}

void raise_version(pdf_document* doc, int version) {
    if (version <= doc->version)
        return;
    doc->version = version;
    // Built outside the guarded body, since a std::string has a destructor; 17 becomes "1.7".
    const std::string name = std::to_string(version / 10) + "." + std::to_string(version % 10);
    call([&](fz_context* ctx) noexcept {
        pdf_dict_put_name(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(Version),
                          name.c_str());
    });
}

}  // namespace velumo::mu
