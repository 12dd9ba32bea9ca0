/*
 * Checks that an XMP packet is brought into step with a PDF's information values, first on packets
 * written out as strings and then through update_metadata on documents opened from disk. Packets
 * are read back with an XML reader, so most checks compare what a packet says rather than how it
 * is laid out. INFO and NOW are the input of the string cases and expect_in_step() holds the
 * values they must give, so a change to one needs a change to the other.
 */
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "engine/document/document_metadata.h"
#include "engine/document/xmp_metadata.h"
#include "mupdf/guard.h"
#include "support/pdf_objects.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

// Properties are looked up by namespace address and not by prefix, because a packet may bind any
// prefix: the first case below writes the XMP schema as xap.
const char* const DC = "http://purl.org/dc/elements/1.1/";
const char* const PDF = "http://ns.adobe.com/pdf/1.3/";
const char* const XMP = "http://ns.adobe.com/xap/1.0/";
const char* const PDFA = "http://www.aiim.org/pdfa/ns/id/";

// What a packet says for a property: the text of its element (of its first list item), or its
// attribute on a description; "(none)" without it, "(twice)" when it is there more than once.
std::string property(const std::string& packet, const char* ns, const char* name) {
    QXmlStreamReader reader(QByteArray::fromStdString(packet));
    std::vector<std::string> found;
    while (!reader.atEnd()) {
        // atEnd() also turns true after a parse error, so a broken packet ends the loop and is
        // reported by the check below it.
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Both ways of writing a property feed the same list, so one left as an attribute and
        // added again as an element reads as "(twice)".
        if (reader.attributes().hasAttribute(ns, name))
            found.push_back(reader.attributes().value(ns, name).toString().toStdString());
        // The text of all child elements is joined: a creator list still holding Eski and Yazar
        // would read "EskiYazar" and not match a single name. Trimming drops the line breaks
        // around nested lists.
        if (reader.namespaceUri() == QLatin1String(ns) && reader.name() == QLatin1String(name))
            found.push_back(reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString());
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << packet;
    return found.empty() ? "(none)" : found.size() > 1 ? "(twice)" : found.front();
}

// The ampersand in the subject must be escaped in the packet and come back as it was, and the
// Turkish letters and the dash must survive as UTF-8.
const InfoValues INFO = {
    {"Title", "Çalışma Raporu — İğdır"},    {"Author", "Ayşe Yılmaz"}, {"Subject", "Şube & çalışma"},
    {"Keywords", "rapor, İğdır"},           {"Creator", "Velumo Pro"}, {"Producer", "Velumo Pro"},
    {"ModDate", "D:20250301100000+03'00'"},
};
// Differs from ModDate in INFO, so ModifyDate and MetadataDate cannot be swapped unnoticed.
const std::string NOW = "2025-03-02T09:00:00+03:00";

// Holds for a packet updated with INFO and NOW, whatever it contained before; the label tells
// which case failed.
void expect_in_step(const std::string& packet, const std::string& label) {
    EXPECT_EQ(property(packet, DC, "title"), "Çalışma Raporu — İğdır") << label;
    EXPECT_EQ(property(packet, DC, "creator"), "Ayşe Yılmaz") << label;
    EXPECT_EQ(property(packet, DC, "description"), "Şube & çalışma") << label;
    EXPECT_EQ(property(packet, PDF, "Keywords"), "rapor, İğdır") << label;
    EXPECT_EQ(property(packet, PDF, "Producer"), "Velumo Pro") << label;
    EXPECT_EQ(property(packet, XMP, "CreatorTool"), "Velumo Pro") << label;
    // The PDF date D:20250301100000+03'00' has to arrive in the ISO form, with its offset kept and
    // the time not moved to UTC.
    EXPECT_EQ(property(packet, XMP, "ModifyDate"), "2025-03-01T10:00:00+03:00") << label;
    EXPECT_EQ(property(packet, XMP, "MetadataDate"), NOW) << label;
}

// Filler between the end of the XML and the closing xpacket instruction; the first case must keep
// all 200 spaces.
const std::string PADDING(200, ' ');

// Neither packet holds all the properties that are checked: the first lacks description, Keywords,
// Producer, CreatorTool and MetadataDate, so the update must add entries as well as replace them.
TEST(UpdatedXmp, TheMatchingEntriesFollowTheInformationAndTheRestStays) {
    struct Case {
        const char* label;
        std::string packet;
    };
    const Case cases[] = {
        {"elements, the XMP schema under another prefix, PDF/A",
         "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Eski başlık</rdf:li></rdf:Alt></dc:title>"
         "<dc:creator><rdf:Seq><rdf:li>Eski</rdf:li><rdf:li>Yazar</rdf:li></rdf:Seq></dc:creator>"
         "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">Haklar</rdf:li></rdf:Alt></dc:rights></rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:xap=\"http://ns.adobe.com/xap/1.0/\">"
         "<xap:ModifyDate>2020-01-01T00:00:00Z</xap:ModifyDate><xap:CreateDate>2020-01-01T00:00:00Z</xap:CreateDate>"
         "</rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"><pdfaid:part>2</pdfaid:part>"
         "</rdf:Description></rdf:RDF></x:xmpmeta>\n" +
             PADDING + "\n<?xpacket end=\"w\"?>"},
        {"attributes, as some producers write them",
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
         "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
         " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdf:Producer=\"Eski\" xmp:ModifyDate=\"2020-01-01\""
         " pdfaid:part=\"2\" xmp:CreateDate=\"2020-01-01T00:00:00Z\"/></rdf:RDF></x:xmpmeta>"},
    };
    for (const Case& c : cases) {
        const std::string updated = updated_xmp(c.packet, INFO, NOW);
        expect_in_step(updated, c.label);
        // The PDF/A part and the creation date have no counterpart in INFO, so they must come
        // through unchanged, as an element or as an attribute.
        EXPECT_EQ(property(updated, PDFA, "part"), "2") << c.label;
        EXPECT_EQ(property(updated, XMP, "CreateDate"), "2020-01-01T00:00:00Z") << c.label;
    }
    const std::string first = updated_xmp(cases[0].packet, INFO, NOW);
    EXPECT_EQ(property(first, DC, "rights"), "Haklar");
    // rfind with position 0 matches only at the very start, so nothing may come before the opening
    // instruction with its byte order mark.
    EXPECT_EQ(first.rfind("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>", 0), 0u);
    EXPECT_NE(first.find(PADDING + "\n<?xpacket end=\"w\"?>"), std::string::npos);
}

TEST(UpdatedXmp, EmptiedEntriesGoAndAnUnknownDateStays) {
    // The values tell an empty entry from an absent one: Author is there but empty, while ModDate
    // is not given.
    const std::string packet = updated_xmp(
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
        "<dc:creator><rdf:Seq><rdf:li>Eski</rdf:li></rdf:Seq></dc:creator><dc:title>Eski</dc:title><dc:title>Çift</"
        "dc:title>"
        "<xmp:ModifyDate>2020-01-01T00:00:00Z</xmp:ModifyDate></rdf:Description></rdf:RDF></x:xmpmeta>",
        {{"Title", "Yeni"}, {"Author", ""}}, NOW);
    // An empty author removes the whole property instead of leaving an empty list.
    EXPECT_EQ(property(packet, DC, "creator"), "(none)");
    EXPECT_EQ(property(packet, DC, "title"), "Yeni");  // a second title goes
    // Without a ModDate there is nothing to put here, so the old date stays, while MetadataDate is
    // still stamped.
    EXPECT_EQ(property(packet, XMP, "ModifyDate"), "2020-01-01T00:00:00Z");
    EXPECT_EQ(property(packet, XMP, "MetadataDate"), NOW);
    // A packet that is not XML is not touched.
    EXPECT_EQ(updated_xmp("<x:xmpmeta><rdf:RDF>", INFO, NOW), "<x:xmpmeta><rdf:RDF>");
}

// Gives the bytes of the catalog's metadata stream, or "(none)" when the document has no such
// entry.
std::string xmp_of(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    pdf_obj* stream =
        mu::call([&](fz_context* ctx) noexcept { return pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/Metadata"); });
    if (!stream)
        return "(none)";
    auto buffer =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_stream(ctx, stream); }));
    // data will point into the buffer's own storage, so the bytes are copied into the string while
    // the holder is still alive.
    unsigned char* data = nullptr;
    const std::size_t size =
        mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
    return std::string(reinterpret_cast<const char*>(data), size);
}

