/*
 * Drives watermarks, headers, passwords, owner permissions and metadata through a whole window and
 * checks the document, the status text and the saved file. A test queues its answers with
 * when_modal or answer_box and then runs the command, which blocks until they have closed its
 * dialogs; where one dialog leads to another, the second answer is queued from inside the first.
 * Content edits are counted as undo steps, while a password change is only pending on the session
 * until a save writes it, so those tests look at the file on disk before and after.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

#include <functional>

#include "commands/export_commands.h"
#include "commands/mode_commands.h"
#include "commands/page_commands.h"
#include "commands/protection_commands.h"
#include "commands/share_commands.h"
#include "commands/stamping_commands.h"
#include "commands/update_commands.h"
#include "engine/document/document_info.h"
#include "engine/text/plain_text.h"
#include "permission_strip.h"
#include "support/modal.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

using test::when_modal;

// Goes through the button, so the dialog's own Ok handling runs.
void press_ok(QWidget* dialog) { dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }

// Answers the next message box and records its text.
void answer_box(QString* text, QMessageBox::StandardButton button) {
    // The handler runs later, while the box is open, so `text` has to point at a string that
    // outlives the command being tested.
    when_modal([text, button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        *text = box->text();
        box->button(button)->click();
    });
}

QByteArray file_bytes(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string metadata_value(const mu::Document& doc, const std::string& key) {
    for (const auto& [name, value] : engine::metadata_dict(doc))
        if (name == key)
            return value;
    // Keeps an absent key apart from one whose value is empty, which the metadata test expects for
    // a cleared author.
    return "(missing key)";
}

class DocumentTools : public test::WindowTest {
protected:
    mu::Document& doc() { return window->controller().session().doc(); }
    int occurrences(int page, const std::string& text) {
        const std::string page_text = engine::page_plain_text(doc(), page);
        int count = 0;
        // The search resumes one byte after a hit, so overlapping matches count too: "aa" is found
        // twice in "aaa".
        for (auto at = page_text.find(text); at != std::string::npos; at = page_text.find(text, at + 1))
            ++count;
        return count;
    }
    // With `failure`, the message box that follows is answered and its text kept there.
    void watermark(const QString& text, int size, QString* failure = nullptr) {
        // The answer to a failure box is queued before Ok is pressed, because that press is what
        // leads to the box. Size and angle are told apart by the order of the spin boxes in the
        // dialog, so a new one placed before them would break this helper.
        when_modal([text, size, failure](QWidget* dialog) {
            dialog->findChild<QLineEdit*>()->setText(text);
            const auto spins = dialog->findChildren<QSpinBox*>();
            spins[0]->setValue(size);
            spins[1]->setValue(0);  // the angle
            if (failure)
                answer_box(failure, QMessageBox::Ok);
            press_ok(dialog);
        });
        window->stamping().watermark();
    }
};

// No document is opened here, so each command has to stop at the message. A command that opened
// its own dialog instead would fail the cast to QMessageBox in answer_box.
TEST_F(DocumentTools, EveryToolAsksForADocumentFirst) {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"watermark", [this] { window->stamping().watermark(); }},
        {"header_footer", [this] { window->stamping().header_footer(); }},
        {"set_password", [this] { window->protection().set_password(); }},
        {"clear_password", [this] { window->protection().clear_password(); }},
        {"edit_metadata", [this] { window->protection().edit_metadata(); }},
        {"email_document", [this] { window->sharing().email_document(); }},
    };
    for (const auto& [name, command] : commands) {
        QString shown;
        answer_box(&shown, QMessageBox::Ok);
        command();
        EXPECT_EQ(shown, "Önce bir PDF açın.") << name;
    }
}

TEST_F(DocumentTools, WatermarkIsOneUndoStepEachTime) {
    open(test::pdf_file(test::scratch_dir(), "a.pdf", 2));
    watermark("GİZLİ ŞİRKET", 54);
    EXPECT_EQ(status(), "Filigran eklendi");
    EXPECT_EQ(occurrences(0, "GİZLİ ŞİRKET"), 1);
    EXPECT_EQ(occurrences(1, "GİZLİ ŞİRKET"), 1);
    EXPECT_TRUE(window->controller().dirty());

    watermark("GİZLİ ŞİRKET", 54);
    // The same text again adds a second mark rather than replacing the first, and one undo takes
    // it off both pages.
    EXPECT_EQ(occurrences(1, "GİZLİ ŞİRKET"), 2);
    EXPECT_EQ(window->controller().session().undo_count(), 2u);
    window->undo();
    EXPECT_EQ(occurrences(0, "GİZLİ ŞİRKET"), 1);  // only the second is gone
    EXPECT_EQ(occurrences(1, "GİZLİ ŞİRKET"), 1);
}

TEST_F(DocumentTools, CancelledOrBlankWatermarkChangesNothing) {
    open(test::pdf_file(test::scratch_dir(), "a.pdf", 1));
    when_modal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    window->stamping().watermark();
    // Accepted with Ok, but spaces alone are no text; no undo step may appear.
    watermark("   ", 54);
    EXPECT_EQ(window->controller().session().undo_count(), 0u);
    EXPECT_FALSE(window->controller().dirty());
}

TEST_F(DocumentTools, WatermarkThatCannotFitIsReportedAndLeavesThePagesAlone) {
    open(test::pdf_file(test::scratch_dir(), "a.pdf", 1));
    QString shown;
    // 60 words make 299 characters, which at 120 points and angle 0 is more than the page can
    // hold. The command must fail as a whole, leaving neither text nor an undo step.
    watermark(QString("UZUN ").repeated(60).trimmed(), 120, &shown);
    EXPECT_EQ(shown, "İşlem tamamlanamadı.\n\nFiligran sayfaya sığmadı. Metni kısaltın veya puntoyu düşürün.");
    EXPECT_EQ(occurrences(0, "UZUN"), 0);
    EXPECT_EQ(window->controller().session().undo_count(), 0u);
}

TEST_F(DocumentTools, FooterOnlyOnTheCurrentPageCountsTheWholeDocument) {
    open(test::pdf_file(test::scratch_dir(), "a.pdf", 10));
    part<QAction>("continuousScroll")->trigger();  // one page at a time: scrolling cannot move the current page
    window->render().go_page(3);
    when_modal([](QWidget* dialog) {
        dialog->findChild<QCheckBox*>()->setChecked(true);  // the footer keeps its "{n} / {toplam}"
        press_ok(dialog);
    });
    window->stamping().header_footer();
    EXPECT_EQ(status(), "Üstbilgi eklendi");
    // Page indexes start at 0, so index 3 carries "4 / 10": the total stays 10 though just one
    // page is stamped.
    for (int page = 0; page < 10; ++page)
        EXPECT_EQ(occurrences(page, " / 10"), page == 3 ? 1 : 0) << page;
    EXPECT_EQ(occurrences(3, "4 / 10"), 1);

    when_modal([](QWidget* dialog) {
        const auto edits = dialog->findChildren<QLineEdit*>();
        // Only the exact token {n} is replaced; the capital and the spaced forms stay as typed.
        edits[0]->setText("Rapor {N} { n } s.{n}");
        edits[1]->clear();
        // Numbering from 5 gives 5 on the first page and 5 + 9 = 14 on the tenth.
        dialog->findChildren<QSpinBox*>()[1]->setValue(5);  // the first number
        press_ok(dialog);
    });
    window->stamping().header_footer();
    EXPECT_EQ(occurrences(0, "Rapor {N} { n } s.5"), 1);
    EXPECT_EQ(occurrences(9, "Rapor {N} { n } s.14"), 1);
    EXPECT_EQ(occurrences(0, " / 10"), 0);  // no footer this time
    EXPECT_EQ(window->controller().session().undo_count(), 2u);
}

TEST_F(DocumentTools, PasswordIsAppliedBySavingNotBeforeIt) {
    const auto path = test::pdf_file(test::scratch_dir(), "a.pdf", 1);
    const QByteArray on_disk = file_bytes(path);
    open(path);
    // Fills both password fields alike, then answers the question about saving at once. That
    // answer is queued before Ok, as the question opens only after the first dialog is accepted.
    auto set_password = [this](const QString& password, QMessageBox::StandardButton save_now, QString* question) {
        when_modal([password, save_now, question](QWidget* dialog) {
            const auto entries = dialog->findChildren<QLineEdit*>();
            entries[0]->setText(password);  // typed twice; the owner password stays empty
            entries[1]->setText(password);
            answer_box(question, save_now);
            press_ok(dialog);
        });
        window->protection().set_password();
    };

    QString question;
    set_password("şifreĞİ", QMessageBox::No, &question);
    EXPECT_EQ(question, "Belge şimdi kaydedilsin mi?");
    EXPECT_EQ(status(), "Parola kaydedilince uygulanır.");
    EXPECT_EQ(file_bytes(path), on_disk);
    EXPECT_TRUE(window->windowTitle().contains(" •")) << window->windowTitle().toStdString();
    EXPECT_TRUE(doc_tabs()->tabText(0).contains(" •"));
    // A pending password marks the document as changed without being an undo step.
    EXPECT_EQ(window->controller().session().undo_count(), 0u);
    ASSERT_TRUE(window->controller().session().protect());
    // The owner field was left empty, so the typed password serves as the owner's too.
    EXPECT_EQ(window->controller().session().protect()->owner_pw, "şifreĞİ");
    EXPECT_EQ(window->controller().session().protect()->permissions, 2580);
    EXPECT_TRUE(info_label()->text().endsWith("\nKaydedilince parola korumalı olacak."))
        << info_label()->text().toStdString();

    // The second password replaces the pending first one, which never reached the file.
    set_password("yeni", QMessageBox::Yes, &question);
    EXPECT_FALSE(window->controller().dirty());
    // Opened afresh from disk, so the result comes from what was saved and not from the session.
    auto saved = mu::Document::open_file(path.string());
    ASSERT_TRUE(saved.needs_password());
    EXPECT_FALSE(saved.authenticate("şifreĞİ"));
    EXPECT_TRUE(saved.authenticate("yeni"));
    EXPECT_TRUE(info_label()->text().endsWith("\nParola korumalı.")) << info_label()->text().toStdString();
}

TEST_F(DocumentTools, ClearingThePasswordOfAProtectedFileSavesItOpen) {
    const auto path = test::scratch_dir() / "korumali.pdf";
    std::filesystem::copy_file(test::fixture("enc-aes256-kullanici-sahip.pdf"), path);
    // Queued before open(), since opening the protected file asks for its password.
    when_modal([](QWidget* dialog) {
        static_cast<QInputDialog*>(dialog)->setTextValue("kullanici");
        static_cast<QInputDialog*>(dialog)->accept();
    });
    open(path);
    ASSERT_TRUE(window->controller().has_document());
    EXPECT_TRUE(info_label()->text().endsWith("\nParola korumalı.")) << info_label()->text().toStdString();
    // Opened with the user password: removing the password takes the owner's.
    QString asked;
    when_modal([&asked](QWidget* dialog) {
        asked = static_cast<QInputDialog*>(dialog)->labelText();
        static_cast<QInputDialog*>(dialog)->setTextValue("sahip");
        static_cast<QInputDialog*>(dialog)->accept();
    });
    window->protection().clear_password();
    EXPECT_EQ(asked, "Parolayı değiştirmek için belgenin sahip parolası gerekir.\n\nSahip parolası:");
    EXPECT_TRUE(info_label()->text().endsWith("\nKaydedilince parola kalkacak."));
    EXPECT_EQ(status(), "Parola bir sonraki kayıtta kalkar.");
    EXPECT_TRUE(window->controller().dirty());
    EXPECT_TRUE(mu::Document::open_file(path.string()).needs_password());  // not yet
    ASSERT_TRUE(window->files().save());
    EXPECT_FALSE(mu::Document::open_file(path.string()).needs_password());
    // Leaving off the first letter matches both "Parola" and "parola".
    EXPECT_FALSE(info_label()->text().contains("arola")) << info_label()->text().toStdString();
}

// A file whose owner allows no changes opens read-only until the owner password is given.
TEST_F(DocumentTools, AnOwnersRestrictionsMakeTheDocumentReadOnly) {
    // Opened in place rather than as a copy; this test must not save, or it would change the
    // shared fixture.
    open(test::fixture("enc-aes256-sadece-sahip.pdf"));
    ASSERT_TRUE(window->controller().has_document());
    app::PermissionStrip* strip = part<app::PermissionStrip>("permissionStrip");
    ASSERT_TRUE(strip->isVisible());
    EXPECT_TRUE(strip->findChild<QLabel*>()->text().startsWith(
        "Belge sahibinin izinleri değişikliği kısıtlıyor. Düzenlemek için sahip parolasını girin."));
    EXPECT_FALSE(window->mode_buttons("field").front()->isEnabled());
    EXPECT_TRUE(window->mode_buttons("select").front()->isEnabled());
    for (QObject* surface : window->edit_surfaces()) {
        // Edit surfaces come as plain QObjects, and the enabled check applies to those that are
        // widgets.
        auto* widget = qobject_cast<QWidget*>(surface);
        EXPECT_TRUE(!widget || !widget->isEnabled());
    }
    // What gets past the disabled surfaces (a drag in select mode, say) is refused the same way.
    QString refused;
    answer_box(&refused, QMessageBox::Ok);
    // Called directly, past the disabled buttons, to show that the command itself refuses.
    window->pages().rotate_current(90);
    EXPECT_EQ(refused,
              "İşlem tamamlanamadı.\n\nBelge sahibinin izinleri değişikliği kısıtlıyor. Düzenlemek için sahip "
              "parolasını girin.");
    EXPECT_FALSE(window->controller().dirty());
    // Printing, which this owner forbids too, asks for the owner password before any printer.
    QString asked;
    when_modal([&asked](QWidget* dialog) {
        asked = static_cast<QInputDialog*>(dialog)->labelText();
        static_cast<QInputDialog*>(dialog)->reject();
    });
    window->exports().print_doc();
    EXPECT_EQ(asked,
              "Belge sahibinin izinleri yazdırmayı kısıtlıyor. Yazdırmak için sahip parolasını girin.\n\n"
              "Sahip parolası:");

    // A wrong owner password says so; the right one opens the document for changes.
    QString wrong;
    when_modal([&wrong](QWidget* dialog) {
        static_cast<QInputDialog*>(dialog)->setTextValue("yanlis");
        static_cast<QInputDialog*>(dialog)->accept();
        // Queued once the prompt is accepted: the error box can open only after this handler
        // returns and the prompt closes.
        answer_box(&wrong, QMessageBox::Ok);
    });
    strip->button()->click();
    EXPECT_EQ(wrong, "Sahip parolası yanlış.");
    EXPECT_TRUE(strip->isVisible());
    when_modal([](QWidget* dialog) {
        static_cast<QInputDialog*>(dialog)->setTextValue("sahip");
        static_cast<QInputDialog*>(dialog)->accept();
    });
    strip->button()->click();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_TRUE(window->mode_buttons("field").front()->isEnabled());
    // The same call that was refused above now goes through.
    window->pages().rotate_current(90);
    EXPECT_EQ(status(), "Sayfa döndürüldü");
}

TEST_F(DocumentTools, MetadataIsPrefilledAndWrittenAsOneUndoStep) {
    open(test::fixture("lo-rapor.pdf"));
    // Read before the dialog runs, as the later checks compare the prefilled field, the untouched
    // date and the undone title with the file's own values.
    const std::string title = metadata_value(doc(), "title");
    const std::string created = metadata_value(doc(), "creationDate");
    QString prefilled;
    when_modal([&prefilled](QWidget* dialog) {
        const auto edits = dialog->findChildren<QLineEdit*>();
        prefilled = edits[0]->text();
        edits[0]->setText("Çalışma Raporu — İzmir");
        // The second field is the author: clearing it must give an empty value, not a missing key.
        edits[1]->clear();
        press_ok(dialog);
    });
    window->protection().edit_metadata();
    EXPECT_EQ(prefilled.toStdString(), title);
    EXPECT_EQ(status(), "Belge bilgisi güncellendi");
    EXPECT_EQ(metadata_value(doc(), "title"), "Çalışma Raporu — İzmir");
    EXPECT_EQ(metadata_value(doc(), "author"), "");
    EXPECT_EQ(metadata_value(doc(), "creationDate"), created);

    when_modal(press_ok);  // unchanged: still a step of its own
    window->protection().edit_metadata();
    EXPECT_EQ(window->controller().session().undo_count(), 2u);
    // Two steps back are needed: the first undoes the unchanged write and leaves the new title in
    // place.
    window->undo();
    window->undo();
    EXPECT_EQ(metadata_value(doc(), "title"), title);
}

}  // namespace
}  // namespace velumo::app
