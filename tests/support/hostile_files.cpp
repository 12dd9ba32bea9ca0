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
    return std::string(bytes.begin(), bytes.end());
}

// Objects 2-5: the page tree holding page 3, its contents and its font. `page_extra` goes into the
// page dictionary.
std::vector<std::string> one_page(const std::string& catalog, const std::string& count = "1",
                                  const std::string& page_extra = "") {
    return {catalog,
            "<< /Type /Pages /Kids [3 0 R] /Count " + count + " >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
            " /Resources << /Font << /F1 5 0 R >> >>" +
                page_extra + " >>",
            stream_object("BT /F1 24 Tf 72 700 Td (Sayfa 1) Tj ET"),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
}

void put_be32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

void put_chunk(std::string& out, const std::string& type, const std::string& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put_be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

HostileFile lying_page_count(long long claimed) {
    return {"sayfa-sayisi-yalan-" + std::to_string(claimed),
            pdf_of(one_page("<< /Type /Catalog /Pages 2 0 R >>", std::to_string(claimed)))};
}

HostileFile deep_outline(int levels) {
    auto objects = one_page("<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R >>");
    objects.push_back("<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count " + std::to_string(levels) + " >>");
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
    return {"kesik", whole.substr(0, whole.size() * 8 / 10)};
}

HostileFile damaged_object_header() {
    auto page = [](int parent, int number) {
        return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 595 842] /Contents " +
               std::to_string(24 + number) + " 0 R /Resources << /Font << /F1 24 0 R >> >> >>";
    };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R"
                                        " 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R 18 0 R] /Count 20 >>"};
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
    whole.replace(whole.find("\n13 0 obj") + 1, 8, "13 0 \xa9" "bj");
    return {"bozuk-nesne-basligi", whole};
}

HostileFile huge_image(int width, int height) {
    std::string header;
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header, static_cast<std::uint32_t>(height));
    header += std::string{8, 0, 0, 0, 0};  // 8-bit gray, deflate, no filter, no interlace
    // Four rows of white, each after its filter byte (none).
    const std::size_t row = static_cast<std::size_t>(width) + 1;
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
    return {"dev-resim", png, ".png"};
}

std::vector<HostileFile> hostile_files() {
    return {lying_page_count(), deep_outline(7'500), self_referring_appearance(), truncated_file(),
            damaged_object_header()};
}

std::filesystem::path write_hostile(const std::filesystem::path& dir, const HostileFile& file) {
    auto path = dir / (file.name + file.extension);
    std::ofstream(path, std::ios::binary).write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    return path;
}

}  // namespace velumo::test
