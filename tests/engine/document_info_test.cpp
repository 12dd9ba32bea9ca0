/*
 * Checks the facts reported about a PDF: page sizes and rotations on pages built by the test, then
 * the metadata list and the encryption description on stored fixture files.
 */
#include <gtest/gtest.h>

#include "engine/document/document_info.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

TEST(DocumentInfo, PagesReportTheirDisplayedSizeAndRotation) {
    mu::Document doc =
        test::make_document({{595, 842, "", 0}, {595, 842, "", 90}, {300, 200, "", -90}, {100, 100, "", 45}});
    auto pages = page_geometry(doc);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_DOUBLE_EQ(pages[0].width, 595);
    EXPECT_DOUBLE_EQ(pages[0].height, 842);
    EXPECT_EQ(pages[0].rotation, 0);
    // A quarter turn swaps the sides, so 595 x 842 at 90 degrees reads 842 x 595.
    EXPECT_DOUBLE_EQ(pages[1].width, 842);
    EXPECT_DOUBLE_EQ(pages[1].height, 595);
    EXPECT_EQ(pages[1].rotation, 90);
    // A negative angle comes back as its positive equivalent: -90 + 360 = 270.
    EXPECT_EQ(pages[2].rotation, 270);
    EXPECT_DOUBLE_EQ(pages[2].width, 200);
    EXPECT_EQ(pages[3].rotation, 90);  // snapped to the quarter turn MuPDF displays
}

TEST(DocumentInfo, MetadataOfARealDocument) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr/lo-rapor.pdf").string());
    auto metadata = metadata_dict(doc);
    // Entries are read by position below, so their order matters too; a wrong count stops the test
    // before any indexing.
    ASSERT_EQ(metadata.size(), 9u);
    EXPECT_EQ(metadata[0].first, "format");
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(metadata[0].second.rfind("PDF ", 0), 0u);
    EXPECT_EQ(metadata[5].first, "creator");
    EXPECT_NE(metadata[5].second.find("Writer"), std::string::npos);
    EXPECT_EQ(encryption_method(doc), "None");
}

TEST(DocumentInfo, EncryptionIsDescribed) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr/enc-aes256-kullanici-sahip.pdf").string());
    ASSERT_TRUE(doc.needs_password());
    ASSERT_TRUE(doc.authenticate("kullanici"));
    EXPECT_NE(encryption_method(doc).find("AES"), std::string::npos);
}

}  // namespace
}  // namespace velumo::engine
