/*
 * Builds misleading inputs in two ways. A caller's edit is applied to the objects of a sound
 * document and the result is serialised, with the page tree lookups there to find the nodes to
 * alter. A PNG is put together chunk by chunk around the width and height it is given, with
 * computed lengths and checksums, so a reader gets past those to the claimed size.
 */
#include "crafted_inputs.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "mupdf/guard.h"

namespace velumo::test {

mu::Bytes edited_copy(mu::Document doc, const std::function<void(pdf_document*)>& edit) {
    edit(doc.pdf());
    mu::WriteOptions plain;
    plain.keep_id = true;
    return doc.write(plain);
}

// The pointer is borrowed from the document: don't drop it, nor use it once the document is gone.
pdf_obj* page_tree_root(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages"); });
}

int page_object_number(pdf_document* doc, int index) {
    return mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_lookup_page_obj(ctx, doc, index)); });
}

namespace {

void put_be32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

// The length counts the data alone, while the CRC covers type and data: IEND has length 0 but a
// CRC over its four letters.
void put_chunk(std::string& out, const std::string& type, const std::string& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put_be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string png_claiming(int width, int height) {
    std::string header;
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header, static_cast<std::uint32_t>(height));
    header += std::string{8, 0, 0, 0, 0};  // 8-bit gray, deflate, no filter, no interlace
    // Four rows of white, each after its filter byte (none).
    const std::size_t row = static_cast<std::size_t>(width) + 1;
    // Height plays no part here: width 100 gives 404 bytes, with filter bytes at 0, 101, 202 and
    // 303.
    std::vector<unsigned char> rows(4 * row, 0xff);
    for (std::size_t at = 0; at < rows.size(); at += row)
        rows[at] = 0;
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(size);

    std::string png = "\x89PNG\r\n\x1a\n";
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", "");
    return png;
}

}  // namespace velumo::test
