// What "PDF küçült" does besides re-encoding images: finding where the pages show each image,
// dropping what no reader shows, packing streams.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/compress/compress.h"
#include "engine/compress/shown_resolution.h"
#include "engine/compress/stream_packing.h"
#include "engine/compress/xmp_packets.h"
#include "engine/document/page_render.h"
#include "mupdf/guard.h"
#include "support/crafted_pdfs.h"
#include "support/pdf_objects.h"
#include "support/pdf_streams.h"

namespace velumo::engine {
namespace {

using test::deflated;
using test::raw_pdf;
using test::stream;
using test::stream_object;

std::string grey_image(int w, int h, const std::string& extra = "") {
    return stream("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                      " /ColorSpace /DeviceGray /BitsPerComponent 8" + extra,
                  std::string(std::size_t(w) * std::size_t(h), '\x80'));
}

pdf_obj* object(const mu::Document& doc, int num) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* ref = pdf_new_indirect(ctx, d, num, 0);
        pdf_obj* resolved = pdf_resolve_indirect(ctx, ref);
        pdf_drop_obj(ctx, ref);
        return resolved;
    });
}

bool has_key(const mu::Document& doc, int num, const char* key) {
    pdf_obj* o = object(doc, num);
    return mu::call([&](fz_context* ctx) noexcept { return pdf_dict_gets(ctx, o, key) != nullptr; });
}

std::string filter_of(const mu::Document& doc, int num) {
    pdf_obj* o = object(doc, num);
    const char* name = mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_name(ctx, o, PDF_NAME(Filter)); });
    return name ? name : "";
}

std::string decoded(const mu::Document& doc, int num) {
    pdf_document* d = doc.pdf();
    auto ref =
        mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_indirect(ctx, d, num, 0); }));
    return test::stream_text(ref.get());
}

std::size_t stored(const mu::Document& doc, int num) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept {
        fz_buffer* raw = pdf_load_raw_stream_number(ctx, d, num);
        const std::size_t size = fz_buffer_storage(ctx, raw, nullptr);
        fz_drop_buffer(ctx, raw);
        return size;
    });
}

// Image 5 (400 x 200) drawn 100 x 50 pt on page 1 (288 ppi) and, through a form XObject that
// doubles it, 200 x 100 pt on page 2 (144 ppi); image 6 (300 x 150) turned a quarter and drawn
// 60 pt across its width and 120 pt across its height (90 ppi along its height). Image 7 is named
// but never drawn, image 8 drawn with no size, image 9 only inside a soft mask.
TEST(ShownResolution, TheLargestDrawOfEachImageCountsWhereverItIs) {
    const mu::Document doc = mu::Document::open_bytes(raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 10 0 R"
        " /Resources << /XObject << /A 5 0 R /U 7 0 R /Z 8 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 11 0 R"
        " /Resources << /XObject << /F 12 0 R /B 6 0 R >> /ExtGState << /M 13 0 R >> >> >>",
        grey_image(400, 200),
        grey_image(300, 150),
        grey_image(50, 50),
        grey_image(50, 50),
        grey_image(64, 64),
        stream_object("q 100 0 0 50 10 10 cm /A Do Q q 0 0 0 0 0 0 cm /Z Do Q"),
        stream_object("q /F Do Q q 0 60 -120 0 250 100 cm /B Do Q q /M gs 0 0 1 rg 0 0 300 300 re f Q"),
        stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Matrix [2 0 0 2 0 0]"
               " /Resources << /XObject << /A 5 0 R >> >>",
               "q 100 0 0 50 0 0 cm /A Do Q"),
        "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 14 0 R >> >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Group << /S /Transparency /CS /DeviceGray >>"
               " /Resources << /XObject << /C 9 0 R >> >>",
               "q 300 0 0 300 0 0 cm /C Do Q"),
    }));
    const std::unordered_map<int, double> shown = shown_resolutions(doc);
    EXPECT_EQ(shown.size(), 2u);
    ASSERT_TRUE(shown.count(5) && shown.count(6));
    EXPECT_NEAR(shown.at(5), 144, 0.01);
    EXPECT_NEAR(shown.at(6), 90, 0.01);
}

const char* const kPacket = R"(<?xpacket begin="﻿" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xap="http://ns.adobe.com/xap/1.0/"
    xmlns:xmpMM="http://ns.adobe.com/xap/1.0/mm/" xmlns:stEvt="http://ns.adobe.com/xap/1.0/sType/ResourceEvent#">
   <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Başlık &amp; alt</rdf:li></rdf:Alt></dc:title>
   <xap:CreatorTool>Çizici 5</xap:CreatorTool>
   <xap:Thumbnails><rdf:Alt><rdf:li rdf:parseType="Resource"><xmpGImg:image xmlns:xmpGImg="http://ns.adobe.com/xap/1.0/g/img/">/9j/4AAQ</xmpGImg:image></rdf:li></rdf:Alt></xap:Thumbnails>
   <xmpMM:DocumentID>uuid:1</xmpMM:DocumentID>
   <xmpMM:History><rdf:Seq><rdf:li stEvt:action="saved"/></rdf:Seq></xmpMM:History>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>)";

