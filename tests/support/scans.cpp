/*
 * Writes small PDFs as lists of object strings for raw_pdf, where an object's number is its
 * position counted from 1. References are therefore worked out from the list's length before the
 * objects are added, and the order of the push_back calls must follow them.
 */
#include "scans.h"

#include <cstdint>
#include <vector>

#include "crafted_pdfs.h"
#include "pdf_streams.h"

namespace velumo::test {

namespace {

// Bytes that are no fax code, always the same.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    // A fixed seed makes each run produce the same bytes. The multiplication wraps at 32 bits, and
    // the top byte is taken because the low bits of such a generator repeat after short periods.
    std::uint32_t state = 12345;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = char(state >> 24);
    }
    return bytes;
}

}  // namespace

mu::Bytes scans(std::initializer_list<Scan> pages) {
    // The page tree must be object 2, but its children are known only after the loop, so an empty
    // string holds its place.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (Scan scan : pages) {
        // With the catalog and page tree in place the first page is 3, its contents 4 and its
        // image 5. A vector drawing adds no image, so a page after it would be 5.
        const int page = int(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        const std::string contents = std::to_string(page + 1) + " 0 R";
        const std::string image = std::to_string(page + 2) + " 0 R";
        if (scan == Scan::vector_drawing) {
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + contents + " >>");
            objects.push_back(stream_object("0.2 0.6 0.3 rg 50 50 100 100 re f"));
            continue;
        }
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + contents +
                          " /Resources << /XObject << /Im " + image + " >> >> >>");
        objects.push_back(stream_object("q 200 0 0 200 0 0 cm /Im Do Q"));
        // Both images have their data generated here. The single-colour one needs 100 × 100 bytes,
        // one for each 8-bit pixel, to fill its declared size.
        if (scan == Scan::undecodable)
            objects.push_back(
                stream("/Type /XObject /Subtype /Image /Width 1700 /Height 1700 /BitsPerComponent 1"
                       " /ColorSpace /DeviceGray /Filter /CCITTFaxDecode"
                       " /DecodeParms << /K -1 /Columns 1700 /Rows 1700 >>",
                       noise(3000)));
        else
            objects.push_back(
                stream("/Type /XObject /Subtype /Image /Width 100 /Height 100 /BitsPerComponent 8"
                       " /ColorSpace /DeviceGray /Filter /FlateDecode",
                       deflated(std::string(100 * 100, '\x30'))));
    }
    // An empty list of pages gives a valid tree with no kids and a count of 0.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return raw_pdf(objects);
}

mu::Bytes text_layer_pdf() {
    return raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 556 556] /Contents 4 0 R"
        " /Resources << /Font << /F 5 0 R >> >> >>",
        stream_object("BT /F 40 Tf 3 Tr 100 300 Td (KATMAN) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    });
}

}  // namespace velumo::test
