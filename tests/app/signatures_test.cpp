/*
 * Tests signing with a certificate, and the treatment of documents that are already signed,
 * through the whole window. The first fixture answers a chain of dialogs, places the signature
 * with the pointer, and has the written copy examined by pdfsig, qpdf and MuPDF. The second
 * fixture signs a document with the engine, opens it, and follows the signature strip and the
 * validity of the file through edits, saves and undo. The nested dialog handlers mirror the order
 * in which the dialogs open, so a change in that order needs a change here.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>

#include <filesystem>

#include "commands/mode_commands.h"
#include "commands/page_commands.h"
#include "commands/signature_commands.h"
#include "controller/operations/object_operations.h"
#include "core/atomic_write.h"
#include "core/file_bytes.h"
#include "engine/signing/certificate_signing.h"
#include "engine/signing/signature_check.h"
#include "mupdf/document.h"
#include "signature_strip.h"
#include "support/modal.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "viewer/pointer_events.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

// The answers to the certificate command's dialogs, and what it showed.
struct Signing {
    QString certificate;
    QString password;
    QString target;  // the name typed for the copy
    bool cancel_password = false;
    // Set by the test, not observed: it makes sign() register an answer for one more message box
    // after the password.
    bool refused = false;         // the certificate does not open with the password
    std::optional<Rect> drawn{};  // the box dragged on the page (page space); none: a click
    // seen: the last message box's text, the status bar then, each file dialog's title and filter
    QString message{};
    QString status_then{};
    QStringList file_dialog_titles{};
};

// As the file dialog names it.
std::string certificate(const char* name) {
    // canonical throws when the file does not exist, so a missing fixture shows up before a dialog
    // is opened.
    return std::filesystem::canonical(test::shared_dir() / "fixtures-tr/certs" / name).string();
}

// Each test passes in a Signing, from which sign() reads the answers and into which it writes what
// it saw.
class CertificateSigning : public test::WindowTest {
protected:
    std::size_t undo_steps() { return window->controller().session().undo_count(); }
    // Runs the command, answering its dialogs one after another as `s` says (each answer waits
    // for the next dialog once it has closed its own) and showing the signature's place on the
    // current page as asked.
    void sign(Signing& s) {
        // Records the dialog as "title | filters" before answering it, so the list also shows how
        // many file dialogs came up and in which order.
        auto choose_file = [&s](QFileDialog* files, const QString& file) {
            s.file_dialog_titles << files->windowTitle() + " | " + files->nameFilters().join(";");
            test::accept_path(files, file);
        };
        // The handlers refer to `s` and choose_file in this call's frame, so they have to run
        // before sign() returns.
        test::when_modal_a<QMessageBox>([&](QMessageBox* question) {
            s.message = question->text();
            question->button(QMessageBox::Yes)->click();
            test::when_modal_a<QFileDialog>([&](QFileDialog* files) {
                choose_file(files, s.certificate);
                test::when_modal_a<QInputDialog>([&](QInputDialog* prompt) {
                    // The prompt has to name the certificate that was just chosen.
                    EXPECT_TRUE(prompt->labelText().contains(s.certificate)) << prompt->labelText().toStdString();
                    if (s.cancel_password) {
                        prompt->reject();
                        return;
                    }
                    prompt->setTextValue(s.password);
                    prompt->accept();
                    // Registered only when a refusal is expected; otherwise this answer would
                    // still be waiting when the message about the saved copy appears.
                    if (s.refused) {
                        test::when_modal_a<QMessageBox>([&](QMessageBox* box) {
                            s.message = box->text();
                            box->accept();
                        });
                    }
                });
            });
        });
        window->signatures().sign_certificate();
        // `message` still holds the opening question, which starts with "PFX", as long as no later
        // box has replaced it. A refusal overwrites it with a text that starts differently, and
        // then there is no signature to place.
        if (s.cancel_password || !s.message.startsWith("PFX"))
            return;  // cancelled, or refused at once
        EXPECT_EQ(window->modes().mode, "sign");
        EXPECT_EQ(status(),
                  "İmzanın görüneceği alanı sayfada sürükleyin; sayfaya tıklarsanız alttaki boş alana konur.");
        // The drag or click below leads to these dialogs, so their answers must be registered
        // before the pointer events are sent.
        test::when_modal_a<QFileDialog>([&](QFileDialog* files) {
            choose_file(files, s.target);
            test::when_modal_a<QMessageBox>([&](QMessageBox* box) {
                s.message = box->text();
                // The status bar is read while the box is still open, because the tests compare
                // what it says at that moment.
                s.status_then = status();
                box->accept();
            });
        });
        const int page = window->controller().view().page_index;
        // A drag gives the signature's box itself. A click gives only a point, and the application
        // chooses the place.
        if (s.drawn) {
            test::drag(canvas(), on_canvas(page, s.drawn->x0, s.drawn->y0), on_canvas(page, s.drawn->x1, s.drawn->y1));
        } else {
            test::press(canvas(), on_canvas(page, 300, 400));
            test::release(canvas(), on_canvas(page, 300, 400));
        }
        // Placing the signature ends the mode, so the window must be back to selecting.
        EXPECT_EQ(window->modes().mode, "select");
    }
};

// The signature field's box on page `index` of the file, in page space.
Rect field_box(const std::string& file, int index) {
    mu::Document doc = mu::Document::open_file(file);
    auto page = doc.load_page(index);
    // Only the first widget on the page is measured. That is enough here because the caller has
    // already asserted that the file has a single form field.
    const fz_rect r =
        mu::call([&](fz_context* ctx) noexcept { return pdf_bound_annot(ctx, pdf_first_widget(ctx, page.get())); });
    return {r.x0, r.y0, r.x1, r.y1};
}

QJsonArray form_fields(const std::string& file) {
    // Output that is not JSON gives an empty array rather than an error, so a caller should check
    // the size before it indexes.
    const test::ProcessResult r = test::run_process("qpdf", {"--json", "--json-key=acroform", file});
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out))["acroform"]["fields"].toArray();
}

TEST_F(CertificateSigning, ASignedCopyIsWrittenAndTheOpenDocumentStaysAsItWas) {
    struct Case {
        const char* document;
        const char* password;  // the document's own, or none
        const char* certificate;
        const char* certificate_password;
        const char* typed_name;
        const char* written_name;
        bool protected_note;
        std::optional<Rect> drawn;
    };
    // The first case signs a plain document, gives the name without an extension, so "kopya"
    // becomes "kopya.pdf", and drags a box. The second opens a document with a password, uses a
    // certificate whose password is empty, keeps the capital "KOPYA.PDF" unchanged, and places the
    // signature with a click.
    const Case cases[] = {
        {"lo-rapor.pdf", nullptr, "imza-selfsigned-sifre123.p12", "sifre123", "kopya", "kopya.pdf", false,
         Rect{300, 500, 540, 580}},
        {"enc-aes256-kullanici-sahip.pdf", "kullanici", "imza-selfsigned-bos-sifre.p12", "", "KOPYA.PDF", "KOPYA.PDF",
         true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        if (c.password) {
            // Registered before open(), since opening this document asks for its password.
            test::when_modal_a<QInputDialog>([&](QInputDialog* prompt) {
                prompt->setTextValue(c.password);
                prompt->accept();
            });
        }
        open(test::fixture(c.document));
        // Moves to the second page, index 1. The field is therefore expected at position 2 in
        // qpdf's count from one, and at index 1 in field_box.
        window->render().go_page(1);
        const auto dir = test::scratch_dir();
        Signing s{.certificate = QString::fromStdString(certificate(c.certificate)),
                  .password = c.certificate_password,
                  .target = QString::fromStdString((dir / c.typed_name).string()),
                  .drawn = c.drawn};
        sign(s);

        const std::string written = (dir / c.written_name).string();
        EXPECT_EQ(s.message.toStdString(), "İmzalı kopya kaydedildi:\n" + written);
        EXPECT_EQ(s.file_dialog_titles,
                  (QStringList{"Sertifika | Sertifika (*.pfx *.p12)", "İmzalı kopya | PDF (*.pdf)"}));
        // The comparison works both ways: the notice must appear for the document with a password
        // and must be absent for the other.
        EXPECT_EQ(s.status_then == "İmzalı kopyaya parola taşınmaz.", c.protected_note) << s.status_then.toStdString();
        const test::ProcessResult poppler = test::run_process("pdfsig", {written});
        EXPECT_NE(poppler.out.find("Signature is Valid."), std::string::npos) << poppler.out << poppler.err;
        // Beyond being valid, the signature must cover the whole file.
        EXPECT_NE(poppler.out.find("Total document signed"), std::string::npos) << poppler.out;
        // The copy must be unencrypted even when the source document was opened with a password.
        EXPECT_EQ(test::run_process("qpdf", {"--show-encryption", written}).out, "File is not encrypted\n");
        const QJsonArray fields = form_fields(written);
        ASSERT_EQ(fields.size(), 1);
        EXPECT_EQ(fields[0]["fullname"].toString(), "VelumoProImza2");
        EXPECT_EQ(fields[0]["pageposfrom1"].toInt(), 2);
        // After a click the application picks the place, so the box is compared only when one was
        // drawn.
        if (c.drawn) {
            const Rect box = field_box(written, 1);
            EXPECT_NEAR(box.x0, c.drawn->x0, 1) << "where it was drawn";
            EXPECT_NEAR(box.y0, c.drawn->y0, 1);
            EXPECT_NEAR(box.x1, c.drawn->x1, 1);
            EXPECT_NEAR(box.y1, c.drawn->y1, 1);
        }

        // Signing writes a separate copy, so the open document gains no undo step and is not
        // marked as changed.
        EXPECT_EQ(undo_steps(), 0u);
        EXPECT_FALSE(window->controller().dirty());
    }
}

TEST_F(CertificateSigning, AWrongPasswordOrACancelledPromptWritesNothing) {
    open(test::fixture("lo-rapor.pdf"));
    const auto target = test::scratch_dir() / "imzali.pdf";
    // The password is one character short of the right one, "sifre12" against "sifre123".
    Signing wrong{.certificate = QString::fromStdString(certificate("imza-selfsigned-sifre123.p12")),
                  .password = "sifre12",
                  .target = QString::fromStdString(target.string()),
                  .refused = true};
    sign(wrong);
    EXPECT_EQ(wrong.message, "İmza tamamlanamadı.\n\nSertifika açılamadı. Dosyayı ve parolayı kontrol edin.");
    EXPECT_EQ(wrong.file_dialog_titles.size(), 1) << "said at once, before the place and the copy's name";
    EXPECT_EQ(window->modes().mode, "select");
    EXPECT_FALSE(std::filesystem::exists(target));

    Signing cancelled{
        .certificate = wrong.certificate, .password = {}, .target = wrong.target, .cancel_password = true};
    sign(cancelled);
    EXPECT_TRUE(cancelled.message.startsWith("PFX sertifikasıyla ayrı bir kopya imzalanır."));  // the question, last
    EXPECT_EQ(cancelled.file_dialog_titles.size(), 1);  // the copy's name was not asked for
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(undo_steps(), 0u);
}

// --- signed documents ------------------------------------------------------------------------------

class SignedDocument : public test::WindowTest {
protected:
    // The fixture is signed in memory and written to disk before it is opened, so the window meets
    // it as an already signed file.
    void SetUp() override {
        test::WindowTest::SetUp();
        signed_path = test::scratch_dir() / "imzali.pdf";
        const mu::Bytes pdf = read_file((test::shared_dir() / "fixtures-tr/lo-rapor.pdf").string());
        const mu::Bytes pfx = read_file(certificate("imza-selfsigned-sifre123.p12"));
        original = engine::sign_pdf_bytes(pdf, pfx, "sifre123", 0);
        write_file_atomically(signed_path, original);
        open(signed_path);
    }
    app::SignatureStrip* strip() const { return part<app::SignatureStrip>("signatureStrip"); }
    // A hidden strip reads as an empty string, so a text left over in it cannot satisfy a
    // comparison.
    QString strip_summary() const { return strip()->isVisible() ? strip()->summary() : QString(); }
    // Writes over the file that SetUp opened, which is the one file_signature_valid() reads.
    bool save() { return window->files()._write(QString::fromStdString(signed_path.string())); }
    bool file_signature_valid() {
        // Reads the file from disk each time, so unsaved changes in the window have no effect on
        // the answer.
        const auto checks = engine::check_signatures(read_file(signed_path.string()));
        // Exactly one signature is required. A file that has lost its signature therefore counts
        // as not valid, just like one whose signature fails.
        return checks.size() == 1 && checks[0].valid();
    }
    // Deletes the second page (the signature is on the first), answering "Sayfa 2 silinsin mi?"
    // yes and the signature question as `go_on` says; returns that question's text.
    QString delete_page(bool go_on) {
        // Stays empty if the second question never appears, which then fails the comparison of its
        // text.
        QString asked;
        test::when_modal_a<QMessageBox>([&](QMessageBox* first) {
            first->button(QMessageBox::Yes)->click();
            test::when_modal_a<QMessageBox>([&](QMessageBox* second) {
                asked = second->text();
                second->button(go_on ? QMessageBox::Yes : QMessageBox::No)->click();
            });
        });
        // Both answers are registered by way of the first handler before this call, and `asked` is
        // read only after it returns.
        window->pages().delete_index(1);
        return asked;
    }

    std::filesystem::path signed_path;
    // The signed file as first written, kept to check that a later save still begins with the same
    // bytes.
    mu::Bytes original;
};

TEST_F(SignedDocument, TheStripUnderTheTabsTellsOfTheSignaturesOfTheCurrentTab) {
    EXPECT_EQ(strip_summary(), "İmzalı belge: 1 imza, geçerli.");
    const QStringList lines = strip()->lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Test İmza, ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("sertifika kendinden imzalı")) << lines[0].toStdString();
    // The unsigned file opens in a second tab and hides the strip; going back to tab 0 must bring
    // it back with the same summary.
    open(test::pdf_file(test::scratch_dir(), "imzasiz.pdf", 1));
    EXPECT_FALSE(strip()->isVisible());
    doc_tabs()->setCurrentIndex(0);
    EXPECT_EQ(strip_summary(), "İmzalı belge: 1 imza, geçerli.");
}

// A note saved into the signed file is appended to it: the file starts with the signed bytes and
// the signature holds, as the strip then says.
TEST_F(SignedDocument, ANoteIsSavedWithoutBreakingTheSignature) {
    ASSERT_TRUE(window->controller().run_op("Not eklendi", add_note(0, {100, 100}, "Bir not")));
    ASSERT_TRUE(save());
    const mu::Bytes saved = read_file(signed_path.string());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), saved.begin()));
    EXPECT_GT(saved.size(), original.size());
    EXPECT_TRUE(file_signature_valid());
    EXPECT_EQ(strip_summary(), "İmzalı belge: 1 imza, geçerli.");
    // The line for the signature must also say that only a note was added after signing.
    EXPECT_TRUE(strip()->lines().value(0).contains("yalnızca not")) << strip_summary().toStdString();
}

// Deleting a page asks first: no leaves the document as it was; yes deletes it, the save writes
// the file anew and the signature fails; undoing the deletion brings the signed file back.
TEST_F(SignedDocument, DeletingAPageAsksFirstAndYesBreaksTheSignatureUntilUndone) {
    DocumentController& c = window->controller();
    EXPECT_EQ(delete_page(false), "Bu değişiklik belgedeki imzaları geçersiz kılacak. Devam edilsin mi?");
    EXPECT_EQ(c.page_count(), 2);
    EXPECT_FALSE(c.dirty());
    EXPECT_EQ(c.session().undo_count(), 0u);

    // The returned question is ignored, as its text was already checked in the round answered with
    // no.
    delete_page(true);
    EXPECT_EQ(c.page_count(), 1);
    // The validity check reads the disk, so the deletion has to be saved before the signature can
    // fail.
    ASSERT_TRUE(save());
    EXPECT_FALSE(file_signature_valid());
    EXPECT_EQ(strip_summary(), "İmza geçersiz: imzadan sonra belge değiştirilmiş.");

    c.undo();
    // Undo changes only the open document. The signed file is restored by this second save.
    ASSERT_TRUE(save());
    EXPECT_TRUE(file_signature_valid());
    EXPECT_EQ(c.page_count(), 2);
    EXPECT_EQ(strip_summary(), "İmzalı belge: 1 imza, geçerli.");
}

}  // namespace
}  // namespace velumo::app
