// Text recognition with the engine program installed on the machine (Debian's tesseract with its
// Turkish and English data), and with small stand-in engines for the ways a run can fail.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/document_info.h"
#include "engine/document/outline.h"
#include "engine/document/outline_edit.h"
#include "engine/document/page_render.h"
#include "engine/forms/forms.h"
#include "engine/ocr/ocr.h"
#include "engine/ocr/ocr_setup.h"
#include "engine/pages/insert_pages.h"
#include "engine/text/plain_text.h"
#include "support/failure_of.h"
#include "support/pdf_objects.h"
#include "support/test_paths.h"

namespace velumo::engine {
namespace {

namespace fs = std::filesystem;
using test::failure_of;

const char* const kNoEngine = "OCR motoru bulunamadı. Türkçe dil paketi de gerekli.";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How far apart two pages look: the mean difference of their samples, rendered at 72 dpi (255 for
// pages of different sizes). A page drawn from a 200 dpi picture instead of from outlines stays
// near 1; the same page moved by 2 points comes to about 5.
double mean_difference(const mu::Document& a, int page_a, const mu::Document& b, int page_b) {
    const PagePixels x = render_page(a, page_a, 1);
    const PagePixels y = render_page(b, page_b, 1);
    if (x.width != y.width || x.height != y.height)
        return 255;
    double sum = 0;
    for (std::size_t i = 0; i < x.samples.size(); ++i)
        sum += std::abs(int(x.samples[i]) - int(y.samples[i]));
    return sum / double(x.samples.size());
}

// The grey samples of the picture a recognised page shows, and their width.
std::pair<std::vector<unsigned char>, int> scan_samples(const mu::Document& doc, int index) {
    pdf_document* d = doc.pdf();
    auto image = mu::ImageHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return pdf_load_image(ctx, d, pdf_dict_getp(ctx, pdf_lookup_page_obj(ctx, d, index), "Resources/XObject/Scan"));
    }));
    auto pixmap = mu::PixmapHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_get_pixmap_from_image(ctx, image.get(), nullptr, nullptr, nullptr, nullptr);
    }));
    fz_pixmap* p = pixmap.get();
    EXPECT_EQ(mu::call([&](fz_context* ctx) noexcept { return fz_pixmap_components(ctx, p); }), 1) << "grey";
    const int width = mu::call([&](fz_context* ctx) noexcept { return fz_pixmap_width(ctx, p); });
    const int height = mu::call([&](fz_context* ctx) noexcept { return fz_pixmap_height(ctx, p); });
    const unsigned char* samples = mu::call([&](fz_context* ctx) noexcept { return fz_pixmap_samples(ctx, p); });
    return {std::vector<unsigned char>(samples, samples + std::size_t(width) * height), width};
}

// Each test gets its own resource root (so no OCR home unless the test makes one) and its own
// temporary folder; the variables the tests and prepare_ocr change are put back afterwards.
class Ocr : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"PATH", "VELUMO_ROOT", "TESSDATA_PREFIX", "TMPDIR"})
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        root_ = test::scratch_dir() / "root";
        temp_ = test::scratch_dir() / "tmp";
        fs::create_directories(root_);
        fs::create_directories(temp_);
        qputenv("VELUMO_ROOT", QByteArray::fromStdString(root_.string()));
        qputenv("TMPDIR", QByteArray::fromStdString(temp_.string()));
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

    fs::path home() const { return root_ / "assets" / "ocr"; }

    // A program's own engine: a shell script, without execute permission, and language files.
    void install_own_engine(const std::string& script, const std::vector<std::string>& languages) {
        fs::create_directories(home() / "tessdata");
        std::ofstream(home() / "tesseract") << "#!/bin/sh\n" << script << "\n";
        fs::permissions(home() / "tesseract", fs::perms::owner_read | fs::perms::owner_write);
        for (const std::string& language : languages)
            std::ofstream(home() / "tessdata" / (language + ".traineddata")) << "x";
    }

    bool temporary_folder_is_empty() const { return fs::is_empty(temp_); }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
    fs::path root_;
    fs::path temp_;
};

