// Text recognition with the engine program installed on the machine (Debian's tesseract with its
// Turkish and English data), and with small stand-in engines for the ways a run can fail.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QtGlobal>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/document_info.h"
#include "engine/document/outline.h"
#include "engine/document/outline_edit.h"
#include "engine/document/page_images.h"
#include "engine/document/page_render.h"
#include "engine/forms/forms.h"
#include "engine/ocr/ocr.h"
#include "engine/ocr/ocr_setup.h"
#include "engine/pages/insert_pages.h"
#include "engine/text/plain_text.h"
#include "support/failure_of.h"
#include "support/pdf_objects.h"
#include "support/scans.h"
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

// The raw data of the images the page shows, with their filters, in resource order.
std::vector<std::pair<std::string, std::string>> page_image_streams(const mu::Document& doc, int index) {
    std::vector<std::pair<std::string, std::string>> streams;
    for (const mu::ObjHolder& image : page_images(doc.pdf(), index)) {
        pdf_obj* ref = image.get();
        auto raw =
            mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_raw_stream(ctx, ref); }));
        fz_buffer* r = raw.get();
        unsigned char* data = nullptr;
        const std::size_t size = mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, r, &data); });
        const char* filter =
            mu::call([&](fz_context* ctx) noexcept { return pdf_dict_get_name(ctx, ref, PDF_NAME(Filter)); });
        streams.emplace_back(filter ? filter : "", std::string(reinterpret_cast<const char*>(data), size));
    }
    return streams;
}

// Each test gets its own resource root (so no OCR home unless the test makes one) and its own
// temporary folder; the variables the tests and prepare_ocr change are put back afterwards.
class Ocr : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"PATH", "VELUMO_ROOT", "TESSDATA_PREFIX", "TMPDIR", "VELUMO_PASSWORD", "VELUMO_CERT_PASSWORD"})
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

    // A program's own engine that hands back test::text_layer_pdf() for every page, after
    // running `first` (a shell command).
    void install_layer_engine(const std::string& first = "") {
        const fs::path layer = root_ / "layer.pdf";
        const mu::Bytes bytes = test::text_layer_pdf();
        std::ofstream(layer, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        install_own_engine(first + "\ncp '" + layer.string() + "' \"$2.pdf\"", {"tur", "eng"});
    }

    bool temporary_folder_is_empty() const { return fs::is_empty(temp_); }
    const fs::path& temp() const { return temp_; }
    const fs::path& root() const { return root_; }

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

// The page's content streams decoded, one after the other.
std::string content_of_page(const mu::Document& doc, int index) {
    pdf_document* d = doc.pdf();
    pdf_obj* contents = mu::call([&](fz_context* ctx) noexcept {
        return pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, d, index), PDF_NAME(Contents));
    });
    if (!mu::call([&](fz_context* ctx) noexcept { return pdf_is_array(ctx, contents); }))
        return test::stream_text(contents);
    std::string text;
    const int n = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, contents); });
    for (int i = 0; i < n; ++i)
        text += test::stream_text(mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, contents, i); }));
    return text;
}

// Pages whose picture cannot be what they show are left exactly as they were, and named; the others
// are recognised. Without a single page read, recognition fails with the same words.
TEST_F(Ocr, APageWhosePictureCannotBeTrustedStaysAsItWasAndIsNamed) {
    install_layer_engine();
    using test::Scan;
    const mu::Bytes source_bytes = test::scans({Scan::vector_drawing, Scan::undecodable, Scan::one_colour});
    const mu::Document source = mu::Document::open_bytes(source_bytes);
    const OcrResult result = ocr_pdf(source_bytes, "tur+eng", false);
    EXPECT_EQ(result.recognised, 1);
    EXPECT_EQ(result.unreadable, (std::vector<int>{1, 2}));
    EXPECT_EQ(ocr_summary(result), "Metin tanıma tamamlandı; 2 sayfa okunamadı (sayfa 2, 3).");
    const mu::Document out = mu::Document::open_bytes(result.pdf);
    EXPECT_EQ(test::page_text(out, 0), "KATMAN");
    for (int page : {1, 2}) {
        EXPECT_EQ(content_of_page(out, page), content_of_page(source, page)) << page;
        EXPECT_EQ(page_image_streams(out, page), page_image_streams(source, page)) << page;
        EXPECT_EQ(test::page_text(out, page), "") << page;
    }
    EXPECT_EQ(ocr_summary({{}, 3, {}}), "Metin tanıma tamamlandı");

    EXPECT_EQ(failure_of([&] { ocr_pdf(test::scans({Scan::undecodable}), "tur+eng", true); }),
              "Metin tanınamadı; 1 sayfa okunamadı (sayfa 1).");
    EXPECT_TRUE(temporary_folder_is_empty());
}