TEST(UpdateMetadata, TheXmpPacketChangesWithTheInformation) {
    auto doc = mu::Document::open_file((test::shared_dir() / "corpus/pdf20/pdf20-simple.pdf").string());
    // The two fields passed as nullopt are left alone, which is why the description and keywords
    // below are expected to be the file's own.
    update_metadata(doc, {"Çalışma Raporu — İğdır", "Ayşe Yılmaz", std::nullopt, std::nullopt});
    const std::string packet = xmp_of(test::reopened(doc));
    EXPECT_EQ(property(packet, DC, "title"), "Çalışma Raporu — İğdır");
    EXPECT_EQ(property(packet, DC, "creator"), "Ayşe Yılmaz");
    EXPECT_EQ(property(packet, DC, "description"), "Demonstration of a simple PDF 2.0 file.");
    EXPECT_EQ(property(packet, PDF, "Keywords"), "PDF 2.0 sample example");
    // No time is passed to update_metadata, so the new stamp cannot be known here; it only has to
    // differ from this one.
    EXPECT_NE(property(packet, XMP, "MetadataDate"), "2017-07-11T07:55:11Z");

    auto plain = mu::Document::open_file((test::shared_dir() / "fixtures-tr/lo-rapor.pdf").string());
    // The rest proves something only for a file without a packet, hence the assertion; changing
    // the title must not create one.
    ASSERT_EQ(xmp_of(plain), "(none)");
    update_metadata(plain, {"Başlık", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(xmp_of(plain), "(none)");
}

}  // namespace
}  // namespace velumo::engine
