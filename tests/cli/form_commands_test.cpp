/*
 * Adds, fills, moves, deletes and lists form fields through the command line, then asks qpdf,
 * poppler and MuPDF what the files hold. qpdf gives stored values, states and object numbers,
 * poppler gives text and dark pixels, and MuPDF opens the saved file again. Edits are chained
 * through files in a Scratch, and a field is addressed either by page and object number, looked up
 * in the file about to be edited, or by name. The last test checks that refused values give their
 * message and write no file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/annotations_common.h"
#include "outside_readers.h"
#include "support/pdf_objects.h"

namespace velumo {
namespace {

using test::cli;
using test::fixture;

// ğ, ı, Ş and the other Turkish letters here lie partly outside Latin-1, so a field that handles
// only Latin-1 text cannot store or draw this value.
const std::string CITY = "Iğdır Şehir Merkezi";
// Empty space at the foot of the first page of both forms used here.
const Rect FIELD{60, 752, 260, 774};
// The check box is placed at 290,756, so this area begins two points further in on both axes. y
// grows downwards from the top of the page.
const Rect CHECK_MARK{292, 758, 302, 768};  // inside the check box's border

// The number in the text form that --xref takes.
std::string object_of(const std::string& file, const std::string& field) {
    return std::to_string(test::qpdf_fields(file)[field].object);
}

// A text field and a check box added to the first page of a real PDF, as alan1 and onay1.
std::string with_two_fields(const test::Scratch& files, const std::string& source, const std::string& name) {
    // The second command works on the first one's output, so the returned file holds both fields.
    // Both paths lie in the caller's Scratch, and the name prefix keeps the files of several
    // sources apart.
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
        // These maps are filled again from the finished file further down; until then they
        // describe the empty fields.
        auto qpdf = test::qpdf_fields(added);
        auto poppler = test::poppler_fields(added);
        EXPECT_EQ(qpdf["alan1"].type, "/Tx") << source;
        EXPECT_EQ(qpdf["onay1"].type, "/Btn") << source;
        EXPECT_EQ(poppler["alan1"].type, "text") << source;
        EXPECT_EQ(poppler["onay1"].type, "button") << source;
        EXPECT_EQ(poppler["onay1"].value, "off") << source;
        // The box must be blank before it is ticked, so that the dark pixels counted at the end
        // can only come from the mark.
        EXPECT_EQ(test::poppler_dark_pixels(added, 1, CHECK_MARK), 0) << source;

        const std::string typed = files(source + "-3.pdf");
        const std::string checked = files(source + "-4.pdf");
        ASSERT_EQ(
            cli({"set-field", added, "--page", "1", "--xref", object_of(added, "alan1"), "--value", CITY, "-o", typed})
                .exit_code,
            0);
        // The command takes the word On, while the file stores the box's own state name, /Yes, as
        // checked below.
        ASSERT_EQ(cli({"set-field", typed, "--page", "1", "--xref", object_of(typed, "onay1"), "--value", "On", "-o",
                       checked})
                      .exit_code,
                  0);
        test::expect_qpdf_clean(checked);

        qpdf = test::qpdf_fields(checked);
        poppler = test::poppler_fields(checked);
        // qpdf's JSON puts "u:" before a text string and a slash before a name, which keeps the
        // two kinds of value apart.
        EXPECT_EQ(qpdf["alan1"].value, "u:" + CITY) << source;
        EXPECT_EQ(qpdf["onay1"].value, "/Yes") << source;
        EXPECT_EQ(poppler["alan1"].value, CITY) << source;
        EXPECT_EQ(poppler["onay1"].value, "on") << source;
        // Both draw the value with its Turkish letters, and poppler the check mark.
        EXPECT_EQ(test::poppler_text(checked, 1, FIELD), CITY) << source;
        // The area lies three points inside FIELD on every side, so the field's border is not
        // counted as text.
        EXPECT_GT(test::poppler_dark_pixels(checked, 1, {63, 755, 257, 771}), 150) << source;
        EXPECT_GT(test::poppler_dark_pixels(checked, 1, CHECK_MARK), 8) << source;
        mu::Document doc = mu::Document::open_file(checked);
        bool shown = false;
        // The text must be drawn as one line that starts inside the field; the same words
        // elsewhere on the page do not count.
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
    // The helper program takes the input, the field's name, the value and the output file, and
    // fills the field through poppler.
    const auto r = test::run_process(POPPLER_FIELDS, {added, "alan1", "Çanakkale Şırnak", filled});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(test::qpdf_fields(filled)["alan1"].value, "u:Çanakkale Şırnak");
    mu::Document doc = mu::Document::open_file(filled);
    auto page = doc.load_page(0);
    // The point 100,760 lies inside FIELD, so the widget found there is the text field.
    auto widget = engine::widget_at(page.get(), {100, 760});
    ASSERT_TRUE(widget);
    // The std::string is needed because EXPECT_EQ compares two C strings by address, not by
    // content.
    EXPECT_EQ(std::string(mu::call(
                  [&](fz_context* ctx) noexcept { return pdf_field_value(ctx, pdf_annot_obj(ctx, widget.get())); })),
              "Çanakkale Şırnak");

    // And filled by us again, on top of poppler's appearance.
    const std::string again = files("yeniden.pdf");
    ASSERT_EQ(
        cli({"set-field", filled, "--page", "1", "--xref", object_of(filled, "alan1"), "--value", CITY, "-o", again})
            .exit_code,
        0);
    // The text in the field has to equal the new value exactly, so this also fails if poppler's
    // earlier text is still drawn beneath it.
    EXPECT_EQ(test::poppler_text(again, 1, FIELD), CITY);
}

TEST(FormCommands, FieldsMoveAndGo) {
    const test::Scratch files;
    const std::string added = with_two_fields(files, "lo-rapor.pdf", "rapor");
    const std::string moved = files("tasindi.pdf");
    // 100 points down would put the bottom edge at 774 + 100 = 874, below the page's 841.89. The
    // field stops there and keeps its height of 22, so its top is 841.89 - 22 = 819.89.
    ASSERT_EQ(cli({"move-field", added, "--page", "1", "--xref", object_of(added, "alan1"), "--dx", "0", "--dy", "100",
                   "-o", moved})
                  .exit_code,
              0);
    mu::Document doc = mu::Document::open_file(moved);
    auto page = doc.load_page(0);
    // The object number is read from the moved file itself, and the widget is then looked up by
    // that number instead of by its place.
    auto field = engine::widget_by_xref(page.get(), test::qpdf_fields(moved)["alan1"].object);
    ASSERT_TRUE(field);
    test::expect_near(engine::annot_rect(field.get()), {60, 819.89, 260, 841.89}, 0.05);  // stopped at the bottom edge

    const std::string deleted = files("silindi.pdf");
    ASSERT_EQ(cli({"delete-field", moved, "--page", "1", "--xref", object_of(moved, "onay1"), "-o", deleted}).exit_code,
              0);
    test::expect_qpdf_clean(deleted);
    // The field must be gone for both readers, while the other field of the page stays.
    EXPECT_EQ(test::qpdf_fields(deleted).count("onay1"), 0u);
    EXPECT_EQ(test::poppler_fields(deleted).count("onay1"), 0u);
    EXPECT_EQ(test::qpdf_fields(deleted).count("alan1"), 1u);
}

TEST(FormCommands, AFieldThatIsNotThereIsReported) {
    const test::Scratch files;
    const std::string in = fixture("lo-form.pdf");
    // All three commands have to report a missing object alike, with the same message and exit
    // code 1. They differ only in the options that each one requires.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"set-field", in, "--page", "1", "--xref", "99999", "--value", "x"},
             {"move-field", in, "--page", "1", "--xref", "99999", "--dx", "1", "--dy", "1"},
             {"delete-field", in, "--page", "1", "--xref", "99999"}}) {
        // The list entries are const, so the output option is added to a copy.
        std::vector<std::string> with_out = args;
        with_out.insert(with_out.end(), {"-o", files("yok.pdf")});
        const auto r = cli(with_out);
        EXPECT_EQ(r.exit_code, 1) << args[0];
        EXPECT_EQ(r.err, "Form alanı bulunamadı.\n") << args[0];
    }
}

// The fields as velumo-cli fields --json lists them, by name.
std::map<std::string, QJsonObject> listed_fields(const std::string& file) {
    const auto r = cli({"fields", file, "--json"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Keyed by name: if a name were listed twice, the later entry would replace the earlier.
    // Output that is not a JSON array gives an empty map.
    std::map<std::string, QJsonObject> fields;
    for (const auto& item : QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array())
        fields[item.toObject()["name"].toString().toStdString()] = item.toObject();
    return fields;
}

QJsonObject listed_field(const std::string& file, const std::string& name) {
    const auto fields = listed_fields(file);
    EXPECT_EQ(fields.count(name), 1u) << name << " in " << file;
    // A missing name is reported above and then yields an empty object, so the test goes on
    // instead of ending in the exception that at() throws.
    return fields.count(name) ? fields.at(name) : QJsonObject{};
}

// The numbers come in the order x0, y0, x1, y1. Qt gives 0 for an absent entry, so a value that is
// no array becomes an empty rectangle at the origin.
Rect rect_of(const QJsonValue& value) {
    const QJsonArray r = value.toArray();
    return {r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble()};
}

// poppler's darkness of each of a radio group's buttons: the chosen one carries the dot.
std::vector<int> button_darkness(const std::string& file, const QJsonObject& group) {
    // The counts follow the order of the group's widgets list, and the page is always the first.
    // Whatever else is drawn inside a button's rectangle counts too, so callers compare buttons
    // with a margin instead of expecting 0.
    std::vector<int> dark;
    for (const auto& widget : group["widgets"].toArray())
        dark.push_back(test::poppler_dark_pixels(file, 1, rect_of(widget.toObject()["rect"])));
    return dark;
}

// qpdf's view of a radio group: the field's value and each button's appearance state.
std::pair<std::string, std::vector<std::string>> qpdf_group(const std::string& file, const std::string& name,
                                                            std::vector<int>* objects = nullptr) {
    // qpdf lists each button as an entry of its own under the group's full name. The loop
    // therefore collects one state for each match, while the shared value is simply set again. An
    // unknown name leaves both parts empty.
    const auto r = test::run_process("qpdf", {"--json", "--json-key=acroform", file});
    std::pair<std::string, std::vector<std::string>> group;
    for (const auto& item : QJsonDocument::fromJson(QByteArray::fromStdString(r.out))["acroform"]["fields"].toArray()) {
        const QJsonObject f = item.toObject();
        if (f["fullname"].toString().toStdString() != name)
            continue;
        group.first = f["value"].toString().toStdString();
        group.second.push_back(f["annotation"].toObject()["appearancestate"].toString().toStdString());
        // qpdf writes a reference such as "12 0 R"; the part before the first space is the object
        // number.
        if (objects)
            objects->push_back(f["object"].toString().split(' ')[0].toInt());
    }
    return group;
}

// Real forms filled by name: exactly the chosen radio button shows on, its name is the group's
// value, and combo boxes and text fields show their (Turkish) values.
TEST(FormCommands, RadioGroupsComboBoxesAndTextOfRealForms) {
    // One form with the names and values to set in it. states holds the appearance expected of
    // each button in qpdf's order, with only the chosen one not /Off. choice is the value given to
    // the command and shown is the text the reader draws; they are kept apart because a combo box
    // may show a label that differs from its stored value.
    struct Case {
        std::string file;
        std::string radio, option;
        std::vector<std::string> states;
        std::string combo, choice, shown;
        std::string text;
    };
    const Case cases[] = {
        {fixture("lo-form.pdf"),
         "uyelik",
         "ogretmen",
         {"/Off", "/ogretmen", "/Off"},
         "il",
         "Şanlıurfa",
         "Şanlıurfa",
         "adSoyad"},
        {(test::shared_dir() / "corpus/forms/acrobat-all-field-types.pdf").string(),
         "RadioButtonGroup",
         "RadioButton02",
         {"/Off", "/RadioButton02"},
         "ComboBox-DefaultValue",
         "Opt03",
         "Opt03",
         "TextField"},
    };
    const test::Scratch files;
    for (const Case& c : cases) {
        // Each edit starts from the previous output, so dolu.pdf carries all three values. The
        // second form writes over the files of the first.
        const std::string one = files("bir.pdf"), two = files("iki.pdf"), filled = files("dolu.pdf");
        ASSERT_EQ(cli({"set-field", c.file, "--name", c.radio, "--value", c.option, "-o", one}).exit_code, 0) << c.file;
        ASSERT_EQ(cli({"set-field", one, "--name", c.combo, "--value", c.choice, "-o", two}).exit_code, 0) << c.file;
        const auto r = cli({"set-field", two, "--name", c.text, "--value", "İğdır Şubesi", "-o", filled});
        ASSERT_EQ(r.exit_code, 0) << c.file << r.err;
        test::expect_qpdf_clean(filled);
        // Compares the group's value and the whole list of states at once, so a second button left
        // on fails as well.
        EXPECT_EQ(qpdf_group(filled, c.radio), std::make_pair("/" + c.option, c.states)) << c.file;
        EXPECT_EQ(test::qpdf_fields(filled)[c.combo].value, "u:" + c.choice) << c.file;

        auto listed = listed_fields(filled);
        const QJsonObject group = listed[c.radio];
        const std::vector<int> dark = button_darkness(filled, group);
        // Position of the chosen button in states: 1 for /ogretmen in {"/Off", "/ogretmen",
        // "/Off"}. The same index is used on dark, which relies on qpdf and the fields command
        // listing the buttons in the same order.
        const auto chosen = std::find(c.states.begin(), c.states.end(), "/" + c.option) - c.states.begin();
        for (std::size_t i = 0; i < dark.size(); ++i) {
            if (static_cast<long>(i) == chosen)
                continue;
            // The dot must make the chosen button darker than each other one by more than 8
            // pixels, so small differences in drawing are not taken for a selection.
            EXPECT_GT(dark[static_cast<std::size_t>(chosen)], dark[i] + 8) << c.file << " button " << i;
        }
        EXPECT_EQ(test::poppler_text(filled, 1, rect_of(listed[c.combo]["widgets"][0]["rect"])), c.shown) << c.file;
        EXPECT_EQ(test::poppler_text(filled, 1, rect_of(listed[c.text]["widgets"][0]["rect"])), "İğdır Şubesi")
            << c.file;
        mu::Document doc = mu::Document::open_file(filled);
        // MuPDF must show the text on the page as well, wherever its lines are placed.
        EXPECT_NE(test::shown_text(doc, 0).find("İğdır Şubesi"), std::string::npos) << c.file;
    }
}

TEST(FormCommands, FieldsListsEveryFieldWithWhatSetFieldTakes) {
    const std::string form = fixture("lo-form.pdf");
    auto listed = listed_fields(form);
    const QJsonObject group = listed["uyelik"];
    EXPECT_EQ(group["kind"].toString(), "radio");
    EXPECT_EQ(group["value"].toString(), "ogrenci");
    EXPECT_EQ(group["options"].toArray(), (QJsonArray{"ogrenci", "ogretmen", "diger"}));
    EXPECT_EQ(group["page"].toInt(), 1);
    EXPECT_EQ(group["widgets"].toArray().size(), 3);
    // The object number is the first button's, as qpdf lists them.
    std::vector<int> buttons;
    // Only the object numbers are wanted here, so the returned value and states are ignored.
    qpdf_group(form, "uyelik", &buttons);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(group["xref"].toInt(), buttons.front());
    const std::string xref = std::to_string(buttons.front());
    const QJsonObject city = listed["il"];
    EXPECT_EQ(city["kind"].toString(), "combo");
    EXPECT_EQ(city["value"].toString(), "İzmir");
    EXPECT_EQ(city["options"].toArray().size(), 10);

    const auto text = cli({"fields", form});
    // The plain listing has one field a line, with tabs between name, kind, value, page, object
    // number and options, and " | " between the options.
    EXPECT_NE(text.out.find("uyelik\tradio\togrenci\t1\t" + xref + "\togrenci | ogretmen | diger\n"), std::string::npos)
        << text.out;

    // The same field by its object number.
    const test::Scratch files;
    const std::string out = files("xref.pdf");
    // The number is that of the first button, yet the value picks the third: --xref finds the
    // group, and --value decides which button is turned on.
    ASSERT_EQ(cli({"set-field", form, "--page", "1", "--xref", xref, "--value", "diger", "-o", out}).exit_code, 0);
    EXPECT_EQ(listed_field(out, "uyelik")["value"].toString(), "diger");
}

TEST(FormCommands, NewRadioGroupsAndComboBoxes) {
    const test::Scratch files;
    const std::string blank = files("bos.pdf"), radio = files("secim.pdf"), both = files("liste.pdf"),
                      filled = files("dolu.pdf");
    ASSERT_EQ(cli({"new-blank", "-o", blank}).exit_code, 0);
    // Options are separated by newlines. The empty line is dropped and the spaces around Belki are
    // trimmed, so three buttons are made, as the check of the options list shows.
    test::printed_xref(cli(
        {"add-radio", blank, "--page", "1", "--at", "60,740", "--options", "Evet\nHayır\n\n  Belki  ", "-o", radio}));
    test::printed_xref(
        cli({"add-combo", radio, "--page", "1", "--rect", "300,740,440,762", "--options", "İzmir\nMuğla", "-o", both}));
    // The names secim1 and liste1 were given by the add commands; no name was passed to them.
    ASSERT_EQ(cli({"set-field", both, "--name", "secim1", "--value", "Hayır", "-o", files("a.pdf")}).exit_code, 0);
    ASSERT_EQ(cli({"set-field", files("a.pdf"), "--name", "liste1", "--value", "Muğla", "-o", filled}).exit_code, 0);
    test::expect_qpdf_clean(filled);
    const QJsonObject group = listed_field(filled, "secim1");
    EXPECT_EQ(group["options"].toArray(), (QJsonArray{"Evet", "Hayır", "Belki"}));
    // Only the second button is on, and its state name keeps the ı of the option.
    EXPECT_EQ(qpdf_group(filled, "secim1"),
              std::make_pair(std::string("/Hayır"), std::vector<std::string>{"/Off", "/Hayır", "/Off"}));
    // Hayır is the button at index 1, so its count has to exceed those of both neighbours.
    const std::vector<int> dark = button_darkness(filled, group);
    EXPECT_GT(dark[1], dark[0] + 8);
    EXPECT_GT(dark[1], dark[2] + 8);
    // Each button shows its option beside it, in every reader.
    EXPECT_EQ(test::poppler_text(filled, 1, rect_of(group["widgets"][1]["rect"])), "Hayır");
    EXPECT_EQ(test::qpdf_fields(filled)["liste1"].value, "u:Muğla");
    EXPECT_EQ(test::poppler_text(filled, 1, {300, 740, 440, 762}), "Muğla");
}

TEST(FormCommands, ValuesAFieldDoesNotTakeAreRefused) {
    const test::Scratch files;
    const std::string out = files("yok.pdf");
    const std::string livecycle = (test::shared_dir() / "corpus/forms/livecycle-radio-checkbox.pdf").string();
    const std::string latex = (test::shared_dir() / "corpus/forms/pdflatex-forms.pdf").string();
    // A command that must fail, without its output option, and the exact message and exit code it
    // has to give.
    struct Refused {
        std::vector<std::string> args;
        std::string message;
        int status;
    };
    // A read-only field, an unknown radio option, a value missing from a combo list, a push
    // button, an unknown name and a radio group with a single option. For the unknown radio option
    // the message also names the options that exist.
    const Refused refused[] = {
        {{"set-field", livecycle, "--name", "formulier1[0].#subform[0].Selectievakje2[0]", "--value", "1"},
         "Bu alan salt okunur.\n",
         1},
        {{"set-field", fixture("lo-form.pdf"), "--name", "uyelik", "--value", "emekli"},
         "Bu seçenek yok: emekli. Seçenekler: ogrenci, ogretmen, diger.\n",
         1},
        {{"set-field", fixture("lo-form.pdf"), "--name", "il", "--value", "Van"}, "Bu seçenek listede yok: Van.\n", 1},
        {{"set-field", latex, "--name", "Submit", "--value", "x"}, "Bu alan bir düğme; değer almaz.\n", 1},
        {{"set-field", latex, "--name", "Adres", "--value", "x"}, "Bu adda form alanı yok: Adres\n", 1},
        {{"add-radio", fixture("lo-rapor.pdf"), "--page", "1", "--at", "60,740", "--options", "Tek"},
         "Seçenek grubu için en az iki seçenek yazın.\n",
         1},
    };
    for (const Refused& r : refused) {
        std::vector<std::string> args = r.args;
        args.insert(args.end(), {"-o", out});
        const auto result = cli(args);
        EXPECT_EQ(result.exit_code, r.status) << r.message;
        EXPECT_EQ(result.err, r.message);
        // All the cases share one output path, so a file written by any of them would be noticed
        // here.
        EXPECT_FALSE(std::filesystem::exists(out)) << r.message;
    }
    // A field is named either by --name or by --page with --xref. Giving both is a usage error
    // with exit code 2, unlike the refusals above, which end with 1.
    const auto both =
        cli({"set-field", latex, "--name", "Name", "--page", "1", "--xref", "15", "--value", "x", "-o", out});
    EXPECT_EQ(both.exit_code, 2);
}

}  // namespace
}  // namespace velumo