// The engine runs without the passwords the program was given; folders an earlier run left behind
// when it was killed go, those of a program still running stay.
TEST_F(Ocr, TheEngineGetsNoSecretsAndNoRunLeavesItsFolderBehind) {
    const fs::path seen = root() / "environment.txt";
    install_layer_engine("env > '" + seen.string() + "'");
    qputenv("VELUMO_PASSWORD", "belge-sifresi");
    qputenv("VELUMO_CERT_PASSWORD", "sertifika-sifresi");
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted());
    const long long gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(-1));
    const fs::path abandoned = temp() / ("velumo-ocr-" + std::to_string(gone) + "-a1b2c3");
    const fs::path running = temp() / ("velumo-ocr-" + std::to_string(getppid()) + "-d4e5f6");
    for (const fs::path& folder : {abandoned, running}) {
        fs::create_directories(folder);
        std::ofstream(folder / "sayfa-1.pnm") << "P5";
    }

    ocr_pdf(test::scans({test::Scan::vector_drawing}), "tur+eng", true);
    std::ifstream file(seen);
    const std::string environment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(contains(environment, "sifresi"));
    EXPECT_TRUE(contains(environment, "OMP_THREAD_LIMIT=1\n"));
    EXPECT_TRUE(contains(environment, "TMPDIR=" + temp().string() + "\n")) << "the rest passes on";
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(running / "sayfa-1.pnm"));
    fs::remove_all(running);
    EXPECT_TRUE(temporary_folder_is_empty());
}

void set_title(mu::Document& doc, const char* title) {
    pdf_document* d = doc.pdf();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* info = pdf_dict_put_dict(ctx, pdf_trailer(ctx, d), PDF_NAME(Info), 2);
        pdf_dict_put_text_string(ctx, info, PDF_NAME(Title), title);
    });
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
    mu::Document doc = test::make_document(
        {{595, 842, "BT /F1 14 Tf 72 760 Td (Metin sayfasi) Tj ET"}, {595, 842, "BT /F1 14 Tf 72 760 Td ( ) Tj ET"}});
    insert_document_pages(
        doc, mu::Document::open_file((test::shared_dir() / "fixtures-tr" / "scan-1sayfa.pdf").string()), 2, "");
    {
        mu::PageHolder first = doc.load_page(0);
        add_text_field(doc, 0, {72, 700, 260, 722}, "ad");
        mu::call([&](fz_context* ctx) noexcept {
            fz_drop_link(ctx,
                         pdf_create_link(ctx, first.get(), fz_make_rect(72, 740, 200, 765), "https://example.org"));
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
    const OcrResult recognised = ocr_pdf(test::bytes_of(source), "tur+eng", true,
                                         [&](int done, int total) { reports.emplace_back(done, total); });
    EXPECT_EQ(recognised.recognised, 2);
    EXPECT_TRUE(recognised.unreadable.empty());
    const mu::Document result = mu::Document::open_bytes(recognised.pdf);

    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    ASSERT_EQ(result.page_count(), 3);
    // The page with text is the same page.
    EXPECT_EQ(content_of_page(result, 0), content_of_page(source, 0));
    EXPECT_EQ(subtypes_of(result, 0), subtypes_of(source, 0));
    EXPECT_EQ(form_field_count(result), 1) << "the field is still in the form";
    // A space is no text: that page was recognised too, and keeps what it had under the text.
    EXPECT_TRUE(contains(content_of_page(result, 1), content_of_page(source, 1)));
    EXPECT_TRUE(contains(content_of_page(result, 1), "/OcrText Do"));
    // The scan now reads in Turkish, and looks as before: its own JPEG is still there as it was.
    const std::string scan_text = page_plain_text(result, 2);
    for (const char* word : {"ÇAMLIKÖY", "BELEDİYESİ", "Yeşilırmak", "Iğdır", "Şükrü", "Ağrı", "Kırıkkale'deki"})
        EXPECT_TRUE(contains(scan_text, word)) << word << " in\n" << scan_text;
    EXPECT_EQ(page_image_streams(result, 2), page_image_streams(source, 2));
    EXPECT_EQ(mean_difference(source, 2, result, 2), 0);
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
    add_text_field(doc, 0, {220, 100, 350, 130}, "alan");
    return test::reopened(doc);
}

TEST_F(Ocr, AllPagesModeTurnsEveryPageIntoItsPictureInPlace) {
    const mu::Document source = word_pages();
    const mu::Document result = mu::Document::open_bytes(ocr_pdf(test::bytes_of(source), "eng", false).pdf);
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
