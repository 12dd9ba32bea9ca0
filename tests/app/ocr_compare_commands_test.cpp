/*
 * Drives the window's OCR and compare commands through their modal dialogs, then checks the
 * document, its undo steps and the messages shown. A command does not return until its dialogs
 * close, so a test first arms timers with when_shown and then calls the command; the timers fire
 * inside the dialogs' event loop and answer them. Several OCR tests choose the engine through
 * environment variables, which get their old values back afterwards. The compare tests write small
 * PDFs and copy what the result dialog shows before closing it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "commands/compare_commands.h"
#include "commands/ocr_commands.h"
#include "core/atomic_write.h"
#include "dialogs/compare_dialog.h"
#include "engine/text/plain_text.h"
#include "support/scans.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

namespace fs = std::filesystem;

// Environment variables set for one test and put back afterwards.
class ScopedEnvironment {
public:
    void set(const char* name, const std::string& value) {
        // The old value is saved on the first set of a name, so setting it twice does not
        // overwrite it with the test's own value. An unset variable is saved as nullopt, since
        // qgetenv gives an empty array both for unset and for empty.
        if (!saved_.count(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            value ? qputenv(name.c_str(), *value) : qunsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

// Runs `answer` once the active modal widget is a T (polling the event loop), then stops looking.
// Several may wait side by side, each for its own kind of dialog.
template <class T>
void when_shown(std::function<void(T*)> answer) {
    // No parent owns the timer: it keeps polling after this function returns and deletes itself
    // once a T has shown.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
        // The cast also accepts derived classes, so a waiter for QDialog takes a message box or a
        // progress dialog as well if one is active first.
        if (auto* shown = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before the answer runs: an answer may open a further modal dialog, whose
            // event loop would otherwise fire this timer again. deleteLater, unlike delete, leaves
            // the timer alive until the answer has returned.
            timer->stop();
            timer->deleteLater();
            answer(shown);
        }
    });
    timer->start();
}

// The OCR dialog is a plain QDialog; the message boxes are dialogs too.
bool is_ocr_dialog(QWidget* modal) { return modal->findChild<QCheckBox*>() && !qobject_cast<QMessageBox*>(modal); }

class OcrWindow : public test::WindowTest {
protected:
    std::string page_text(int index) { return engine::page_plain_text(window->controller().session().doc(), index); }
    std::size_t undo_count() { return window->controller().session().undo_count(); }

    // Answers the OCR dialog, once it shows: "Yalnızca metinsiz sayfalar" as given, then OK.
    static void accept_ocr_dialog(bool only_empty) {
        when_shown<QDialog>([only_empty](QDialog* dialog) {
            // A QDialog waiter would also match a message box, so this check makes the test fail
            // when something other than the options comes first.
            ASSERT_TRUE(is_ocr_dialog(dialog));
            dialog->findChild<QCheckBox*>()->setChecked(only_empty);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    }

    // Reads and accepts the next message box into `box`.
    void accept_next_box() {
        when_shown<QMessageBox>([this](QMessageBox* shown) {
            box = {shown->windowTitle(), shown->text()};
            shown->accept();
        });
    }

    // Destroyed with the fixture, so the variables are restored after each test even when an
    // ASSERT ends it early.
    ScopedEnvironment environment;
    struct {
        QString title, text;
    } box;
};

TEST_F(OcrWindow, RecognisesAScanUnderAProgressThatStaysUntilTheEndAndUndoBringsTheScanBack) {
    environment.set("VELUMO_ROOT", test::scratch_dir().string());  // no program's own engine: the system's
    open(test::fixture("scan-1sayfa.pdf"));
    ASSERT_EQ(page_text(0).find_first_not_of(" \n"), std::string::npos) << "the scan has no text yet";

    bool progress_checked = false;
    accept_ocr_dialog(true);
    when_shown<QProgressDialog>([&](QProgressDialog* progress) {
        EXPECT_EQ(progress->labelText(), "Sayfalar okunuyor…");
        EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
        EXPECT_EQ(progress->findChild<QPushButton*>(), nullptr) << "no cancel button";
        // Neither Escape nor closing dismisses it, and the window refuses to close.
        QTest::keyClick(progress, Qt::Key_Escape);
        progress->close();
        EXPECT_TRUE(progress->isVisible());
        // Armed before close, because the refusal box holds close until it is accepted. All this
        // runs nested inside the progress dialog's own event loop.
        when_shown<QMessageBox>([](QMessageBox* box) {
            EXPECT_EQ(box->text(), "Metin tanıma bitmeden pencere kapanmaz.");
            box->accept();
        });
        window->close();
        EXPECT_TRUE(window->isVisible());
        // Without this flag the test could pass with the checks above never run, for example if
        // the progress did not show.
        progress_checked = true;
    });
    window->ocr().run_ocr();

    EXPECT_TRUE(progress_checked);
    const std::string text = page_text(0);
    for (const char* words : {"BELEDİYESİ", "Yeşilırmak", "Iğdır,"})
        EXPECT_NE(text.find(words), std::string::npos) << words << " in\n" << text;
    EXPECT_TRUE(status().startsWith("Metin tanıma tamamlandı")) << status().toStdString();
    EXPECT_TRUE(window->controller().dirty());
    EXPECT_EQ(undo_count(), 1u);
    window->undo();
    EXPECT_EQ(page_text(0).find_first_not_of(" \n"), std::string::npos);
}

TEST_F(OcrWindow, CancellingTheDialogOrTheConfirmationStartsNothing) {
    open(test::fixture("scan-1sayfa.pdf"));
    when_shown<QDialog>([](QDialog* dialog) { dialog->reject(); });
    window->ocr().run_ocr();

    QString asked;
    accept_ocr_dialog(false);
    when_shown<QMessageBox>([&](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    window->ocr().run_ocr();

    EXPECT_EQ(asked, "Tüm sayfalar resme çevrilir. Vektör yazının keskinliği kaybolur. Devam edilsin mi?");
    EXPECT_EQ(undo_count(), 0u);
    EXPECT_FALSE(window->controller().dirty());
}

TEST_F(OcrWindow, WithoutAnEngineSaysWhyBeforeAskingAnything) {
    // With a scratch folder as root and an empty PATH, no engine is found. No waiter for the
    // options dialog is armed, so if it came first it would stay open unanswered.
    environment.set("VELUMO_ROOT", test::scratch_dir().string());
    environment.set("PATH", "");
    open(test::fixture("scan-1sayfa.pdf"));
    accept_next_box();
    window->ocr().run_ocr();
    EXPECT_EQ(box.title, "Metin tanıma");
    EXPECT_EQ(box.text, "OCR motoru bulunamadı. Türkçe dil paketi de gerekli.");
    EXPECT_EQ(undo_count(), 0u);
}

TEST_F(OcrWindow, AnEngineThatFailsIsReportedAndLeavesTheDocumentAsItWas) {
    const fs::path scratch = test::scratch_dir();
    const fs::path bin = scratch / "bin";
    fs::create_directories(bin);
    // This fake engine writes its complaint to stderr and exits with 1. It needs nothing but the
    // shell's built-in echo and exit, so it works although PATH below holds just its own folder.
    std::ofstream(bin / "tesseract") << "#!/bin/sh\necho \"Failed loading language 'tur'\" >&2\nexit 1\n";
    fs::permissions(bin / "tesseract", fs::perms::owner_all);
    environment.set("VELUMO_ROOT", scratch.string());
    environment.set("PATH", bin.string());
    open(test::fixture("scan-1sayfa.pdf"));

    accept_ocr_dialog(true);
    accept_next_box();
    window->ocr().run_ocr();
    EXPECT_EQ(box.title, "Metin tanıma");
    EXPECT_TRUE(box.text.contains("Failed loading language 'tur'")) << box.text.toStdString();
    EXPECT_EQ(undo_count(), 0u);
    EXPECT_FALSE(window->controller().dirty());
}

// A page MuPDF cannot decode stays as it was; the window says so in a box and the status bar.
TEST_F(OcrWindow, PagesLeftUnreadAreNamedInABoxAsWellAsTheStatusBar) {
    const fs::path scratch = test::scratch_dir();
    const fs::path home = scratch / "assets" / "ocr";
    // The root's assets/ocr folder gets a language file and a program. One byte is enough for the
    // language data, since the script never reads it.
    fs::create_directories(home / "tessdata");
    std::ofstream(home / "tessdata" / "tur.traineddata") << "x";
    write_file_atomically(scratch / "layer.pdf", test::text_layer_pdf());
    // The script ignores the image and copies a prepared PDF to its second argument plus .pdf, the
    // place where tesseract puts its output. PATH stays as it is in this test, because the script
    // needs cp.
    std::ofstream(home / "tesseract") << "#!/bin/sh\ncp '" << (scratch / "layer.pdf").string() << "' \"$2.pdf\"\n";
    environment.set("VELUMO_ROOT", scratch.string());
    write_file_atomically(scratch / "karma.pdf", test::scans({test::Scan::vector_drawing, test::Scan::undecodable}));
    open(scratch / "karma.pdf");

    accept_ocr_dialog(true);
    accept_next_box();
    window->ocr().run_ocr();
    EXPECT_EQ(box.title, "Metin tanıma");
    EXPECT_EQ(box.text, "Metin tanıma tamamlandı; 1 sayfa okunamadı (sayfa 2).");
    EXPECT_EQ(status(), box.text);
    EXPECT_NE(page_text(0).find("KATMAN"), std::string::npos);
    EXPECT_EQ(undo_count(), 1u);
}

TEST_F(OcrWindow, AResultThatCannotBeOpenedLeavesTheDocumentAsItWas) {
    open(test::fixture("scan-1sayfa.pdf"));
    accept_next_box();
    // Hands a finished result straight to the completion step for the first tab, without running
    // an engine. Its bytes are no PDF, so opening them fails although the result carries a success
    // message.
    window->ocr()._ocr_done(window->controller().tab_id(0), {"PDF değil", "Metin tanıma tamamlandı", false});
    EXPECT_EQ(box.title, "Velumo Pro");
    EXPECT_TRUE(box.text.startsWith("Metin tanıma uygulanamadı.\n\n")) << box.text.toStdString();
    EXPECT_EQ(undo_count(), 0u);
    EXPECT_EQ(window->controller().page_count(), 1);
}

// --- compare ---------------------------------------------------------------------------------------

// A document whose page i reads "<words[i]>".
fs::path document_of(const fs::path& path, const std::vector<std::string>& words) {
    std::vector<test::PageSpec> pages;
    // The word goes into the PDF string unescaped, so it must not contain a backslash or an
    // unbalanced parenthesis.
    for (const std::string& word : words)
        pages.push_back({595, 842, "BT /F1 48 Tf 72 600 Td (" + word + ") Tj ET"});
    write_file_atomically(path, test::bytes_of(test::make_document(pages)));
    return path;
}

class CompareWindow : public test::WindowTest {
protected:
    struct Shown {
        QString summary;
        QStringList entries;
        bool picture = false;
        int page_at_open = -1;  // the main view's page while the dialog shows
    };

    // Compares with `path` and reads the result dialog, then closes it with "Kapat".
    Shown compare_with(const fs::path& path) {
        Shown shown;
        // The lambda writes to the local `shown` by reference, so the dialog has to be closed
        // before _compare_with returns. The values are read while it is still open.
        when_shown<CompareDialog>([&](CompareDialog* dialog) {
            for (auto* label : dialog->findChildren<QLabel*>())
                if (label->text().startsWith("Açık belge"))
                    shown.summary = label->text();
            for (int i = 0; i < dialog->page_list()->count(); ++i)
                shown.entries << dialog->page_list()->item(i)->text();
            shown.picture = !dialog->preview()->pixmap().isNull();
            shown.page_at_open = window->controller().view().page_index;
            for (auto* button : dialog->findChildren<QPushButton*>())
                if (button->text() == "Kapat")
                    button->click();
        });
        window->compare()._compare_with(QString::fromStdString(path.string()));
        return shown;
    }
};

TEST_F(CompareWindow, ListsThePageThatLooksDifferentShowsItAndChangesNothing) {
    const fs::path dir = test::scratch_dir();
    open(document_of(dir / "a.pdf", {"Bir", "İki", "Üç"}));
    part<QAction>("continuousScroll")->trigger();  // one page at a time: scrolling cannot move the current page
    const Shown shown = compare_with(document_of(dir / "b.pdf", {"Bir", "Değişti", "Üç"}));
    EXPECT_EQ(shown.summary, "Açık belge 3 sayfa, diğer belge 3 sayfa. Görünür fark: 1 sayfa.");
    EXPECT_EQ(shown.entries, QStringList{"Sayfa 2"});
    EXPECT_TRUE(shown.picture) << "the first difference shows at once";
    EXPECT_EQ(shown.page_at_open, 1) << "and the main view moves to it";
    EXPECT_EQ(window->controller().session().undo_count(), 0u);
    EXPECT_FALSE(window->controller().dirty());
}

TEST_F(CompareWindow, TheOpenFileComparesWithItsUnsavedStateAndCountsDiffer) {
    const fs::path dir = test::scratch_dir();
    const fs::path own = document_of(dir / "a.pdf", {"Bir", "İki", "Üç"});
    open(own);
    window->pages().add_blank_at(2);  // unsaved: four pages now
    // The path is that of the open file, which still has three pages on disk. Four against four
    // shows that the unsaved document stands on both sides.
    Shown shown = compare_with(own);
    EXPECT_EQ(shown.summary,
              "Açık belge 4 sayfa, diğer belge 4 sayfa. Görünür fark: 0 sayfa. Ortak sayfalarda belirgin fark yok.");
    EXPECT_TRUE(shown.entries.isEmpty());
    EXPECT_FALSE(shown.picture);

    // The comparison covers the pages both have, here the first two, which are equal. The blank
    // page lies beyond them, so the summary reports no visible difference but says that the
    // counts, 4 and 2, differ.
    shown = compare_with(document_of(dir / "short.pdf", {"Bir", "İki"}));
    EXPECT_EQ(shown.summary,
              "Açık belge 4 sayfa, diğer belge 2 sayfa. Görünür fark: 0 sayfa. Sayfa sayıları farklı. "
              "Ortak sayfalarda belirgin fark yok.");
}

TEST_F(CompareWindow, AProtectedFileAsksItsPassword) {
    open(test::fixture("lo-rapor.pdf"));
    // Two waiters are armed here, this one and the one in compare_with. They wait for different
    // dialog classes, so neither takes the other's dialog.
    when_shown<QInputDialog>([](QInputDialog* ask) {
        ask->setTextValue("kullanici");
        ask->accept();
    });
    const Shown shown = compare_with(test::fixture("enc-aes256-kullanici-sahip.pdf"));
    EXPECT_EQ(shown.summary,
              "Açık belge 2 sayfa, diğer belge 2 sayfa. Görünür fark: 0 sayfa. Ortak sayfalarda belirgin fark yok.");
}

}  // namespace
}  // namespace velumo::app
