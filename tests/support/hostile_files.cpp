/*
 * Builds small malformed files in memory: PDFs from lists of object texts, PNGs from hand-packed
 * chunks. The PDF builders mostly start from a one- or two-page object list, then append or
 * replace entries. References are written as fixed numbers that follow from list positions, so
 * inserting an object in the middle would make later references point at the wrong one. Damage to
 * PDF bytes, a cut or a changed header, comes after the file is assembled. Nothing reaches the
 * disk until write_hostile is called.
 */
#include "hostile_files.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>

#include "crafted_pdfs.h"

namespace velumo::test {

namespace {

// The file as text, so that it can be cut.
std::string pdf_of(const std::vector<std::string>& objects) {
    const mu::Bytes bytes = raw_pdf(objects);
    // Copied by range, so zero bytes in compressed image data do not end the string early.
    return std::string(bytes.begin(), bytes.end());
}

// Objects 2-5: the page tree holding page 3, its contents and its font. `page_extra` goes into the
// page dictionary.
std::vector<std::string> one_page(const std::string& catalog, const std::string& count = "1",
                                  const std::string& page_extra = "") {
    // Only /Count follows the parameter; /Kids lists one page whatever it says. Callers replace
    // entries by index, object k being objects[k - 1], and the first object they append is number
    // 6.
    return {catalog, "<< /Type /Pages /Kids [3 0 R] /Count " + count + " >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
            " /Resources << /Font << /F1 5 0 R >> >>" +
                page_extra + " >>",
            stream_object("BT /F1 24 Tf 72 700 Td (Sayfa 1) Tj ET"),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
}

// As one_page, with an empty page 2 (object 6) after page 1.
std::vector<std::string> two_pages(const std::string& catalog, const std::string& first_page_extra = "") {
    auto objects = one_page(catalog, "2", first_page_extra);
    // Replaces the node made by one_page, whose /Kids lacks object 6. Objects that callers append
    // start at 7.
    objects[1] = "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    return objects;
}

// Most significant byte first, as PNG stores its integers: 40000 is 0x9C40 and becomes the bytes
// 00 00 9C 40.
void put_be32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

// The length counts the data alone, while the checksum covers type and data: for IHDR the length
// is 13 and the checksum runs over 17 bytes.
void put_chunk(std::string& out, const std::string& type, const std::string& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put_be32(out, static_cast<std::uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An IHDR chunk's data: width × height, 8-bit gray, deflate, no filter, no interlace.
std::string gray_png_header(int width, int height) {
    std::string header;
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header, static_cast<std::uint32_t>(height));
    // The braces list single characters, so the zeros are kept, and the header comes to 4 + 4 + 5
    // = 13 bytes.
    header += std::string{8, 0, 0, 0, 0};
    return header;
}

// Packs in the zlib format, which PNG's IDAT and PDF's FlateDecode both expect. The buffer starts
// at the worst-case size; compress writes the real length back into size, and the resize drops the
// unused tail.
std::string deflated(const std::vector<unsigned char>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, bytes.data(), static_cast<uLong>(bytes.size()));
    packed.resize(size);
    return packed;
}

}  // namespace

HostileFile lying_page_count(long long claimed) {
    return {"sayfa-sayisi-yalan-" + std::to_string(claimed),
            pdf_of(one_page("<< /Type /Catalog /Pages 2 0 R >>", std::to_string(claimed)))};
}

HostileFile deep_outline(int levels) {
    auto objects = one_page("<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R >>");
    objects.push_back("<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count " + std::to_string(levels) + " >>");
    // Bookmark k is object 7 + k, and its neighbours in the chain are its parent and its only
    // child. With levels = 2, object 7 has parent 6 and child 8; object 8 has parent 7 and, being
    // the last, no /First, /Last or /Count.
    for (int k = 0; k < levels; ++k) {
        const int self = 7 + k;
        const std::string child = std::to_string(self + 1) + " 0 R";
        objects.push_back("<< /Title (Yer imi " + std::to_string(k + 1) + ") /Parent " +
                          std::to_string(k == 0 ? 6 : self - 1) + " 0 R /Dest [3 0 R /XYZ null null null]" +
                          (k + 1 < levels ? " /First " + child + " /Last " + child + " /Count 1" : "") + " >>");
    }
    return {"derin-yer-imleri", pdf_of(objects)};
}

HostileFile self_referring_appearance() {
    auto objects = one_page("<< /Type /Catalog /Pages 2 0 R >>", "1", " /Annots [6 0 R]");
    // /AP leads to object 7, whose /N should lead to a stream or a dictionary of states but leads
    // back to object 7, so a reader following /N arrives where it started.
    objects.push_back("<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /AP 7 0 R /AS /N >>");
    objects.push_back("<< /N 7 0 R /D 7 0 R /R << /N 7 0 R >> >>");
    return {"kendini-gosteren-gorunum", pdf_of(objects)};
}

HostileFile truncated_file() {
    auto objects = one_page("<< /Type /Catalog /Pages 2 0 R >>", "3");
    objects[1] = "<< /Type /Pages /Kids [3 0 R 6 0 R 7 0 R] /Count 3 >>";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    std::string whole = pdf_of(objects);
    // Multiplied before dividing, so the integer division loses less than one byte: 1,234 bytes
    // are cut to 987.
    return {"kesik", whole.substr(0, whole.size() * 8 / 10)};
}

HostileFile damaged_object_header() {
    // The contents of page n are object 24 + n, right after the font, which is object 24: page 1
    // uses object 25 and page 20 object 44.
    auto page = [](int parent, int number) {
        return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 595 842] /Contents " +
               std::to_string(24 + number) + " 0 R /Resources << /Font << /F1 24 0 R >> >> >>";
    };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R"
                                        " 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R 18 0 R] /Count 20 >>"};
    // The order of these loops fixes the object numbers that /Kids names: pages 1-10 are objects
    // 3-12, the inner node is 13, pages 16-20 are 14-18 and pages 11-15 are 19-23. Reading order
    // comes from /Kids, where node 13 stands between pages 10 and 16.
    for (int number = 1; number <= 10; ++number)
        objects.push_back(page(2, number));
    objects.push_back("<< /Type /Pages /Parent 2 0 R /Kids [19 0 R 20 0 R 21 0 R 22 0 R 23 0 R] /Count 5 >>");
    for (int number = 16; number <= 20; ++number)
        objects.push_back(page(2, number));
    for (int number = 11; number <= 15; ++number)
        objects.push_back(page(13, number));
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int number = 1; number <= 20; ++number)
        objects.push_back(stream_object("BT /F1 24 Tf 72 700 Td (Sayfa " + std::to_string(number) + ") Tj ET"));
    std::string whole = pdf_of(objects);
    // Eight bytes replace eight, so nothing after them moves. The leading line break keeps the
    // search from matching the end of a longer number such as 113, and the + 1 leaves that break
    // in place. The literal is split because b is a hex digit and would otherwise join the \xa9
    // escape.
    whole.replace(whole.find("\n13 0 obj") + 1, 8,
                  "13 0 \xa9"
                  "bj");
    return {"bozuk-nesne-basligi", whole};
}

