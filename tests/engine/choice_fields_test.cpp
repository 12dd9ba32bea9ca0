/*
 * Checks how form fields are read from a PDF, filled in and created, with most weight on radio
 * groups, combo boxes and lists. A test opens a fixture, a hand-written PDF or a blank document,
 * changes a field by its name or by one of its widgets, and reads the result back through
 * form_fields or, with stored, straight from the PDF objects. Many checks run on
 * test::reopened(doc), so they see what was saved and not just what is in memory. Refused changes
 * are checked by the exact message that failure_of returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/forms/form_fields.h"
#include "engine/forms/forms.h"
#include "mupdf/guard.h"
#include "support/crafted_pdfs.h"
#include "support/failure_of.h"
#include "support/pdf_objects.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

using test::failure_of;

std::string shared(const std::string& file) { return (test::shared_dir() / file).string(); }

// Returns a reference into the vector it is given, so a caller that passes a temporary from
// form_fields must finish with it in the same expression or copy the field. An unknown name
// records a failure without stopping the test; the static field keeps the returned reference valid
// in that case.
const FormField& field(const std::vector<FormField>& fields, const std::string& name) {
    for (const FormField& f : fields)
        if (f.name == name)
            return f;
    static const FormField none;
    ADD_FAILURE() << "no field " << name;
    return none;
}

// Each widget's /AS and the field's /V as stored ("/name", or "(text)").
struct Stored {
    std::string value;
    std::vector<std::string> states;
};

// Reads the objects directly, without form_fields, so a test can tell a wrong /V or /AS from a
// wrong reading of it. States come in the order of f.widgets.
Stored stored(const mu::Document& doc, const FormField& f) {
    pdf_document* d = doc.pdf();
    Stored s;
    struct Value {
        int is_name;
        const char* text;
    };
    // This indirect reference is owned here and is dropped once the value has been copied into
    // s.value.
    pdf_obj* field = mu::call([&](fz_context* ctx) noexcept { return pdf_new_indirect(ctx, d, f.xref, 0); });
    // MuPDF raises errors with longjmp, which runs no C++ destructors, so the lambda hands back a
    // plain struct and the std::string is built outside it.
    const Value v = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* value = pdf_dict_get(ctx, field, PDF_NAME(V));
        return Value{pdf_is_name(ctx, value),
                     pdf_is_name(ctx, value) ? pdf_to_name(ctx, value) : pdf_to_text_string(ctx, value)};
    });
    // The slash keeps a name apart from a string with the same letters: the name /Off becomes
    // "/Off", the string (Off) becomes "Off".
    s.value = v.is_name ? "/" : "";
    s.value += v.text;
    mu::call([&](fz_context* ctx) noexcept { pdf_drop_obj(ctx, field); });
    for (const FieldWidget& w : f.widgets)
        s.states.push_back(mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* widget = pdf_new_indirect(ctx, d, w.xref, 0);
            // A widget without /AS gives an empty string, which is not equal to "Off". The pointer
            // stays usable after the drop below, because that releases the reference and not the
            // name it led to.
            const char* state = pdf_to_name(ctx, pdf_dict_get(ctx, widget, PDF_NAME(AS)));
            pdf_drop_obj(ctx, widget);
            return state;
        }));
    return s;
}

void set(mu::Document& doc, const std::string& name, const WidgetValue& value) { set_field_value(doc, name, value); }

TEST(FormFields, EveryFieldOfARealFormWithItsKindValueAndOptions) {
    const mu::Document doc = mu::Document::open_file(shared("fixtures-tr/lo-form.pdf"));
    const std::vector<FormField> fields = form_fields(doc);
    std::vector<std::string> names;
    for (const FormField& f : fields)
        names.push_back(f.name + ":" + kind_name(f.kind) + ":" + f.value);
    // Each entry is name:kind:value in form order, so an empty text field ends in a colon. A radio
    // group or checkbox reports the name of its state, without the slash that stored adds.
    EXPECT_EQ(names,
              (std::vector<std::string>{"adSoyad:text:", "dogumYeri:text:Iğdır", "eposta:text:", "uyelik:radio:ogrenci",
                                        "il:combo:İzmir", "bulten:checkbox:Yes", "kvkk:checkbox:Off"}));
    const FormField& group = field(fields, "uyelik");
    EXPECT_EQ(group.options, (std::vector<std::string>{"ogrenci", "ogretmen", "diger"}));
    // ASSERT stops the test here, since the lines below index the first two widgets.
    ASSERT_EQ(group.widgets.size(), 3u);
    for (const FieldWidget& w : group.widgets)
        EXPECT_EQ(w.page, 0);
    EXPECT_LT(group.widgets[0].rect.x0, group.widgets[1].rect.x0);
    EXPECT_EQ(field(fields, "il").options.size(), 10u);
    EXPECT_EQ(field(fields, "il").options[3], "Şanlıurfa");
    // A field with a single widget can share one dictionary with it, and then both have the same
    // object number.
    EXPECT_EQ(field(fields, "adSoyad").widgets.front().xref, field(fields, "adSoyad").xref);
}

TEST(RadioGroup, ExactlyTheChosenButtonIsOnAndTheValueIsItsName) {
    struct Case {
        const char* file;
        const char* field;
        const char* value;  // an on state, or what /Opt shows for a button
        std::string expected_value;
        std::vector<std::string> states;
    };
    // Each value is tried on a freshly opened file. Choosing "Off" clears the group: no button is
    // on and /V becomes /Off. In the livecycle case the shown text "2" belongs to the second
    // button, so the state stored is /1.
    const Case cases[] = {
        {"fixtures-tr/lo-form.pdf", "uyelik", "ogretmen", "/ogretmen", {"Off", "ogretmen", "Off"}},
        {"corpus/forms/acrobat-all-field-types.pdf",
         "RadioButtonGroup",
         "RadioButton02",
         "/RadioButton02",
         {"Off", "RadioButton02"}},
        // States /0 and /1; /Opt shows them as "1" and "2".
        {"corpus/forms/livecycle-radio-checkbox.pdf",
         "formulier1[0].#subform[0].LijstKeuzerondje[1]",
         "2",
         "/1",
         {"Off", "1"}},
        {"fixtures-tr/lo-form.pdf", "uyelik", "Off", "/Off", {"Off", "Off", "Off"}},
    };
    for (const Case& c : cases) {
        mu::Document doc = mu::Document::open_file(shared(c.file));
        set(doc, c.field, std::string(c.value));
        mu::Document saved = test::reopened(doc);
        // Copied, not bound as a reference: the vector from form_fields is gone at the end of this
        // line, and f is still needed below.
        const FormField f = field(form_fields(saved), c.field);
        const Stored s = stored(saved, f);
        EXPECT_EQ(s.value, c.expected_value) << c.file;
        EXPECT_EQ(s.states, c.states) << c.file;
    }
}

TEST(RadioGroup, AClickOnAButtonChoosesIt) {
    mu::Document doc = mu::Document::open_file(shared("fixtures-tr/lo-form.pdf"));
    const FormField group = field(form_fields(doc), "uyelik");
    // Goes by page and widget object number instead of field name. The form starts with "ogrenci"
    // on, so the check also proves that the old button is switched off.
    set_widget_value(doc, 0, group.widgets[2].xref, true);
    EXPECT_EQ(stored(doc, group).states, (std::vector<std::string>{"Off", "Off", "diger"}));
    EXPECT_EQ(field(form_fields(doc), "uyelik").value, "diger");
}

TEST(ChoiceFields, TakeTheirOptionsByValueOrByTheTextTheyShow) {
    mu::Document doc = mu::Document::open_file(shared("corpus/forms/acrobat-all-field-types.pdf"));
    set(doc, "ComboBox-DefaultValue", std::string("Opt02"));
    set(doc, "ListBox-DefaultValue", std::string("Opt03"));
    mu::Document form = mu::Document::open_file(shared("fixtures-tr/lo-form.pdf"));
    set(form, "il", std::string("Şanlıurfa"));
    const auto fields = form_fields(test::reopened(doc));
    EXPECT_EQ(field(fields, "ComboBox-DefaultValue").value, "Opt02");
    // The list is checked through values, which can hold several chosen rows, while the combo box
    // above has its one value.
    EXPECT_EQ(field(fields, "ListBox-DefaultValue").values, (std::vector<std::string>{"Opt03"}));
    EXPECT_EQ(field(form_fields(test::reopened(form)), "il").value, "Şanlıurfa");
    // A list's chosen rows are also given by index, as readers pick them.
    mu::Document saved = test::reopened(doc);
    pdf_document* d = saved.pdf();
    // /I holds zero-based rows, so Opt03, the third option, must give 2. Anything but exactly one
    // entry gives -1 and fails the check.
    const int index = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* f = pdf_new_indirect(ctx, d, field(form_fields(saved), "ListBox-DefaultValue").xref, 0);
        const int i = pdf_array_len(ctx, pdf_dict_get(ctx, f, PDF_NAME(I))) == 1
                          ? pdf_array_get_int(ctx, pdf_dict_get(ctx, f, PDF_NAME(I)), 0)
                          : -1;
        pdf_drop_obj(ctx, f);
        return i;
    });
    EXPECT_EQ(index, 2);
}

// One page with a multiple-choice list, an editable combo box, a read-only, a required and a
// length-limited text field.
mu::Bytes form_with_every_rule() {
    // The page's /Annots must name the same objects as /Fields in the catalog, because each of
    // these dictionaries is both field and widget.
    const std::string page_start = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [";
    // Objects are numbered by their place in this list, from 1, so a new entry in the middle would
    // shift the references after it. /Ff 2097152 is multi-select, 393216 is combo (131072) plus
    // editable (262144), 1 is read-only and 2 is required. In "diller" the last option is stored
    // as "de" and shown as "Almanca".
    return test::raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /DA (/Helv 10 Tf 0 g)"
        " /DR << /Font << /Helv 9 0 R >> >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page_start + "4 0 R 5 0 R 6 0 R 7 0 R 8 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [10 200 110 260] /FT /Ch /Ff 2097152 /T (diller)"
        " /Opt [(tr) (en) [(de) (Almanca)]] >>",
        "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [120 240 220 260] /FT /Ch /Ff 393216 /T (sehir) /Opt [(Van)] "
        ">>",
        "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [10 150 110 170] /FT /Tx /Ff 1 /T (sabit) /V (Eski) >>",
        "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [10 120 110 140] /FT /Tx /Ff 2 /T (zorunlu) /V (Dolu) >>",
        "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [10 90 110 110] /FT /Tx /MaxLen 3 /T (kisa) >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    });
}

TEST(FieldValues, ListsEditableCombosAndTheFieldsRules) {
    mu::Document doc = mu::Document::open_bytes(form_with_every_rule());
    set(doc, "diller", std::vector<std::string>{"tr", "Almanca"});
    set(doc, "sehir", std::string("Iğdır"));
    const auto fields = form_fields(test::reopened(doc));
    EXPECT_TRUE(field(fields, "diller").multi_select);
    // "Almanca" was set by its shown text and comes back as the stored value "de"; labels keep the
    // shown text.
    EXPECT_EQ(field(fields, "diller").values, (std::vector<std::string>{"tr", "de"}));
    EXPECT_EQ(field(fields, "diller").labels, (std::vector<std::string>{"tr", "en", "Almanca"}));
    EXPECT_TRUE(field(fields, "sehir").editable);
    // "Iğdır" is not among the options, which hold just "Van"; it is accepted because the combo
    // box is editable.
    EXPECT_EQ(field(fields, "sehir").value, "Iğdır");

    // One attempt for each rule: an option outside a list, a read-only field, an emptied required
    // field, four letters where three fit, and an unknown name.
    const std::pair<std::function<void()>, std::string> refused[] = {
        {[&] { set(doc, "diller", std::string("fr")); }, "Bu seçenek listede yok: fr."},
        {[&] { set(doc, "sabit", std::string("Yeni")); }, "Bu alan salt okunur."},
        {[&] { set(doc, "zorunlu", std::string()); }, "Bu alan zorunlu; boş bırakılamaz."},
        {[&] { set(doc, "kisa", std::string("dört")); }, "Bu alana en fazla 3 karakter yazılabilir."},
        {[&] { set(doc, "yok", std::string("x")); }, "Bu adda form alanı yok: yok"},
    };
    for (const auto& [attempt, message] : refused)
        EXPECT_EQ(failure_of(attempt), message);
    set(doc, "kisa", std::string("üçü"));  // three letters, six bytes
    // The limit of 3 counts characters; a count of bytes would refuse this value.
    EXPECT_EQ(field(form_fields(doc), "kisa").value, "üçü");
}

TEST(NewChoiceFields, ARadioGroupAndAComboBoxOfTheirOwn) {
    mu::Document doc = test::blank_document(1);
    const int first = add_radio_group(doc, 0, {100, 100}, "secim1", {"Evet", "Hayır", "Belki"});
    // The number returned by add_radio_group identifies a widget that leads back to its group.
    EXPECT_EQ(field_of_widget(doc, 0, first).name, "secim1");
    add_combo_box(doc, 0, {100, 200, 240, 222}, "liste1", {"İzmir", "Muğla"});
    set(doc, "secim1", std::string("Hayır"));
    set(doc, "liste1", std::string("Muğla"));
    mu::Document saved = test::reopened(doc);
    const auto fields = form_fields(saved);
    ASSERT_EQ(fields.size(), 2u);
    const FormField& group = field(fields, "secim1");
    EXPECT_EQ(group.kind, FieldKind::radio);
    EXPECT_EQ(group.options, (std::vector<std::string>{"Evet", "Hayır", "Belki"}));
    // The option text itself serves as the button's on state, letters outside ASCII included.
    EXPECT_EQ(stored(saved, group).states, (std::vector<std::string>{"Off", "Hayır", "Off"}));
    // One under the other, from the clicked point down.
    EXPECT_DOUBLE_EQ(group.widgets[0].rect.x0, 100);
    EXPECT_DOUBLE_EQ(group.widgets[0].rect.y0, 100);
    // y grows downwards here, so the second button starts below the bottom edge of the first.
    EXPECT_GT(group.widgets[1].rect.y0, group.widgets[0].rect.y1);
    // The chosen button shows its option beside it, and keeps that look when moved.
    move_widget(saved, 0, group.widgets[1].xref, 10, 0);
    // Read after the move, so the text must have survived it; fields was taken before and still
    // holds the old rectangles.
    const std::string shown = test::shown_text(saved, 0);
    EXPECT_NE(shown.find("Hayır"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Muğla"), std::string::npos) << shown;
    const FormField& combo = field(fields, "liste1");
    EXPECT_EQ(combo.kind, FieldKind::combo);
    EXPECT_EQ(combo.value, "Muğla");

    // "Off" is the state of a button that is not chosen, so an option of that name could not be
    // told from no choice.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"Tek"}, "Seçenek grubu için en az iki seçenek yazın."},
        {{"Bir", "Bir"}, "Seçenekler birbirinden farklı olmalı."},
        {{"Bir", "Off"}, "\"Off\" seçenek adı olarak kullanılamaz."},
    };
    for (const auto& [options, message] : refused)
        EXPECT_EQ(failure_of([&] { add_radio_group(doc, 0, {10, 10}, "secim2", options); }), message);
    // One option is enough for a combo box, unlike a radio group, but an empty list is refused.
    EXPECT_EQ(failure_of([&] {
                  add_combo_box(doc, 0, {10, 10, 150, 32}, "liste2", {});
              }),
              "Liste için en az bir seçenek yazın.");
}

}  // namespace
}  // namespace velumo::engine
