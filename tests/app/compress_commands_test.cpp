#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <filesystem>
#include <string>

#include "commands/compress_commands.h"
#include "core/file_size.h"
#include "session/session.h"
#include "support/modal.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

namespace fs = std::filesystem;
using test::when_modal;

class Compress : public test::WindowTest {
protected:
    // Opens a copy of the one-page scan (a 2480 × 3508 grey JPEG), which saving may overwrite.
    fs::path open_scan() {
        const fs::path copy = test::scratch_dir() / "dilekce.pdf";
        fs::copy_file(test::fixture("scan-1sayfa.pdf"), copy);
        open(copy);
        return copy;
    }
    // Accepts the level dialog as offered (the middle level) or cancels it; then answers the save
    // question with `save`, keeping its text.
    void run_compress(bool accept_level, QMessageBox::StandardButton save = QMessageBox::No) {
        when_modal([this, accept_level, save](QWidget* modal) {
            auto* levels = qobject_cast<QDialog*>(modal);
            ASSERT_TRUE(levels);
            EXPECT_EQ(levels->windowTitle(), "PDF küçült");
            if (!accept_level)
                return levels->reject();
            test::when_modal_a<QMessageBox>([this, save](QMessageBox* box) {
                question_text = box->text();
                box->button(save)->click();
            });
            levels->accept();
        });
        window->compression().compress();
    }
    Session& session() { return window->controller().session(); }

    QString question_text;
};

// A snapshot's objects without its cross-reference table, where a reopened document may number a
// free entry's generation differently.
std::string objects_of(const mu::Bytes& snapshot) {
    const std::string text(snapshot.begin(), snapshot.end());
    return text.substr(0, text.rfind("\nxref\n"));
}

const QRegularExpression kSummary("^(.+) → (.+)\\. (\\d+) resim yeniden sıkıştırıldı\\.$");

TEST_F(Compress, TheSummaryMeasuresWhatSavingWritesAndYesSavesAtOnce) {
    const fs::path file = open_scan();
    session().set_protect(Protection{"aes-256", "gizli", "sahip", 4095});  // pending: applies at the save
    run_compress(true, QMessageBox::Yes);

    ASSERT_TRUE(question_text.endsWith("\n\nŞimdi kaydedilsin mi?")) << question_text.toStdString();
    const auto summary = kSummary.match(question_text.section("\n\n", 0, 0));
    ASSERT_TRUE(summary.hasMatch()) << question_text.toStdString();
    EXPECT_EQ(summary.captured(3), "1");
    EXPECT_EQ(status(), "Kaydedildi");                                // the save's message follows the summary
    EXPECT_EQ(summary.captured(2), _file_size(fs::file_size(file)));  // the file as saved
    EXPECT_EQ(summary.captured(1), "491 KB");  // encrypted as saving would write it; 490 KB plain
    EXPECT_FALSE(window->controller().dirty());
    EXPECT_EQ(session().undo_count(), 1u);

    const auto images = test::run_process("pdfimages", {"-list", "-upw", "gizli", file.string()});
    EXPECT_NE(images.out.find(" 1240  1754  gray"), std::string::npos) << images.out << images.err;  // 150 ppi
    EXPECT_NE(test::run_process("pdfinfo", {file.string()}).exit_code, 0);  // the password applies
}

TEST_F(Compress, NoLeavesTheShrinkAsOneUndoableChange) {
    const fs::path file = open_scan();
    const auto on_disk = fs::file_size(file);
    const std::string before = objects_of(session().snapshot());
    run_compress(true, QMessageBox::No);
    EXPECT_TRUE(kSummary.match(status()).hasMatch()) << status().toStdString();
    EXPECT_EQ(question_text, status() + "\n\nŞimdi kaydedilsin mi?");
    EXPECT_TRUE(window->controller().dirty());
    EXPECT_EQ(fs::file_size(file), on_disk);
    EXPECT_NE(objects_of(session().snapshot()), before);
    window->undo();
    EXPECT_EQ(objects_of(session().snapshot()), before);
}

// Illustrator's private data, thumbnails and metadata are most of this file: the question says
// what went besides the images on a line of its own, the status bar after the summary.
TEST_F(Compress, DataRemovedBesidesTheImagesGetsALineOfItsOwn) {
    const fs::path copy = test::scratch_dir() / "illustrator.pdf";
    fs::copy_file(test::shared_dir() / "corpus" / "images" / "jpx-rgb-smask.pdf", copy);
    open(copy);
    run_compress(true, QMessageBox::No);
    const QStringList lines = question_text.split('\n');
    ASSERT_EQ(lines.size(), 4) << question_text.toStdString();
    EXPECT_TRUE(kSummary.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^Gereksiz veriler kaldırıldı: 4[0-9][0-9] KB\\.$").match(lines[1]).hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines.mid(2), QStringList({"", "Şimdi kaydedilsin mi?"}));
    EXPECT_EQ(status(), lines[0] + " " + lines[1]);
}

TEST_F(Compress, ADocumentWithoutImagesReportsNoneAndACancelChangesNothing) {
    open(test::pdf_file(test::scratch_dir(), "yazi.pdf", 2));
    window->show_status("", 0);
    run_compress(false);
    EXPECT_EQ(session().undo_count(), 0u);
    EXPECT_EQ(status(), "");

    run_compress(true);
    const auto summary = kSummary.match(status());
    ASSERT_TRUE(summary.hasMatch()) << status().toStdString();
    EXPECT_EQ(summary.captured(3), "0");
    EXPECT_EQ(session().undo_count(), 1u);
}

}  // namespace
}  // namespace velumo::app