HostileFile bookmark_loop() {
    auto objects = two_pages("<< /Type /Catalog /Pages 2 0 R /Outlines 7 0 R >>");
    objects.push_back("<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>");
    // Object 8 names itself as child and as successor, so a walk that goes down or sideways
    // without remembering visited objects never ends.
    objects.push_back(
        "<< /Title (Dongu) /Parent 7 0 R /Dest [6 0 R /Fit] /First 8 0 R /Last 8 0 R /Next 8 0 R"
        " /Count 1 >>");
    return {"yer-imi-dongusu", pdf_of(objects)};
}

HostileFile field_parent_loop() {
    auto objects = two_pages("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] >> >>", " /Annots [7 0 R]");
    // Field and widget are one object here, so both /Fields and the page's /Annots lead to it, and
    // a climb through /Parent never reaches a root.
    objects.push_back(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (alan) /V (deger) /Rect [72 600 300 630] /P 3 0 R"
        " /Parent 7 0 R >>");
    return {"alan-ebeveyn-dongusu", pdf_of(objects)};
}

HostileFile huge_image(int width, int height) {
    const std::string header = gray_png_header(width, height);
    // Four rows of white, each after its filter byte (none).
    const std::size_t row = static_cast<std::size_t>(width) + 1;
    // For the default width a row is 40,001 bytes, so the buffer holds 160,004, with filter bytes
    // at 0, 40,001, 80,002 and 120,003.
    std::vector<unsigned char> rows(4 * row, 0xff);
    for (std::size_t at = 0; at < rows.size(); at += row)
        rows[at] = 0;
    const std::string packed = deflated(rows);

    std::string png = "\x89PNG\r\n\x1a\n";
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", "");
    return {"dev-resim", png, ".png"};
}

HostileFile huge_image_page() {
    // PDF image rows carry no filter byte unless a predictor is declared, so four rows are exactly
    // 80,000 bytes.
    const std::vector<unsigned char> rows(4 * 20'000, 0x80);
    const std::string packed = deflated(rows);
    auto objects = one_page("<< /Type /Catalog /Pages 2 0 R >>");
    objects[2] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
        " /Resources << /XObject << /Im0 5 0 R >> >> >>";
    objects[3] = stream_object("q 595 0 0 842 0 0 cm /Im0 Do Q");
    // The image takes the font's place as object 5, which is why the page's resources and contents
    // were replaced as well.
    objects[4] =
        "<< /Type /XObject /Subtype /Image /Width 20000 /Height 20000 /BitsPerComponent 8"
        " /ColorSpace /DeviceGray /Filter /FlateDecode /Length " +
        std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream";
    return {"dev-resimli-sayfa", pdf_of(objects)};
}

HostileFile damaged_png() {
    const std::string header = gray_png_header(4, 4);
    const std::vector<unsigned char> rows(4 * 5, 0x80);
    const std::string packed = deflated(rows);

    std::string png = "\x89PNG\r\n\x1a\n";
    put_chunk(png, "IHDR", header);
    // Must happen before the next chunk is appended, while the checksum is still at the end of the
    // string.
    png.back() = static_cast<char>(png.back() ^ 0xff);  // the checksum's last byte
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", "");
    return {"bozuk-resim", png, ".png"};
}

std::vector<HostileFile> hostile_files() {
    return {lying_page_count(), deep_outline(7'500), self_referring_appearance(), truncated_file(),
            damaged_object_header()};
}

std::filesystem::path write_hostile(const std::filesystem::path& dir, const HostileFile& file) {
    auto path = dir / (file.name + file.extension);
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the path is returned. The folder must already exist.
    std::ofstream(path, std::ios::binary).write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    return path;
}

}  // namespace velumo::test
