/*
 * Drives the modal dialogs for watermark, header and footer, password and metadata as a user
 * would, and checks the settings they return. An ask_ function blocks until its dialog is closed,
 * so a test first hands when_modal() a callback that reads the defaults, fills in controls and
 * presses OK or cancels, and only then makes the call. Controls are found by the Turkish text
 * shown beside or on them, so a changed label fails here too. A result without a value means that
 * the user cancelled or the entries were not accepted.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include "dialogs/document_dialogs.h"
#include "dialogs/stamp_dialogs.h"
#include "support/modal.h"

namespace velumo::app {
namespace {

using test::when_modal;

// The control of the form row with this label.
template <class Control>
Control* row(QWidget* dialog, const QString& label) {
    // Without a form layout `form` is null, the loop does not run and the failure below is
    // recorded. The label must match in full, so "Metin" would not find "Metin:", and the first of
    // two equal labels wins.
    auto* form = dialog->findChild<QFormLayout*>();
    for (int i = 0; form && i < form->rowCount(); ++i) {
        QLayoutItem* item = form->itemAt(i, QFormLayout::LabelRole);
        // A row may have no label item, or something other than a QLabel there; both give null and
        // the row is passed over.
        auto* text = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        if (text && text->text() == label)
            return qobject_cast<Control*>(form->itemAt(i, QFormLayout::FieldRole)->widget());
    }
    ADD_FAILURE() << "no row " << label.toStdString();
    return nullptr;
}

// Check boxes carry their own text, so they are searched through the whole dialog and not by form
// row.
QCheckBox* check_box(QWidget* dialog, const QString& text) {
    for (auto* box : dialog->findChildren<QCheckBox*>())
        if (box->text() == text)
            return box;
    ADD_FAILURE() << "no check box " << text.toStdString();
    return nullptr;
}

// Clicks the real button, so that whatever the dialog has connected to OK runs. cancel() below
// goes straight to reject() and has the signature when_modal() takes, so it can be passed by name.
void press_ok(QWidget* dialog) { dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }
void cancel(QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }

void expect_spin(QSpinBox* box, int value, int low, int high) {
    // Stops before a null box is dereferenced, but returns from this helper only; the calling test
    // goes on with the failure recorded.
    ASSERT_TRUE(box);
    EXPECT_EQ(box->value(), value);
    EXPECT_EQ(box->minimum(), low);
    EXPECT_EQ(box->maximum(), high);
}

TEST(WatermarkDialog, DefaultsRangesAndATrimmedText) {
    when_modal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Filigran");
        auto* text = row<QLineEdit>(dialog, "Metin");
        EXPECT_EQ(text->text(), "TASLAK");
        expect_spin(row<QSpinBox>(dialog, "Punto"), 54, 18, 120);
        expect_spin(row<QSpinBox>(dialog, "Açı"), 35, -80, 80);
        // Spaces at both ends, and Turkish capitals with single spaces between the words: the
        // result must lose the first and keep the rest. The size is left alone so that 54 comes
        // back from the default.
        text->setText("  GİZLİ ŞİRKET İÇİ ");
        row<QSpinBox>(dialog, "Açı")->setValue(-35);
        press_ok(dialog);
    });
    const auto settings = ask_watermark(nullptr);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->text, "GİZLİ ŞİRKET İÇİ");
    EXPECT_EQ(settings->size, 54);
    EXPECT_EQ(settings->angle, -35);

    // Three spaces trim to nothing, and pressing OK then gives no settings, the same result as
    // cancelling.
    when_modal([](QWidget* dialog) {
        row<QLineEdit>(dialog, "Metin")->setText("   ");
        press_ok(dialog);
    });
    EXPECT_FALSE(ask_watermark(nullptr));
    when_modal(cancel);
    EXPECT_FALSE(ask_watermark(nullptr));
}

TEST(HeaderFooterDialog, DefaultsAndTemplatesAsTyped) {
    when_modal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Üstbilgi ve sayfa numarası");
        // The hint is not the label of a form row, so row() cannot find it and all the labels of
        // the dialog are compared.
        bool hint = false;
        for (auto* label : dialog->findChildren<QLabel*>())
            hint |= label->text() == "Yer tutucular: {n} sayfa numarası, {toplam} sayfa sayısı.";
        EXPECT_TRUE(hint);
        EXPECT_EQ(row<QLineEdit>(dialog, "Üstbilgi")->text(), "");
        EXPECT_EQ(row<QLineEdit>(dialog, "Altbilgi")->text(), "{n} / {toplam}");
        expect_spin(row<QSpinBox>(dialog, "Punto"), 10, 8, 28);
        expect_spin(row<QSpinBox>(dialog, "İlk numara"), 1, 1, 99999);
        EXPECT_FALSE(check_box(dialog, "Yalnızca bu sayfa")->isChecked());
        // The outer spaces are there to come back unchanged, unlike those of the watermark text.
        // The footer and the size are not touched, so their defaults must be returned.
        row<QLineEdit>(dialog, "Üstbilgi")->setText("  Rapor {n} ");
        row<QSpinBox>(dialog, "İlk numara")->setValue(5);
        check_box(dialog, "Yalnızca bu sayfa")->setChecked(true);
        press_ok(dialog);
    });
    const auto settings = ask_header_footer(nullptr);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->header, "  Rapor {n} ");
    EXPECT_EQ(settings->footer, "{n} / {toplam}");
    EXPECT_EQ(settings->size, 10);
    EXPECT_EQ(settings->start, 5);
    EXPECT_TRUE(settings->only_this);

    // Spaces for the header and no footer: nothing, and no message.
    when_modal([](QWidget* dialog) {
        row<QLineEdit>(dialog, "Üstbilgi")->setText("   ");
        row<QLineEdit>(dialog, "Altbilgi")->clear();
        press_ok(dialog);
    });
    EXPECT_FALSE(ask_header_footer(nullptr));
    when_modal(cancel);
    EXPECT_FALSE(ask_header_footer(nullptr));
}

TEST(PasswordDialog, HiddenEntriesDefaultsAndTheOwnerFallback) {
    when_modal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Parola");
        auto* user = row<QLineEdit>(dialog, "Açma parolası");
        auto* repeat = row<QLineEdit>(dialog, "Parola (tekrar)");
        auto* owner = row<QLineEdit>(dialog, "Sahip parolası");
        EXPECT_EQ(user->echoMode(), QLineEdit::Password);
        EXPECT_EQ(repeat->echoMode(), QLineEdit::Password);
        EXPECT_EQ(owner->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(check_box(dialog, "Yazdırmaya izin ver")->isChecked());
        EXPECT_TRUE(check_box(dialog, "Metin kopyalamaya izin ver")->isChecked());
        EXPECT_FALSE(check_box(dialog, "Düzenlemeye izin ver")->isChecked());
        // The password has a space at either end and letters outside ASCII, and must come back
        // exactly so. The owner entry stays empty, and the settings then carry the opening
        // password as the owner's too.
        user->setText(" şifreĞİ ");
        repeat->setText(" şifreĞİ ");
        // Only printing is switched off. Copying must then come back allowed and editing refused,
        // as the defaults had them, which shows that the three boxes are not mixed up.
        check_box(dialog, "Yazdırmaya izin ver")->setChecked(false);
        press_ok(dialog);
    });
    auto settings = ask_password_settings(nullptr);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->user_pw, " şifreĞİ ");
    EXPECT_EQ(settings->owner_pw, " şifreĞİ ");
    EXPECT_FALSE(settings->allow_print);
    EXPECT_TRUE(settings->allow_copy);
    EXPECT_FALSE(settings->allow_edit);

    // With an owner password given, the fallback must not replace it. The settings variable is
    // used again, so the values checked come from this second call.
    when_modal([](QWidget* dialog) {
        row<QLineEdit>(dialog, "Açma parolası")->setText("açma");
        row<QLineEdit>(dialog, "Parola (tekrar)")->setText("açma");
        row<QLineEdit>(dialog, "Sahip parolası")->setText("sahip");
        check_box(dialog, "Düzenlemeye izin ver")->setChecked(true);
        press_ok(dialog);
    });
    settings = ask_password_settings(nullptr);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->owner_pw, "sahip");
    EXPECT_TRUE(settings->allow_edit);

    when_modal(cancel);
    EXPECT_FALSE(ask_password_settings(nullptr));
}

// A mismatch is refused and the dialog comes back for another try, the rest kept as typed.
TEST(PasswordDialog, TheTwoEntriesMustAgree) {
    QString notice;
    when_modal([&](QWidget* dialog) {
        row<QLineEdit>(dialog, "Açma parolası")->setText("doğru");
        // Differs from the first entry in one letter, g for ğ, so a comparison that folded Turkish
        // letters to ASCII would wrongly accept it.
        row<QLineEdit>(dialog, "Parola (tekrar)")->setText("dogru");
        row<QLineEdit>(dialog, "Sahip parolası")->setText("sahip");
        press_ok(dialog);
        // Set up once press_ok() has returned, so the notice must open after the click is over;
        // one that blocked inside the click would find no callback waiting. `dialog` is captured
        // by value because it is a parameter of the outer callback, which has returned when this
        // one runs.
        when_modal([&, dialog](QWidget* box) {
            notice = static_cast<QMessageBox*>(box)->text();
            static_cast<QMessageBox*>(box)->accept();
            when_modal([&, dialog](QWidget* again) {
                // The same dialog object comes back, not a new one. Only the repeated entry was
                // cleared, so typing that one again is enough for the result to hold "doğru" and
                // "sahip".
                EXPECT_EQ(again, dialog);
                EXPECT_EQ(row<QLineEdit>(again, "Parola (tekrar)")->text(), "");
                EXPECT_EQ(row<QLineEdit>(again, "Sahip parolası")->text(), "sahip");
                row<QLineEdit>(again, "Parola (tekrar)")->setText("doğru");
                press_ok(again);
            });
        });
    });
    // The whole chain of dialog, notice and dialog again runs inside this one call, so the locals
    // captured by reference are still alive.
    const auto settings = ask_password_settings(nullptr);
    EXPECT_EQ(notice, "Parolalar eşleşmiyor. Açma parolasını iki kez aynı yazın.");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->user_pw, "doğru");
    EXPECT_EQ(settings->owner_pw, "sahip");
}

TEST(PasswordDialog, AnEmptyOpeningPasswordIsRefusedWithANotice) {
    QString notice, notice_title;
    when_modal([&](QWidget* dialog) {
        row<QLineEdit>(dialog, "Sahip parolası")->setText("sahip");
        press_ok(dialog);
        when_modal([&](QWidget* box) {
            notice = static_cast<QMessageBox*>(box)->text();
            notice_title = box->windowTitle();
            static_cast<QMessageBox*>(box)->accept();
        });
    });
    // After this notice the call ends without settings. No callback is set for a second showing of
    // the dialog, unlike after a mismatch.
    EXPECT_FALSE(ask_password_settings(nullptr));
    EXPECT_EQ(notice, "Açma parolası boş bırakılamaz.");
    EXPECT_EQ(notice_title, "Parola");
}

TEST(MetadataDialog, PrefilledAndReturnedAsTyped) {
    // The values are looked up by key. "format" and "creator" stand among them although the result
    // checked below has no use for them, and the empty subject must prefill an empty field.
    const std::vector<std::pair<std::string, std::string>> current = {
        {"format", "PDF 1.6"}, {"title", "Çamlıköy Raporu"},     {"author", "Ayşe Işıkoğlu"},
        {"subject", ""},       {"keywords", "kütüphane, Iğdır"}, {"creator", "Writer"}};
    when_modal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Belge bilgisi");
        EXPECT_EQ(row<QLineEdit>(dialog, "Başlık")->text(), "Çamlıköy Raporu");
        EXPECT_EQ(row<QLineEdit>(dialog, "Yazar")->text(), "Ayşe Işıkoğlu");
        EXPECT_EQ(row<QLineEdit>(dialog, "Konu")->text(), "");
        EXPECT_EQ(row<QLineEdit>(dialog, "Anahtar sözcükler")->text(), "kütüphane, Iğdır");
        row<QLineEdit>(dialog, "Yazar")->clear();
        row<QLineEdit>(dialog, "Konu")->setText(" Kütüphane ");
        press_ok(dialog);
    });
    const auto fields = ask_metadata(nullptr, current);
    ASSERT_TRUE(fields);
    // Title and keywords were not edited and must survive the round trip. The cleared author comes
    // back as an empty string, and the subject keeps its outer spaces.
    EXPECT_EQ(fields->title, "Çamlıköy Raporu");
    EXPECT_EQ(fields->author, "");
    EXPECT_EQ(fields->subject, " Kütüphane ");
    EXPECT_EQ(fields->keywords, "kütüphane, Iğdır");

    when_modal(cancel);
    EXPECT_FALSE(ask_metadata(nullptr, current));
}

}  // namespace
}  // namespace velumo::app
