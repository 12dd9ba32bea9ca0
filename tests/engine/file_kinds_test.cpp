/*
 * Checks that the last extension of the final path part decides a file's kind, whatever its case,
 * and that export names gain an extension when they lack it. One table of paths is run in two
 * tests, the second under a Turkish locale, and the answers must be the same.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "engine/base/file_kinds.h"

namespace velumo::engine {
namespace {

struct Case {
    const char* path;
    bool pdf;
    bool image;
};

// A name that is nothing but ".pdf" does not count as a PDF, nor does a dot in a folder name help,
// and the İ in "TARAMA.TİF" is not folded to i.
const Case kCases[] = {
    {"RAPOR.PDF", true, false}, {"rapor.pdf.bak", false, false}, {"/belgeler/Sözleşme.Pdf", true, false},
    {".pdf", false, false},     {"klasör/.pdf", false, false},   {"klasör.pdf/notlar", false, false},
    {"rapor.", false, false},   {"rapor", false, false},         {"FOTO.JPEG", false, true},
    {"foto.jpg", false, true},  {"TARAMA.TIF", false, true},     {"tarama.tiff", false, true},
    {"imza.webp", false, true}, {"logo.GIF", false, true},       {"eski.bmp", false, true},
    {"şekil.PNG", false, true}, {"resim.svg", false, false},     {"TARAMA.TİF", false, false},
};

TEST(FileKinds, FinalExtensionDecidesCaseInsensitively) {
    for (const auto& c : kCases) {
        EXPECT_EQ(is_pdf_path(c.path), c.pdf) << c.path;
        EXPECT_EQ(is_image_path(c.path), c.image) << c.path;
    }
}

// Under a Turkish locale the C library lowers I to I, not i; the folding must not depend on it.
TEST(FileKinds, ATurkishLocaleChangesNothing) {
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8"))
        FAIL() << "the tr_TR.UTF-8 locale is missing (scripts/setup.sh generates it)";
    for (const auto& c : kCases) {
        EXPECT_EQ(is_pdf_path(c.path), c.pdf) << c.path;
        EXPECT_EQ(is_image_path(c.path), c.image) << c.path;
    }
    // The locale belongs to the whole process, so it is put back for tests that run after this
    // one.
    std::setlocale(LC_ALL, "C");
}

TEST(FileKinds, ExportNamesGetTheirExtensionOnlyWhenMissing) {
    const struct {
        const char* name;
        const char* extension;
        const char* result;
    } cases[] = {
        {"kapak", ".png", "kapak.png"},
        {"kapak.PNG", ".png", "kapak.PNG"},
        {"sayfa.png.txt", ".png", "sayfa.png.txt.png"},
        {"belge", ".docx", "belge.docx"},
        {"RAPOR.DocX", ".docx", "RAPOR.DocX"},
        {"klasör.docx/belge", ".docx", "klasör.docx/belge.docx"},
    };
    // A different last extension is kept and added to: "sayfa.png.txt" becomes
    // "sayfa.png.txt.png".
    for (const auto& c : cases)
        EXPECT_EQ(with_extension(c.name, c.extension), c.result) << c.name;
}

}  // namespace
}  // namespace velumo::engine
