#include <gtest/gtest.h>

#include <map>

#include "engine/document/document_info.h"
#include "engine/document/document_metadata.h"
#include "mupdf/guard.h"
#include "support/crafted_pdfs.h"
#include "support/pdf_objects.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

std::map<std::string, std::string> record_of(const mu::Document& doc) {
    const auto record = metadata_dict(doc);
    return {record.begin(), record.end()};
}

// The raw bytes of an information entry, as stored; "(none)" when the entry is missing.
std::string stored(const mu::Document& doc, const char* key) {
    pdf_document* d = doc.pdf();
    pdf_obj* value = mu::call([&](fz_context* ctx) noexcept {
        return pdf_dict_gets(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, d), PDF_NAME(Info)), key);
    });
    if (!value)
        return "(none)";
    const char* bytes = mu::call([&](fz_context* ctx) noexcept { return pdf_to_str_buf(ctx, value); });
    const std::size_t length = mu::call([&](fz_context* ctx) noexcept { return pdf_to_str_len(ctx, value); });
    return std::string(bytes, length);
}

TEST(UpdateMetadata, WritesTextStringsAndRemovesEmptiedEntries) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr/lo-rapor.pdf").string());
    const auto before = record_of(doc);
    const std::string creation = stored(doc, "CreationDate");
    ASSERT_NE(creation, "(none)");
    update_metadata(doc, {"Çalışma Raporu — İzmir", "", std::nullopt, "rapor, kütüphane"});

    auto after = record_of(doc);
    EXPECT_EQ(after["title"], "Çalışma Raporu — İzmir");
    EXPECT_EQ(after["author"], "");
    EXPECT_EQ(after["keywords"], "rapor, kütüphane");
    for (const char* kept : {"format", "subject", "creator", "producer", "creationDate", "modDate"})
        EXPECT_EQ(after[kept], before.at(kept)) << kept;
    EXPECT_EQ(stored(doc, "Author"), "(none)");
    EXPECT_EQ(stored(doc, "CreationDate"), creation);
    EXPECT_EQ(stored(doc, "Title").substr(0, 2), "\xFE\xFF");  // UTF-16BE with its byte-order mark
    EXPECT_EQ(record_of(test::reopened(doc))["title"], "Çalışma Raporu — İzmir");
}

// A document made here, and one read from a file whose trailer names no information: the change
// to the second is appended to its bytes as an update, whose trailer must name the new dictionary.
TEST(UpdateMetadata, MakesTheInformationDictionaryWhenMissing) {
    mu::Document made = test::blank_document(1);
    pdf_document* d = made.pdf();
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_del(ctx, pdf_trailer(ctx, d), PDF_NAME(Info)); });
    mu::Document read = mu::Document::open_bytes(
        test::raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>"}));
    for (mu::Document* doc : {&made, &read}) {
        update_metadata(*doc, {"Plain title", std::nullopt, "Konu", std::nullopt});
        EXPECT_EQ(stored(*doc, "Title"), "Plain title");  // ASCII stays a plain string
        const auto expect_written = [](const mu::Document& again) {
            const auto record = record_of(again);
            EXPECT_EQ(record.at("title"), "Plain title");
            EXPECT_EQ(record.at("subject"), "Konu");
        };
        expect_written(test::reopened(*doc));
        expect_written(mu::Document::open_snapshot(doc->snapshot()));
    }
}

}  // namespace
}  // namespace velumo::engine
