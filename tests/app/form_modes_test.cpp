/*
 * Works the form tools by clicking on the first page and compares the fields read back from the
 * document. A test picks a mode, queues the answer to any dialog the click will open, clicks, and
 * then looks at the field, the status or the selection box. Existing fields are changed in two
 * steps: a click shows the field in the selection box, and the apply button writes the new value.
 * Where a click must change nothing, the undo count is compared before and after.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "engine/forms/form_fields.h"
#include "support/modal.h"
#include "support/test_paths.h"
#include "viewer/pointer_events.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

using test::when_modal;

class FormModes : public test::WindowTest {
protected:
    void choose(const QString& mode) { window->mode_buttons(mode).front()->click(); }
    void click_at(double x, double y) {
        // Maps a position on page index 0 to the canvas. Press and release fall on the same point,
        // so this is a click and not a drag.
        const QPointF p = on_canvas(0, x, y);
        test::press(canvas(), p);
        test::release(canvas(), p);
    }
    // Looks the field up in the document on each call, so a test sees the state after its last
    // action. A missing field fails by name and yields a default one, which lets the later
    // comparisons fail instead of reading an empty optional.
    engine::FormField field(const std::string& name) {
        const auto found = engine::field_named(window->controller().session().doc(), name);
        EXPECT_TRUE(found) << name;
        return found.value_or(engine::FormField{});
    }
    // Answers the choice field dialog with its proposed name and these options.
    static void answer_options(const QString& options) {
        // The options are copied because the dialog opens after this function has returned; it
        // must therefore be called before the click.
        when_modal([options](QWidget* d) {
            d->findChild<QPlainTextEdit*>("fieldOptions")->setPlainText(options);
            static_cast<QDialog*>(d)->accept();
        });
    }
};

TEST_F(FormModes, RadioGroupsAndComboBoxesAreMadeWithTheirOptions) {
    open(test::fixture("lo-rapor.pdf"));
    choose("radio");
    EXPECT_EQ(mode_help()->text(), "Seçenek grubu: ilk düğmenin yerine tıklayın, seçenekleri birer satıra yazın.");
    // The blank line is dropped and the space after "Belki" trimmed, so four lines give three
    // options.
    answer_options("Evet\nHayır\n\nBelki ");
    click_at(60, 60);
    EXPECT_EQ(status(), "Seçenek grubu eklendi");
    // The name the dialog proposed, since the answer fills in only the options.
    const engine::FormField group = field("secim1");
    EXPECT_EQ(group.kind, engine::FieldKind::radio);
    EXPECT_EQ(group.options, (std::vector<std::string>{"Evet", "Hayır", "Belki"}));

    choose("combo");
    answer_options("İzmir\nMuğla");
    click_at(300, 60);
    EXPECT_EQ(status(), "Açılır liste eklendi");
    // Numbered on its own: the group made before does not turn this into "liste2".
    const engine::FormField combo = field("liste1");
    EXPECT_EQ(combo.kind, engine::FieldKind::combo);
    ASSERT_EQ(combo.widgets.size(), 1u);
    EXPECT_DOUBLE_EQ(combo.widgets[0].rect.width(), 140);  // the smallest box, as a click places it

    // A group of one option is refused with the reason, and nothing is added.
    choose("radio");
    QString warning;
    answer_options("Tek");
    // The click opens two dialogs, first the options and then the refusal. The second function
    // limits this answer to message boxes, so it cannot take the options dialog by mistake.
    when_modal(
        [&](QWidget* d) {
            if (auto* box = qobject_cast<QMessageBox*>(d)) {
                warning = box->text();
                box->accept();
            }
        },
        [](QWidget* d) { return qobject_cast<QMessageBox*>(d) != nullptr; });
    // Taken after the two successful additions, so only the refused one could change it.
    const std::size_t steps = window->controller().session().undo_count();
    click_at(60, 300);
    EXPECT_EQ(warning, "İşlem tamamlanamadı.\n\nSeçenek grubu için en az iki seçenek yazın.");
    EXPECT_EQ(window->controller().session().undo_count(), steps);
}

TEST_F(FormModes, AClickChoosesARadioButtonAndChoicesComeFromADropDown) {
    open(test::fixture("lo-form.pdf"));
    choose("select");
    click_at(274, 236);  // the button "ogretmen"
    EXPECT_EQ(status(), "Seçenek işaretlendi");
    EXPECT_EQ(field("uyelik").value, "ogretmen");
    ASSERT_TRUE(selection_box()->isVisible());
    EXPECT_TRUE(selection_choice()->isVisible());
    // The item's data is compared, not its visible text, because the field stores that value.
    EXPECT_EQ(selection_choice()->currentData().toString(), "ogretmen");
    EXPECT_EQ(selection_choice()->count(), 3);
    // A click on the button that is on already only shows it.
    const std::size_t steps = window->controller().session().undo_count();
    click_at(274, 236);
    EXPECT_EQ(window->controller().session().undo_count(), steps);

    click_at(250, 270);  // the combo box "il"
    ASSERT_TRUE(selection_choice()->isVisible());
    // The selection box shows one editor at a time: the drop-down for choices and the text line
    // for text fields, as the click on "adSoyad" below shows in reverse.
    EXPECT_FALSE(selection_value()->isVisible());
    EXPECT_EQ(selection_choice()->currentText(), "İzmir");
    // findData() searches by stored value and gives -1 when it is absent, which would clear the
    // choice.
    selection_choice()->setCurrentIndex(selection_choice()->findData("Şanlıurfa"));
    selection_apply()->click();
    EXPECT_EQ(status(), "Form alanı güncellendi");
    EXPECT_EQ(field("il").value, "Şanlıurfa");

    click_at(300, 133);  // the text field "adSoyad"
    ASSERT_TRUE(selection_value()->isVisible());
    EXPECT_FALSE(selection_choice()->isVisible());
    selection_value()->setText("İğdır Şubesi");
    selection_apply()->click();
    EXPECT_EQ(field("adSoyad").value, "İğdır Şubesi");
}

TEST_F(FormModes, AReadOnlyFieldIsNotChanged) {
    open(test::shared_dir() / "corpus/forms/livecycle-radio-checkbox.pdf");
    const engine::FormField locked = field("formulier1[0].#subform[0].Selectievakje2[0]");
    // Checked first, because on a writable field the refusal expected below would not be tested at
    // all.
    ASSERT_TRUE(locked.read_only);
    choose("select");
    // The click goes to the middle of the field's first widget, so the test needs no fixed
    // coordinates.
    const Rect r = locked.widgets.front().rect;
    click_at((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    ASSERT_TRUE(selection_check()->isVisible());
    // Alters only the check box in the selection box; the refusal comes when the change is
    // applied.
    selection_check()->setChecked(true);
    QString warning;
    when_modal([&](QWidget* d) {
        warning = static_cast<QMessageBox*>(d)->text();
        static_cast<QMessageBox*>(d)->accept();
    });
    selection_apply()->click();
    EXPECT_EQ(warning, "İşlem tamamlanamadı.\n\nBu alan salt okunur.");
    // Read again from the document: the value is still off although the check box was set.
    EXPECT_EQ(field("formulier1[0].#subform[0].Selectievakje2[0]").value, "Off");
}

}  // namespace
}  // namespace velumo::app
