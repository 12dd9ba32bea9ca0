/*
 * Checks the e-mail dialog, the update box and the reading of start arguments without a main
 * window. A blocking dialog is answered by a handler that when_modal arms before the call. The
 * update tests hand ask_update its settings, an ini file in a temporary folder, and a function
 * that notes addresses instead of opening them, so neither the user's settings nor a browser is
 * touched.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include "dialogs/email_dialog.h"
#include "dialogs/update_dialog.h"
#include "start_arguments.h"
#include "support/modal.h"

namespace velumo::app {
namespace {

using test::when_modal;

// The first text is what the list shows and the second is the key a request returns; index 1
// therefore gives "outlook".
const QList<services::EmailClient> mac_clients{{"Apple Mail", "mail"}, {"Microsoft Outlook", "outlook"}};

TEST(EmailDialog, LayoutAndDefaults) {
    EmailDialog dialog(nullptr, mac_clients);
    EXPECT_EQ(dialog.windowTitle(), "E-posta ile gönder");
    EXPECT_GE(dialog.minimumWidth(), 420);
    // findChild returns the first label it meets, so this check depends on the introduction coming
    // before the form's labels.
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), "Düzenlenen PDF Velumo Pro üzerinden e-postaya eklenir.");
    auto* form = dialog.findChild<QFormLayout*>();
    ASSERT_TRUE(form);
    QStringList rows;
    for (int i = 0; i < form->rowCount(); ++i)
        rows << static_cast<QLabel*>(form->itemAt(i, QFormLayout::LabelRole)->widget())->text();
    EXPECT_EQ(rows, (QStringList{"Uygulama", "Konu", "Mesaj"}));
    EXPECT_EQ(dialog.client_box()->count(), 2);
    EXPECT_EQ(dialog.client_box()->currentText(), "Apple Mail");
    EXPECT_EQ(dialog.subject_edit()->text(), "");
    EXPECT_EQ(dialog.subject_edit()->placeholderText(), "Konu");
    EXPECT_EQ(dialog.body_edit()->text(), "Velumo Pro ile düzenlenen belge ekte.");
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "Ekle ve aç");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Vazgeç");
}

TEST(EmailDialog, OkGivesTheClientKeyAndTrimmedTextsCancelNothing) {
    when_modal([](QWidget* modal) {
        auto* dialog = static_cast<EmailDialog*>(modal);
        dialog->client_box()->setCurrentIndex(1);
        // Only the spaces at the ends may go: the quotes and $HOME must come through unchanged.
        dialog->subject_edit()->setText("  Teklif \"Mart\" $HOME  ");
        dialog->body_edit()->setText("   ");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    const auto request = ask_email_send(nullptr, mac_clients);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->client, "outlook");
    EXPECT_EQ(request->subject, "Teklif \"Mart\" $HOME");
    // A message of nothing but spaces is trimmed to an empty one; the default text is not put
    // back.
    EXPECT_EQ(request->body, "");

    // Armed anew for the second dialog. Rejecting it gives an empty result rather than a request
    // with empty fields.
    when_modal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(ask_email_send(nullptr));
}

// Filled in two steps: the handler records what the box looks like while it is open, then
// ask_update supplies the choice and, through the callback, the addresses it wanted opened.
struct UpdateBoxRun {
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    UpdateChoice choice;
    QList<QUrl> opened;
};

// Shows the box for `info`, records what it shows, and presses the button labelled `press`.
UpdateBoxRun run_update_box(const services::UpdateInfo& info, QSettings& settings, const QString& press) {
    UpdateBoxRun run;
    when_modal([&run, press](QWidget* modal) {
        auto* box = static_cast<QMessageBox*>(modal);
        run.title = box->windowTitle();
        run.text = box->text();
        run.format = box->textFormat();
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        // The loop goes on after the press so that the labels of the remaining buttons are
        // recorded too.
        for (QAbstractButton* button : box->buttons()) {
            run.buttons << button->text();
            if (button->text() == press)
                button->click();
        }
        // An empty `press` stands for closing the box without choosing a button.
        if (press.isEmpty())
            box->reject();
    });
    run.choice = ask_update(nullptr, info, settings, [&run](const QUrl& url) { run.opened << url; });
    // The order of a message box's buttons depends on the platform, so they are sorted for
    // comparison. "İndir" comes last because İ lies beyond the ASCII letters.
    run.buttons.sort();
    return run;
}

TEST(UpdateBox, ShowsTheVersionAndNotesAndActsOnTheAnswer) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("ayarlar.ini"), QSettings::IniFormat);
    const services::UpdateInfo update{"2.3.0", "https://ornek.com/indir", "Daha hızlı açılış.", false};

    auto download = run_update_box(update, settings, "İndir");
    EXPECT_EQ(download.title, "Velumo Pro güncelleme");
    EXPECT_EQ(download.text, "Velumo Pro 2.3.0 yayınlandı.\n\nDaha hızlı açılış.");
    EXPECT_EQ(download.buttons, (QStringList{"Bu sürümü atla", "Daha sonra", "İndir"}));
    EXPECT_EQ(download.choice, UpdateChoice::download);
    EXPECT_EQ(download.opened, QList<QUrl>{QUrl("https://ornek.com/indir")});

    auto later = run_update_box(update, settings, "Daha sonra");
    EXPECT_EQ(later.choice, UpdateChoice::later);
    EXPECT_TRUE(later.opened.isEmpty());
    // Choosing later leaves no record, so the same version can be offered again.
    EXPECT_FALSE(settings.contains("update_skip_2.3.0"));
    EXPECT_EQ(run_update_box(update, settings, "").choice, UpdateChoice::later);  // closed

    auto skip = run_update_box({"2.3.0", "https://ornek.com/indir", "", false}, settings, "Bu sürümü atla");
    EXPECT_EQ(skip.text, "Velumo Pro 2.3.0 yayınlandı.\n\nYeni sürüm hazır.");
    EXPECT_EQ(skip.choice, UpdateChoice::skip);
    // The key ends in the version, so skipping 2.3.0 says nothing about a later one.
    EXPECT_EQ(settings.value("update_skip_2.3.0"), true);
}

TEST(UpdateBox, MandatoryHasNoSkipAndOnlyWebAddressesAreOpened) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("ayarlar.ini"), QSettings::IniFormat);
    auto mandatory = run_update_box({"3.0", "https://ornek.com/indir", "", true}, settings, "Daha sonra");
    EXPECT_EQ(mandatory.buttons, (QStringList{"Daha sonra", "İndir"}));

    auto unsafe = run_update_box({"3.0", "file:///etc/passwd", "", false}, settings, "İndir");
    // The answer is still reported as download; it is the file: address that is not passed on for
    // opening.
    EXPECT_EQ(unsafe.choice, UpdateChoice::download);
    EXPECT_TRUE(unsafe.opened.isEmpty());
}

// What the service says is shown as it is: markup stays text, and its links are not links.
TEST(UpdateBox, TheAnswerIsShownAsPlainText) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("ayarlar.ini"), QSettings::IniFormat);
    const QString notes = "<b>Kalın</b> <a href=\"file:///etc/passwd\">tıklayın</a>";
    auto shown = run_update_box({"2.3.0<img src=x>", "https://ornek.com/indir", notes, false}, settings, "Daha sonra");
    // This is the check that matters for display: text() returns the raw string in any format, but
    // with Qt's automatic format the tags could be drawn as markup.
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(shown.text, "Velumo Pro 2.3.0<img src=x> yayınlandı.\n\n" + notes);
    EXPECT_TRUE(shown.opened.isEmpty());
}

TEST(StartArguments, EveryFileInOrderAndEverythingAfterTheEndOfOptions) {
    // The program's own name is dropped, and so is an option such as "-x". The first "--" ends the
    // options, so a second one counts as a file. A file: address becomes a decoded path when its
    // host is empty or localhost; with another host, such as "sunucu", it stays an address.
    const std::pair<QStringList, QStringList> cases[] = {
        {{"velumo"}, {}},
        {{"velumo", "a.pdf", "-x", "b.pdf", "velumo:?path=%2Fc.pdf"}, {"a.pdf", "b.pdf", "velumo:?path=%2Fc.pdf"}},
        {{"velumo", "--", "-odd-name.pdf", "--"}, {"-odd-name.pdf", "--"}},
        {{"velumo", "file:///home/ay%C5%9Fe/a%20b.pdf", "file://localhost/tmp/c.pdf"},
         {"/home/ayşe/a b.pdf", "/tmp/c.pdf"}},
        {{"velumo", "file://sunucu/paylasim/a.pdf", "https://ornek.com/a.pdf"},
         {"file://sunucu/paylasim/a.pdf", "https://ornek.com/a.pdf"}},
    };
    for (const auto& [arguments, files] : cases)
        EXPECT_EQ(file_arguments(arguments), files) << arguments.join(' ').toStdString();
}

}  // namespace
}  // namespace velumo::app
