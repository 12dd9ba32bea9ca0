/*
 * Drives the redaction search and the removal of hidden information through the window, with code
 * in place of the user. The privacy commands return only after their dialog has ended, so a test
 * first arms a handler with when_modal or when_modal_a and then calls the command; the other way
 * round it would block with nobody to answer. What happened is then read from the first page's
 * text, the status bar and the session's undo count.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include "commands/privacy_commands.h"
#include "core/atomic_write.h"
#include "dialogs/privacy_dialogs.h"
#include "engine/text/plain_text.h"
#include "support/modal.h"
#include "support/privacy_pdfs.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

using test::when_modal;
using test::when_modal_a;

class PrivacyWindow : public test::WindowTest {
protected:
    std::string text() { return engine::page_plain_text(window->controller().session().doc(), 0); }
    std::size_t undo_count() { return window->controller().session().undo_count(); }

    void open_personal_data() {
        const auto file = test::scratch_dir() / "kisisel.pdf";
        write_file_atomically(file.string(), test::bytes_of(test::personal_data_document()));
        open(file);
    }
    // Finds identity numbers in the dialog, then lets `finish` end it; returns what the list showed.
    QStringList find_identity_numbers(std::function<void(RedactSearchDialog*)> finish) {
        QStringList listed;
        // `listed` may be captured by reference because redact_search() below does not return
        // before the dialog is over. For the same reason `finish` must close the dialog, or the
        // test would hang.
        when_modal_a<RedactSearchDialog>([&listed, finish](RedactSearchDialog* dialog) {
            dialog->pattern_boxes()[0]->setChecked(true);  // "T.C. kimlik numarası"
            dialog->find_button()->click();
            // The rows are copied before `finish` runs, since it may change or close the list.
            // They are there right after click() because the button's handler runs inside that
            // call.
            for (int row = 0; row < dialog->hit_list()->count(); ++row)
                listed << dialog->hit_list()->item(row)->text();
            finish(dialog);
        });
        window->privacy().redact_search();
        return listed;
    }
};

TEST_F(PrivacyWindow, TickedFindingsAreBlackedOutAsOneUndoStep) {
    open_personal_data();
    const QStringList listed = find_identity_numbers([](RedactSearchDialog* dialog) {
        dialog->hit_list()->item(1)->setCheckState(Qt::Unchecked);  // the broken one stays
        dialog->redact_button()->click();
    });
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[0].startsWith("Sayfa 1: 10000000146 — TC: 10000000146 gecerli")) << listed[0].toStdString();
    EXPECT_EQ(status(), "1 bulgu karartıldı");
    EXPECT_EQ(text().find("10000000146"), std::string::npos);
    // The tail "0146 devam" is still on the page, so the redaction did not reach beyond the ticked
    // row.
    EXPECT_NE(text().find("0146 devam"), std::string::npos);
    EXPECT_EQ(undo_count(), 1u);
    window->undo();
    EXPECT_NE(text().find("10000000146"), std::string::npos);
}

TEST_F(PrivacyWindow, CancellingOrShowingAFindingChangesNothing) {
    open_personal_data();
    find_identity_numbers([](RedactSearchDialog* dialog) {
        // The row is made current first because the show button is given no row of its own to work
        // on.
        dialog->hit_list()->setCurrentRow(1);
        dialog->show_button()->click();
        dialog->reject();
    });
    EXPECT_EQ(undo_count(), 0u);
    EXPECT_FALSE(window->controller().dirty());
    EXPECT_TRUE(window->controller().view().hits.empty());  // the shown finding's mark went with the dialog
}

TEST_F(PrivacyWindow, HiddenInformationIsListedAndRemovedAsOneUndoStep) {
    const auto file = test::scratch_dir() / "gizli.pdf";
    write_file_atomically(file.string(), test::document_with_hidden_information());
    open(file);
    QStringList listed;
    when_modal([&listed](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>();
        // A row becomes its text and a mark for its tick, such as "Gizli metin (27) +", so one
        // string checks both the count and the default.
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text() + (list->item(row)->checkState() == Qt::Checked ? " +" : " -");
        dialog->findChild<QDialogButtonBox*>()->buttons()[0]->click();  // "Kaldır"
    });
    window->privacy().remove_hidden();
    EXPECT_TRUE(listed.contains("Gizli metin (27) +"));
    EXPECT_TRUE(listed.contains("Yorumlar ve işaretlemeler (1) -"));  // kept unless ticked
    EXPECT_EQ(status(), "Gizli bilgiler kaldırıldı (37 öğe)");
    EXPECT_EQ(text().find("INVISIBLEWORD"), std::string::npos);
    EXPECT_EQ(undo_count(), 1u);

    window->undo();
    EXPECT_NE(text().find("INVISIBLEWORD"), std::string::npos);
    QString told;
    // With nothing to remove, the command shows a message box instead of the list, which is why
    // the casts below expect a QMessageBox.
    open(test::pdf_file(test::scratch_dir(), "temiz.pdf", 1));
    when_modal([&told](QWidget* modal) {
        told = static_cast<QMessageBox*>(modal)->text();
        static_cast<QMessageBox*>(modal)->accept();
    });
    window->privacy().remove_hidden();
    EXPECT_EQ(told, "Belgede gizli bilgi bulunamadı.");
}

}  // namespace
}  // namespace velumo::app