TEST(XmpPackets, LoseOnlyWhatTheirProgramsAloneUse) {
    // The two properties go, tag to tag; every other character stays.
    std::string trimmed = kPacket;
    for (const std::string& element : {std::string("<xap:Thumbnails>"), std::string("<xmpMM:History>")}) {
        const std::size_t start = trimmed.find(element);
        const std::string end = "</" + element.substr(1);
        trimmed.erase(start, trimmed.find(end) + end.size() - start);
    }
    EXPECT_EQ(trimmed_xmp(kPacket), trimmed);
    EXPECT_EQ(trimmed_xmp(trimmed), std::nullopt) << "nothing left to drop";
    // Not well-formed, or not UTF-8: left alone.
    const std::string packet = kPacket;
    EXPECT_EQ(trimmed_xmp(packet.substr(0, packet.size() - 40)), std::nullopt);
    EXPECT_EQ(trimmed_xmp(std::string(kPacket).replace(packet.find("Ba"), 2, "B\xff")), std::nullopt);

    EXPECT_FALSE(claims_pdfa(kPacket));
    EXPECT_TRUE(claims_pdfa(R"(<rdf:Description xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/" pdfaid:part="2"/>)"));
}

// One page whose content is a form XObject; the page and the form carry Illustrator's private
// data (object 8, 150 KB that deflate cannot shrink), the page an embedded thumbnail (object 9).
std::vector<std::string> illustrated_page(const std::string& packet) {
    std::mt19937 random(3);
    std::string noise(150'000, ' ');
    for (char& c : noise)
        c = char(random() % 256);
    return {
        "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /XObject << /Fm 5 0 R >> >>"
        " /PieceInfo << /Illustrator << /Private 8 0 R >> >> /LastModified (D:20240101) /Thumb 9 0 R >>",
        stream_object("q 1 0 0 1 0 0 cm /Fm Do Q\n% the same line again and again\n% the same line again and again\n"),
        stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /PieceInfo << /Illustrator << /Private 8 0 R >> >>",
               "0.8 0.2 0.1 rg 20 20 160 160 re f"),
        stream("/Type /Metadata /Subtype /XML", packet),
        "<< >>",
        stream("", noise),
        grey_image(100, 100),
    };
}

TEST(ShrinkDocument, DropsWhatNoReaderShowsAndKeepsThePage) {
    for (bool pdfa : {false, true}) {
        std::string packet = kPacket;
        if (pdfa)
            packet.replace(packet.find(" xmlns:dc="), 0,
                           R"( xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/" pdfaid:part="2")");
        mu::Document doc = mu::Document::open_bytes(raw_pdf(illustrated_page(packet)));
        const PagePixels before = render_page(doc, 0, 1.0);
        mu::WriteOptions saving;
        saving.garbage = 4;
        saving.compress = true;
        saving.object_streams = true;
        const std::size_t size_before =
            mu::Document::open_bytes(raw_pdf(illustrated_page(packet))).write(saving).size();

        shrink_document(doc);
        EXPECT_FALSE(has_key(doc, 3, "PieceInfo"));
        EXPECT_FALSE(has_key(doc, 3, "Thumb"));
        EXPECT_FALSE(has_key(doc, 5, "PieceInfo"));
        const std::string metadata = decoded(doc, 6);
        EXPECT_NE(metadata.find("Başlık &amp; alt"), std::string::npos);
        EXPECT_EQ(metadata.find("Thumbnails"), std::string::npos);
        EXPECT_EQ(filter_of(doc, 6), pdfa ? "" : "FlateDecode") << "PDF/A forbids a filter on metadata";
        EXPECT_EQ(filter_of(doc, 4), "FlateDecode");
        EXPECT_EQ(decoded(doc, 4),
                  "q 1 0 0 1 0 0 cm /Fm Do Q\n% the same line again and again\n% the same line again and again\n");
        EXPECT_EQ(render_page(doc, 0, 1.0).samples, before.samples);

        const std::size_t size_after = doc.write(saving).size();
        EXPECT_GT(size_before, 150'000u);
        EXPECT_LT(size_after, 3'000u) << pdfa;
    }
}

// A content stream stored as deflate without compression, an image deflated after a PNG predictor
// (object 6), and a deflate stream cut short (object 7, damaged: left as it is written).
TEST(PackStreams, DeflatesAtTheBestLevelWithoutChangingWhatStreamsDecodeTo) {
    std::string rows;
    for (int y = 0; y < 64; ++y) {
        rows += char(2);  // PNG "up": every row repeats the one above
        rows += std::string(64, y == 0 ? '\x40' : '\0');
    }
    const std::string content = std::string(2000, ' ') + "0 0 1 rg 0 0 10 10 re f";
    const std::string truncated = deflated(std::string(5000, 'x'), 0).substr(0, 3000);
    mu::Document doc = mu::Document::open_bytes(raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 64 64] /Contents 4 0 R"
        " /Resources << /XObject << /Im 6 0 R /Bad 7 0 R >> >> >>",
        stream("/Filter /FlateDecode", deflated(content, 0)),
        "<< >>",
        stream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8"
               " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 64 >>",
               deflated(rows, 0)),
        stream("/Type /XObject /Subtype /Image /Width 50 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 8"
               " /Filter /FlateDecode",
               truncated),
    }));
    const std::string image = decoded(doc, 6);
    const std::size_t damaged = stored(doc, 7);
    pack_streams(doc.pdf());
    EXPECT_EQ(decoded(doc, 4), content);
    EXPECT_LT(stored(doc, 4), 100u);
    EXPECT_EQ(decoded(doc, 6), image);
    EXPECT_TRUE(has_key(doc, 6, "DecodeParms"));
    EXPECT_LT(stored(doc, 6), 100u);
    EXPECT_EQ(stored(doc, 7), damaged);
}

}  // namespace
}  // namespace velumo::engine