TEST_F(Ocr, FindsTheEngineAndSaysWhyItCannotRun) {
    qputenv("PATH", "");
    EXPECT_FALSE(prepare_ocr());
    EXPECT_EQ(ocr_message(), kNoEngine);

    // The system's engine is used without a look at its languages.
    qputenv("PATH", "/usr/bin");
    EXPECT_EQ(prepare_ocr(), fs::path("/usr/bin/tesseract"));
    EXPECT_EQ(ocr_message(), "");

    // The program's own engine comes first; it must bring the Turkish language file.
    install_own_engine("exit 0", {"eng"});
    EXPECT_EQ(ocr_message(), "Türkçe OCR dili uygulama ile gelmedi.");
    EXPECT_TRUE((fs::status(home() / "tesseract").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_TRUE((fs::status(home() / "tesseract").permissions() & fs::perms::others_exec) != fs::perms::none);
    EXPECT_EQ(qgetenv("TESSDATA_PREFIX").toStdString(), (home() / "tessdata").string());
    EXPECT_EQ(qgetenv("PATH").toStdString(), home().string() + ":/usr/bin");
    std::ofstream(home() / "tessdata" / "tur.traineddata") << "x";
    EXPECT_EQ(prepare_ocr(), home() / "tesseract");
    EXPECT_EQ(ocr_message(), "");
    EXPECT_EQ(qgetenv("PATH").toStdString(), home().string() + ":/usr/bin") << "put in front once";
}

TEST_F(Ocr, WithoutAnEngineNothingStarts) {
    qputenv("PATH", "");
    EXPECT_EQ(failure_of([&] { ocr_pdf(test::bytes_of(test::blank_document(1)), "tur+eng", true); }), kNoEngine);
}

TEST_F(Ocr, AFailingEngineFailsTheJobAndLeavesNoFiles) {
    const std::pair<std::string, std::string> engines[] = {
        {"echo \"Failed loading language 'tur'\" >&2; echo 'Could not initialize tesseract.' >&2; exit 1",
         "Sayfa 1 tanınamadı. Failed loading language 'tur' Could not initialize tesseract."},
        {"exit 0", "Sayfa 1 tanınamadı."},  // nothing written
        {"kill -9 $$", "Sayfa 1 tanınamadı. Metin tanıma motoru yarıda kesildi."},
    };
    const mu::Bytes two_blank_pages = test::bytes_of(test::blank_document(2));
    for (const auto& [script, message] : engines) {
        install_own_engine(script, {"tur", "eng"});
        EXPECT_EQ(failure_of([&] { ocr_pdf(two_blank_pages, "tur+eng", true); }), message) << script;
        EXPECT_TRUE(temporary_folder_is_empty()) << script;
    }
}

void set_title(mu::Document& doc, const char* title) {
    pdf_document* d = doc.pdf();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* info = pdf_dict_put_dict(ctx, pdf_trailer(ctx, d), PDF_NAME(Info), 2);
        pdf_dict_put_text_string(ctx, info, PDF_NAME(Title), title);
    });
}

std::string content_of_page(const mu::Document& doc, int index) {
    pdf_document* d = doc.pdf();
    return test::stream_text(mu::call([&](fz_context* ctx) noexcept {
        return pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, index), PDF_NAME(Contents));
    }));
}

int form_field_count(const mu::Document& doc) {
    pdf_document* d = doc.pdf();
    return mu::call([&](fz_context* ctx) noexcept {
        return pdf_array_len(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, d), "Root/AcroForm/Fields"));
    });
}

std::vector<std::string> subtypes_of(const mu::Document& doc, int index) {
    mu::PageHolder page = doc.load_page(index);
    return test::annotation_subtypes(page.get());
}

// A page with text and a field and link, a page whose only text is a space, and a real scan.
mu::Document mixed_document() {
    mu::Document doc = test::make_document({{595, 842, "BT /F1 14 Tf 72 760 Td (Metin sayfasi) Tj ET"},
                                            {595, 842, "BT /F1 14 Tf 72 760 Td ( ) Tj ET"}});
    insert_document_pages(doc, mu::Document::open_file((test::shared_dir() / "fixtures-tr" / "scan-1sayfa.pdf").string()), 2, "");
    {
        mu::PageHolder first = doc.load_page(0);
        add_text_field(first.get(), {72, 700, 260, 722}, "ad");
        mu::call([&](fz_context* ctx) noexcept {
            fz_drop_link(ctx, pdf_create_link(ctx, first.get(), fz_make_rect(72, 740, 200, 765), "https://example.org"));
        });
    }
    for (const auto& [title, page] : std::vector<std::pair<std::string, int>>{{"Metin", 1}, {"Boş", 2}, {"Dilekçe", 3}})
        add_outline_entry(doc, title, page);
    set_title(doc, "Karma belge");
    return test::reopened(doc);
}

