/*
 * Runs the window's export and print commands on small PDFs and checks the files they leave, the
 * status text and any warning. A modal dialog holds up the command that opens it, so a test first
 * queues an answer with a helper, then runs the command, then looks at the results. The document
 * has to be open before save_as() is called, because that helper takes the expected folder from
 * it. Results are read back independently of the exporter, with QImage, a DOCX reader, pdfinfo and
 * pdftotext.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/export_commands.h"
#include "support/docx_reader.h"
#include "support/modal.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

namespace fs = std::filesystem;
using test::when_modal;

// fromStdString() reads its bytes as UTF-8, which matches path::string() where narrow paths are
// UTF-8, as is usual on Linux.
QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, so
// it shows up as a failed check on the content.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Export : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        dir = test::scratch_dir();
    }
    // Answers the next file dialog: checks what it offers (in the document's own folder), then
    // picks `name` in the scratch folder (nothing: cancels).
    void save_as(const QString& title, const QString& proposed, const QString& filter, std::optional<QString> name) {
        // Read when the answer is queued, not when the dialog opens.
        const QString folder = QFileInfo(window->controller().path().value_or("")).absolutePath();
        // Captured by copy, because the answer runs after save_as() has returned and its
        // parameters are gone.
        when_modal([=, this](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            // A fatal assertion here leaves only the lambda: the test body goes on and the dialog
            // stays unanswered by this helper.
            ASSERT_TRUE(files) << "not a file dialog";
            EXPECT_EQ(files->windowTitle(), title);
            // value(0) gives an empty string when nothing is selected, so a missing proposal fails
            // the comparison instead of indexing an empty list.
            EXPECT_EQ(QFileInfo(files->selectedFiles().value(0)).fileName(), proposed);
            EXPECT_EQ(files->directory().absolutePath(), folder) << "opens where the document is";
            EXPECT_EQ(files->nameFilters(), QStringList{filter});
            if (!name)
                return static_cast<QDialog*>(files)->reject();
            test::accept_path(files, q(dir / name->toStdString()));
        });
    }
    void choose_folder(const fs::path& folder) {
        when_modal([=](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(files) << "not a file dialog";
            EXPECT_EQ(files->windowTitle(), "PNG klasörü");
            test::accept_path(files, q(folder));
        });
    }
    // Answers the next warning box (past the progress dialog of a slow job) and returns its text
    // through `text`.
    void expect_warning(QString& text) {
        // The string is held by reference and filled while the command runs, so the caller's
        // variable must outlive that command.
        test::when_modal_a<QMessageBox>([&text](QMessageBox* box) {
            text = box->text();
            box->accept();
        });
    }
    // A menu entry triggered as the user does, through the window's exception barrier.
    void trigger(const QString& label) {
        // The label must match exactly, down to the "…" at its end; the first match is used.
        // Triggering a disabled action does nothing, so such an entry shows only through the
        // checks that follow.
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == label)
                return action->trigger();
        // Reached only when no label matched; it marks the test failed without stopping it.
        ADD_FAILURE() << "no action " << label.toStdString();
    }

    // Holds the generated documents as well as the exported files.
    fs::path dir;
};

TEST_F(Export, TheCurrentPageBecomesAPngWithItsExtensionAdded) {
    open(test::pdf_file(dir, "uc.pdf", 3));
    part<QAction>("continuousScroll")->trigger();  // one page at a time: the page asked for is the current one
    // Page indexes start at 0, so this is the second page, and the proposed name counts from 1:
    // "sayfa-2.png".
    window->render().go_page(1);
    save_as("PNG", "sayfa-2.png", "PNG (*.png)", "kapak");
    window->exports().export_png();
    const QImage image(q(dir / "kapak.png"));
    // An A4 page is about 595.28 by 841.89 points; at two pixels a point that is 1190.6 by 1683.8,
    // and the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(image.width(), 1191, 1);  // A4 at 144 dpi
    EXPECT_NEAR(image.height(), 1684, 1);
    EXPECT_EQ(status(), "PNG kaydedildi");
    // An export is not an edit, so it must not leave the document marked as changed.
    EXPECT_FALSE(window->controller().dirty());
}

TEST_F(Export, EveryPageBecomesANumberedPngInTheChosenFolder) {
    open(test::pdf_file(dir, "oniki.pdf", 12));
    const fs::path folder = dir / "resimler";
    fs::create_directory(folder);
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the export starts. It is no image, so the width check below fails for page 3 unless the file
    // is overwritten.
    std::ofstream(folder / "sayfa-003.png") << "eski";  // replaced
    choose_folder(folder);
    window->exports().export_png_all();
    for (int n = 1; n <= 12; ++n) {
        char name[32];
        // Pads to three digits: 1 gives "sayfa-001.png" and 12 gives "sayfa-012.png".
        std::snprintf(name, sizeof name, "sayfa-%03d.png", n);
        // A missing or unreadable file loads as a null image of width 0, so this also proves that
        // the file exists.
        EXPECT_NEAR(QImage(q(folder / name)).width(), 1191, 1) << name;
    }
    // Twelve pages end at 012; a thirteenth file would mean the numbering ran past the last page.
    EXPECT_FALSE(fs::exists(folder / "sayfa-013.png"));
    EXPECT_EQ(status(), "Sayfalar PNG olarak kaydedildi");
}

TEST_F(Export, AFolderThatCannotTakeThePagesIsReportedWithoutTheSuccessMessage) {
    open(test::pdf_file(dir, "uc.pdf", 3));
    const fs::path folder = dir / "dolu";
    // Page 1 can still be written, so the failure comes in the middle of the job, at page 2.
    fs::create_directories(folder / "sayfa-002.png");  // a folder where a page's file should go
    choose_folder(folder);
    QString warning;
    expect_warning(warning);
    // Goes through the menu entry because the general warning comes from the window's barrier,
    // which a direct call to exports() would bypass.
    trigger("Tüm sayfaları PNG…");
    EXPECT_TRUE(warning.startsWith("İşlem tamamlanamadı.\n\n")) << warning.toStdString();
    EXPECT_NE(status(), "Sayfalar PNG olarak kaydedildi");
}

TEST_F(Export, TheTextGetsItsExtensionWhenTheNameHasNone) {
    open(test::fixture("lo-rapor.pdf"));
    // An extension the user typed is kept even when it is not the filter's: "notlar.md" stays,
    // while "notlar" below becomes "notlar.txt".
    save_as("Metin", "belge.txt", "Metin (*.txt)", "notlar.md");
    window->exports().export_text();
    EXPECT_TRUE(fs::exists(dir / "notlar.md"));
    save_as("Metin", "belge.txt", "Metin (*.txt)", "notlar");
    window->exports().export_text();
    const std::string text = read_all(dir / "notlar.txt");
    // rfind() limited to position 0 is a "starts with" test, so nothing may come before the first
    // page's heading.
    EXPECT_EQ(text.rfind("--- Sayfa 1 ---\n", 0), 0u);
    EXPECT_NE(text.find("--- Sayfa 2 ---\n"), std::string::npos);
    EXPECT_NE(text.find("ğ"), std::string::npos);
    EXPECT_EQ(status(), "Metin kaydedildi");

    // Cancelled: nothing is written, nothing said.
    window->show_status("", 0);
    save_as("Metin", "belge.txt", "Metin (*.txt)", std::nullopt);
    window->exports().export_text();
    EXPECT_EQ(status(), "");
}

TEST_F(Export, TheWordFileGetsItsExtensionAndAFailureItsOwnMessage) {
    open(test::fixture("lo-rapor.pdf"));
    save_as("Word", "belge.docx", "Word (*.docx)", "rapor");
    window->exports().export_docx();
    const test::DocxContents docx = test::read_docx((dir / "rapor.docx").string());
    // Fatal, since the checks below are meaningless on a document that did not open.
    ASSERT_TRUE(docx.opened) << docx.error;
    // Compares the whole list, so a second paragraph wrongly styled as a top heading fails as
    // well.
    EXPECT_EQ(test::texts_of_style(docx, "Heading 1"),
              std::vector<std::string>{"Çamlıköy Halk Kütüphanesi 2024 Yılı Faaliyet Raporu"});
    EXPECT_FALSE(docx.picture_types.empty());  // the report's chart
    EXPECT_EQ(status(), "Word dosyası paragraflar ve resimlerle kaydedildi");

    window->show_status("", 0);
    // The typed name "kapali" gains its extension first and only then collides with this folder.
    fs::create_directory(dir / "kapali.docx");  // the name is taken by a folder
    save_as("Word", "belge.docx", "Word (*.docx)", "kapali");
    QString warning;
    expect_warning(warning);
    // A direct call is enough here: this command shows its own warning, with a first line that
    // differs from the general one.
    window->exports().export_docx();
    EXPECT_TRUE(warning.startsWith("Word dosyası yazılamadı.\n\n")) << warning.toStdString();
    EXPECT_EQ(status(), "");
}

// What the print dialog is told, as the user would set it.
struct PrintChoice {
    QString range;  // "" all pages, "current", "from-to" as "2-3" in the spin boxes
    int copies = 1;
};

// The print dialog, answered with the printer that writes a PDF file (nothing: cancelled).
void print_to(const std::optional<fs::path>& file, PrintChoice choice = {}) {
    // Both values are copied, as the dialog opens only after print_to() has returned.
    when_modal([file, choice](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        ASSERT_TRUE(dialog) << "not the print dialog";
        if (!file)
            return dialog->reject();
        // The dialog belongs to Qt, so its widgets are reached by their object names. The file
        // name field is asserted because the output has to land in the given file.
        auto* name = dialog->findChild<QLineEdit*>("filename");
        ASSERT_TRUE(name);
        name->setText(q(*file));
        if (choice.range == "current") {
            dialog->findChild<QRadioButton*>("printCurrentPage")->setChecked(true);
        } else if (!choice.range.isEmpty()) {
            // A range needs both ends: "2-3" splits into "2" and "3", and a lone number would
            // leave ends[1] out of bounds.
            const QStringList ends = choice.range.split('-');
            dialog->findChild<QRadioButton*>("printRange")->setChecked(true);
            // The upper end goes in first: with both boxes at 1, "2-3" passes through 1-3, whereas
            // the other order would pass through 2-1.
            dialog->findChild<QSpinBox*>("to")->setValue(ends[1].toInt());
            dialog->findChild<QSpinBox*>("from")->setValue(ends[0].toInt());
        }
        dialog->findChild<QSpinBox*>("copies")->setValue(choice.copies);
        dialog->accept();
    });
}

// The "-" argument makes pdftotext write to standard output, which is returned here.
std::string printed_text(const fs::path& file) { return test::run_process("pdftotext", {file.string(), "-"}).out; }

TEST_F(Export, PrintingGivesThePagesAskedForWithTheirText) {
    open(test::pdf_file(dir, "bes.pdf", 5));
    // A cancelled dialog comes first, while no earlier print can have left a message in the
    // status.
    print_to(std::nullopt);
    window->exports().print_doc();
    EXPECT_EQ(status(), "");

    struct Case {
        PrintChoice choice;
        int pages;
        std::vector<std::string> texts;  // in order
    };
    // Index 3 is the fourth page, which is why the "current" case expects "Sayfa 4".
    window->render().go_page(3);
    // Two copies of pages 2-3 make 2 x 2 = 4 pages, and the expected order 2, 3, 2, 3 means whole
    // sets follow each other. The case for all pages names only its first and last page.
    const Case cases[] = {
        {{"2-3"}, 2, {"Sayfa 2", "Sayfa 3"}},
        {{}, 5, {"Sayfa 1", "Sayfa 5"}},
        {{"current"}, 1, {"Sayfa 4"}},
        {{"2-3", 2}, 4, {"Sayfa 2", "Sayfa 3", "Sayfa 2", "Sayfa 3"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case writes to its own file, so an earlier result cannot satisfy a later check.
        const fs::path file = dir / ("baski-" + std::to_string(++n) + ".pdf");
        print_to(file, c.choice);
        window->exports().print_doc();
        const auto info = test::run_process("pdfinfo", {file.string()});
        // The spaces are pdfinfo's column padding, and the newline keeps a count of 1 from
        // matching 10 or 12.
        EXPECT_NE(info.out.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos)
            << c.choice.range.toStdString() << info.out << info.err;
        const std::string text = printed_text(file);
        std::size_t at = 0;
        for (const std::string& expected : c.texts) {
            // The search resumes behind the previous match, which checks order and repeats: the
            // second "Sayfa 2" must come after the first "Sayfa 3". The assertion stops before
            // ++at could wrap npos round to 0.
            at = text.find(expected, at);
            ASSERT_NE(at, std::string::npos) << c.choice.range.toStdString() << ": " << expected << " in " << text;
            ++at;
        }
        EXPECT_EQ(status(), "Yazdırıldı");
    }
}

}  // namespace
}  // namespace velumo::app
