#include <gtest/gtest.h>

#include <filesystem>

#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_common.h"
#include "outside_readers.h"
#include "support/pdf_objects.h"

namespace velumo {
namespace {

using test::cli;
using test::fixture;

const std::string CITY = "Iğdır Şehir Merkezi";
// Empty space at the foot of the first page of both forms used here.
const Rect FIELD{60, 752, 260, 774};
const Rect CHECK_MARK{292, 758, 302, 768};  // inside the check box's border


std::string object_of(const std::string& file, const std::string& field) {
    return std::to_string(test::qpdf_fields(file)[field].object);
}

// A text field and a check box added to the first page of a real PDF, as alan1 and onay1.
std::string with_two_fields(const test::Scratch& files, const std::string& source, const std::string& name) {
    const std::string one = files(name + "-1.pdf");
    const std::string two = files(name + "-2.pdf");
    test::printed_xref(cli({"add-field", fixture(source), "--page", "1", "--rect", "60,752,260,774", "-o", one}));
    test::printed_xref(cli({"add-checkbox", one, "--page", "1", "--at", "290,756", "-o", two}));
    return two;
}

// On a plain report and on a form whose other fields ask readers for new appearances.
TEST(FormCommands, OtherReadersListFillAndShowTheFields) {
    const test::Scratch files;
    for (const std::string source : {"lo-rapor.pdf", "lo-form.pdf"}) {
        const std::string added = with_two_fields(files, source, source);
        test::expect_qpdf_clean(added);
        auto qpdf = test::qpdf_fields(added);
        auto poppler = test::poppler_fields(added);
        EXPECT_EQ(qpdf["alan1"].type, "/Tx") << source;
        EXPECT_EQ(qpdf["onay1"].type, "/Btn") << source;
        EXPECT_EQ(poppler["alan1"].type, "text") << source;
        EXPECT_EQ(poppler["onay1"].type, "button") << source;
        EXPECT_EQ(poppler["onay1"].value, "off") << source;
        EXPECT_EQ(test::poppler_dark_pixels(added, 1, CHECK_MARK), 0) << source;

        const std::string typed = files(source + "-3.pdf");
        const std::string checked = files(source + "-4.pdf");
        ASSERT_EQ(cli({"set-field", added, "--page", "1", "--xref", object_of(added, "alan1"), "--value", CITY, "-o", typed}).exit_code, 0);
        ASSERT_EQ(cli({"set-field", typed, "--page", "1", "--xref", object_of(typed, "onay1"), "--value", "On", "-o", checked}).exit_code, 0);
        test::expect_qpdf_clean(checked);

        qpdf = test::qpdf_fields(checked);
        poppler = test::poppler_fields(checked);
        EXPECT_EQ(qpdf["alan1"].value, "u:" + CITY) << source;
        EXPECT_EQ(qpdf["onay1"].value, "/Yes") << source;
        EXPECT_EQ(poppler["alan1"].value, CITY) << source;
        EXPECT_EQ(poppler["onay1"].value, "on") << source;
        // Both draw the value with its Turkish letters, and poppler the check mark.
        EXPECT_EQ(test::poppler_text(checked, 1, FIELD), CITY) << source;
        EXPECT_GT(test::poppler_dark_pixels(checked, 1, {63, 755, 257, 771}), 150) << source;
        EXPECT_GT(test::poppler_dark_pixels(checked, 1, CHECK_MARK), 8) << source;
        mu::Document doc = mu::Document::open_file(checked);
        bool shown = false;
        for (const test::ShownLine& line : test::shown_lines(doc, 0))
            shown = shown || (line.text == CITY && FIELD.contains(line.origin));
        EXPECT_TRUE(shown) << source;
        EXPECT_GT(test::inked_pixels(doc, 0, {63, 755, 257, 771}), 150) << source;
    }
}

TEST(FormCommands, AFieldFilledByPopplerReadsBackInMuPdfAndQpdf) {
    const test::Scratch files;
    const std::string added = with_two_fields(files, "lo-rapor.pdf", "rapor");
    const std::string filled = files("poppler.pdf");
    const auto r = test::run_process(POPPLER_FIELDS, {added, "alan1", "Çanakkale Şırnak", filled});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(test::qpdf_fields(filled)["alan1"].value, "u:Çanakkale Şırnak");
    mu::Document doc = mu::Document::open_file(filled);
    auto page = doc.load_page(0);
    auto widget = engine::widget_at(page.get(), {100, 760});
    ASSERT_TRUE(widget);
    EXPECT_EQ(std::string(mu::call([&](fz_context* ctx) noexcept {
                  return pdf_field_value(ctx, pdf_annot_obj(ctx, widget.get()));
              })),
              "Çanakkale Şırnak");

    // And filled by us again, on top of poppler's appearance.
    const std::string again = files("yeniden.pdf");
    ASSERT_EQ(cli({"set-field", filled, "--page", "1", "--xref", object_of(filled, "alan1"), "--value", CITY, "-o", again}).exit_code, 0);
    EXPECT_EQ(test::poppler_text(again, 1, FIELD), CITY);
}

TEST(FormCommands, FieldsMoveAndGo) {
    const test::Scratch files;
    const std::string added = with_two_fields(files, "lo-rapor.pdf", "rapor");
    const std::string moved = files("tasindi.pdf");
    ASSERT_EQ(cli({"move-field", added, "--page", "1", "--xref", object_of(added, "alan1"), "--dx", "0", "--dy", "100",
                   "-o", moved})
                  .exit_code,
              0);
    mu::Document doc = mu::Document::open_file(moved);
    auto page = doc.load_page(0);
    auto field = engine::widget_by_xref(page.get(), test::qpdf_fields(moved)["alan1"].object);
    ASSERT_TRUE(field);
    test::expect_near(engine::annot_rect(field.get()), {60, 819.89, 260, 841.89}, 0.05);  // stopped at the bottom edge

    const std::string deleted = files("silindi.pdf");
    ASSERT_EQ(cli({"delete-field", moved, "--page", "1", "--xref", object_of(moved, "onay1"), "-o", deleted}).exit_code, 0);
    test::expect_qpdf_clean(deleted);
    EXPECT_EQ(test::qpdf_fields(deleted).count("onay1"), 0u);
    EXPECT_EQ(test::poppler_fields(deleted).count("onay1"), 0u);
    EXPECT_EQ(test::qpdf_fields(deleted).count("alan1"), 1u);
}

TEST(FormCommands, AFieldThatIsNotThereIsReported) {
    const test::Scratch files;
    const std::string in = fixture("lo-form.pdf");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"set-field", in, "--page", "1", "--xref", "99999", "--value", "x"},
             {"move-field", in, "--page", "1", "--xref", "99999", "--dx", "1", "--dy", "1"},
             {"delete-field", in, "--page", "1", "--xref", "99999"}}) {
        std::vector<std::string> with_out = args;
        with_out.insert(with_out.end(), {"-o", files("yok.pdf")});
        const auto r = cli(with_out);
        EXPECT_EQ(r.exit_code, 1) << args[0];
        EXPECT_EQ(r.err, "Form alanı bulunamadı.\n") << args[0];
    }
}

}  // namespace
}  // namespace velumo