TEST_F(Ocr, RecognisesOnlyEmptyPagesAndKeepsEverythingElse) {
    const mu::Document source = mixed_document();
    std::vector<std::pair<int, int>> reports;
    const mu::Document result = mu::Document::open_bytes(
        ocr_pdf(test::bytes_of(source), "tur+eng", true, [&](int done, int total) { reports.emplace_back(done, total); }));

    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    ASSERT_EQ(result.page_count(), 3);
    // The page with text is the same page.
    EXPECT_EQ(content_of_page(result, 0), content_of_page(source, 0));
    EXPECT_EQ(subtypes_of(result, 0), subtypes_of(source, 0));
    EXPECT_EQ(form_field_count(result), 1) << "the field is still in the form";
    // A space is no text: that page was recognised too.
    EXPECT_TRUE(contains(content_of_page(result, 1), "/Scan Do"));
    // The scan now reads in Turkish, and looks as before.
    const std::string scan_text = page_plain_text(result, 2);
    for (const char* word : {"ÇAMLIKÖY", "BELEDİYESİ", "Yeşilırmak", "Iğdır", "Şükrü", "Ağrı", "Kırıkkale'deki"})
        EXPECT_TRUE(contains(scan_text, word)) << word << " in\n" << scan_text;
    // The scan is the page's 200 dpi picture, without loss.
    const PagePixels picture = render_page(source, 2, 200 / 72.0);
    std::vector<unsigned char> red;
    for (std::size_t i = 0; i < picture.samples.size(); i += 3)
        red.push_back(picture.samples[i]);
    EXPECT_TRUE(scan_samples(result, 2) == std::make_pair(red, picture.width));
    // What belongs to the document stays, and the outline still leads to the recognised pages.
    EXPECT_EQ(read_outline(result), read_outline(source));
    EXPECT_EQ(metadata_dict(result)[1].second, "Karma belge");
    EXPECT_TRUE(temporary_folder_is_empty());
}

// Big upright words, in page order, on pages that are turned and cropped in different ways.
mu::Document word_pages() {
    mu::Document doc = test::make_document({
        {360, 140, "BT /F1 40 Tf 30 50 Td (ALPHA) Tj ET"},
        // Turned a quarter clockwise, the text written upwards so that it reads upright.
        {140, 360, "BT /F1 40 Tf 0 1 -1 0 90 30 Tm (BRAVO) Tj ET", 90},
        {460, 240, "BT /F1 40 Tf 80 100 Td (CHARLIE) Tj ET"},
    });
    pdf_document* d = doc.pdf();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_dict_put_rect(ctx, pdf_lookup_page_obj(ctx, d, 2), PDF_NAME(CropBox), fz_make_rect(50, 60, 410, 200));
    });
    mu::PageHolder first = doc.load_page(0);
    add_text_field(first.get(), {220, 100, 350, 130}, "alan");
    return test::reopened(doc);
}

TEST_F(Ocr, AllPagesModeTurnsEveryPageIntoItsPictureInPlace) {
    const mu::Document source = word_pages();
    const mu::Document result = mu::Document::open_bytes(ocr_pdf(test::bytes_of(source), "eng", false));
    ASSERT_EQ(result.page_count(), 3);
    const char* const words[] = {"ALPHA", "BRAVO", "CHARLIE"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(contains(page_plain_text(result, i), words[i])) << i << ": " << page_plain_text(result, i);
        EXPECT_LT(mean_difference(source, i, result, i), 2) << i;
        EXPECT_EQ(page_geometry(result, i).rotation, page_geometry(source, i).rotation) << i;
        EXPECT_TRUE(subtypes_of(result, i).empty()) << i;
    }
    EXPECT_GT(test::inked_pixels(result, 0, {218, 98, 352, 102}), 100) << "the field's border is in the picture";
    EXPECT_EQ(form_field_count(source), 1);
    EXPECT_EQ(form_field_count(result), 0) << "the field went with its page's widget";
}

}  // namespace
}  // namespace velumo::engine
