/*
 * Runs the e-mail, update and outside address commands of the window against local replacements:
 * scripts in a folder that is the whole PATH, an HTTP server on this machine and redirected
 * environment variables. A ModalWatcher, made before the command, answers the dialogs from a timer
 * while the command waits, and keeps the message texts for the checks. The environment belongs to
 * the whole process, so the fixtures change it after the base window is set up and put it back
 * when the test ends.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include "commands/share_commands.h"
#include "commands/update_commands.h"
#include "controller/operations/protection_operations.h"
#include "support/local_http_server.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

// While it lives, answers every modal dialog that appears: records a message box's text and
// presses its button labelled `press` (closes it when there is none), or, for any other dialog,
// runs `other`.
class ModalWatcher {
public:
    // The timer fires in whichever event loop is running, including the one a modal dialog starts,
    // so it can answer a dialog whose caller is blocked. It needs such a loop: between two plain
    // calls nothing is answered.
    explicit ModalWatcher(QString press, std::function<void(QWidget*)> other = {})
        : press_(std::move(press)), other_(std::move(other)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    QStringList texts;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal widget may be active but not on screen; it is left for a later tick, 10 ms on.
        if (!modal || !modal->isVisible())
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            // Calling an empty std::function throws, so without `other` the dialog simply stays
            // open.
            if (other_)
                other_(modal);
            return;
        }
        // The text is taken before any button is pressed, as the press ends the box.
        texts << box->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == press_) {
                button->click();
                // Leaving here keeps reject() below from overriding the answer just given.
                return;
            }
        box->reject();
    }

    // Compared with the button's full text, so a shortcut's ampersand counts: "&No" matches, "No"
    // would not.
    QString press_;
    std::function<void(QWidget*)> other_;
    // Declared last and so destroyed first: no tick can reach press_ or other_ after they are
    // gone.
    QTimer timer_;
};

// A file that cannot be opened gives the same empty bytes as an empty file; arguments_of relies on
// this for a script that never ran.
QByteArray file_bytes(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The staging folder in a test folder of its own; the product's site is unreachable (through a
// proxy where nothing listens), the local servers are reached directly.
class ServicesWindow : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        temp_ = test::scratch_dir();  // the test's own folder: its files go here too
        // Saved before anything is changed. PATH is in the list although only EmailWindow replaces
        // it, so that fixture needs no TearDown of its own.
        for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR", "PATH", "http_proxy", "https_proxy", "no_proxy"})
            saved_.emplace_back(name, qgetenv(name));
        qputenv("TMPDIR", QFile::encodeName(QString::fromStdString(temp_.string())));
        // Removed so that TMPDIR decides where the staging folder goes, which staging() takes for
        // granted.
        qunsetenv("XDG_RUNTIME_DIR");
        const QByteArray nowhere = "http://127.0.0.1:" + QByteArray::number(test::closed_port());
        qputenv("http_proxy", nowhere);
        qputenv("https_proxy", nowhere);
        qputenv("no_proxy", "127.0.0.1");
    }
    void TearDown() override {
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing. Testing for null brings back both states as they were.
        for (const auto& [name, value] : saved_)
            value.isNull() ? qunsetenv(name.c_str()) : qputenv(name.c_str(), value);
        test::WindowTest::TearDown();
    }
    // Has to match the name the program builds itself; for user id 1000 it ends in
    // "VelumoPro-posta-1000". The folder is not created here.
    std::filesystem::path staging() const { return temp_ / ("VelumoPro-posta-" + std::to_string(::geteuid())); }

    std::filesystem::path temp_;
    std::vector<std::pair<std::string, QByteArray>> saved_;
};

// --- e-mail ------------------------------------------------------------------------------------------

class EmailWindow : public ServicesWindow {
protected:
    void SetUp() override {
        ServicesWindow::SetUp();
        bin_ = temp_ / "bin";
        std::filesystem::create_directories(bin_);
        qputenv("PATH", QFile::encodeName(QString::fromStdString(bin_.string())));  // nothing but the stand-in
    }
    // A helper program that records its arguments, one a line (no argument here holds a line
    // break), in bin/{name}.args and prints `output`.
    void stand_in(const std::string& name, const std::string& output = {}) {
        const auto script = bin_ / name;
        QFile file(QString::fromStdString(script.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The shell is named by its full path and printf and echo are built into it, so the script
        // works with the reduced PATH. `output` and the folder's path stand in single quotes and
        // must not contain one.
        file.write(
            ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (bin_ / (name + ".args")).string() + "'\necho '" + output + "'\n")
                .c_str());
        // Closed before it can be run: the text must be on disk, and Linux refuses to execute a
        // file that is open for writing.
        file.close();
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    // xdg-email, with a mail program the desktop names for mailto: addresses.
    void stand_in_mail_program() {
        stand_in("xdg-email");
        stand_in("xdg-mime", "thunderbird.desktop");
    }
    QStringList arguments_of(const std::string& name) {
        // Each argument ends in a line break, so "a\nb\n" splits into "a", "b" and an empty piece,
        // which is dropped. A missing file splits into one empty piece, so removeLast() has
        // something to remove and the result is an empty list.
        QStringList lines = QString::fromUtf8(file_bytes(bin_ / (name + ".args"))).split('\n');
        lines.removeLast();
        return lines;
    }
    QStringList mail_arguments() { return arguments_of("xdg-email"); }
    std::filesystem::path bin_;
};

auto press_ok = [](QWidget* dialog) {
    // A dialog without a button box is left alone; one that has a box must also have an Ok button.
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        buttons->button(QDialogButtonBox::Ok)->click();
};

TEST_F(EmailWindow, AttachesTheUnsavedDocumentAsSavingWouldWriteIt) {
    stand_in_mail_program();
    const auto path = test::pdf_file(temp_, "Teklif: Mart.pdf", 1);
    // Kept to show at the end that mailing left the file on disk as it was.
    const QByteArray on_disk = file_bytes(path);
    open(path);
    set_protection(window->controller(), {"gizli", "gizli", true, true, false});

    {
        // This watcher lives in a block of its own. If it still ran beside `agree` below, the two
        // timers would compete for the same question and "&No" could win.
        ModalWatcher refuse("&No", press_ok);
        window->sharing().email_document();
        EXPECT_EQ(refuse.texts, QStringList{"Kaydedilmemiş değişiklikler var. E-postaya güncel hâli eklensin mi?"});
    }
    EXPECT_FALSE(std::filesystem::exists(bin_ / "xdg-email.args"));

    ModalWatcher agree("&Yes", press_ok);
    window->sharing().email_document();
    // The colon becomes an underscore in the staged file's name, while the subject keeps the
    // document's name unchanged.
    const auto staged = staging() / "Teklif_ Mart.pdf";
    EXPECT_EQ(mail_arguments(),
              (QStringList{"--subject", "Teklif: Mart.pdf", "--body", "Velumo Pro ile düzenlenen belge ekte.",
                           "--attach", QString::fromStdString(staged.string())}));
    EXPECT_EQ(status(), "E-posta taslağı açıldı");
    // A password is needed to open the attachment, so the copy carries the protection that was set
    // but not yet saved.
    auto attachment = mu::Document::open_file(staged.string());
    ASSERT_TRUE(attachment.needs_password());
    EXPECT_TRUE(attachment.authenticate("gizli"));
    EXPECT_EQ(file_bytes(path), on_disk);
    EXPECT_TRUE(window->controller().dirty());
}

// Without a mail program the user learns it before filling anything in, and where the copy is.
TEST_F(EmailWindow, WithoutAMailProgramTheCopyIsShownInItsFolder) {
    open(test::pdf_file(temp_, "Teklif: Mart.pdf", 1));
    stand_in("xdg-email");  // the desktop names no program for mailto: (no xdg-mime)
    stand_in("dbus-send");
    const QString staged = QString::fromStdString((staging() / "Teklif_ Mart.pdf").string());
    {
        // This handler runs for dialogs that are not message boxes, so it fails the test if the
        // user is asked to fill in a form first.
        ModalWatcher watcher("Klasörde göster", [](QWidget*) { FAIL() << "the e-mail dialog was shown"; });
        window->sharing().email_document();
        EXPECT_EQ(
            watcher.texts,
            QStringList{"Bu bilgisayarda e-posta programı bulunamadı. Belgenin gönderilecek kopyası hazırlandı:\n" +
                        staged + "\n\nKopyayı e-postanıza kendiniz ekleyebilirsiniz."});
    }
    EXPECT_TRUE(std::filesystem::exists(staged.toStdString()));
    // The address is compared in its encoded form, where the space in "Teklif_ Mart.pdf" is %20.
    const QString shown = "array:string:" + QUrl::fromLocalFile(staged).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(arguments_of("dbus-send").contains(shown));
    EXPECT_TRUE(arguments_of("xdg-email").isEmpty());
}

TEST_F(EmailWindow, FailuresAreShownWithTheirOwnWords) {
    open(test::pdf_file(temp_, "a.pdf", 1));
    stand_in("xdg-mime", "bozuk.desktop");  // a program is named, but xdg-email fails
    stand_in("xdg-email");
    // Appending keeps the script's text and its permission to run. Its last command sets the exit
    // status, so "exit 3" turns the success of echo into a failure.
    QFile failing(QString::fromStdString((bin_ / "xdg-email").string()));
    ASSERT_TRUE(failing.open(QIODevice::Append));
    failing.write("exit 3\n");
    failing.close();
    {
        ModalWatcher refused("OK", press_ok);
        window->sharing().email_document();
        EXPECT_EQ(refused.texts, QStringList{"Bu sistemde e-posta ekleme henüz yok. Dosyayı kaydedip ekleyin."});
    }
    // The first attempt may have left the folder behind, and a file cannot be created under a name
    // that a folder holds.
    std::filesystem::remove_all(staging());
    QFile blocker(QString::fromStdString(staging().string()));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ModalWatcher unwritable("OK", press_ok);
    window->sharing().email_document();
    ASSERT_EQ(unwritable.texts.size(), 1);
    EXPECT_TRUE(unwritable.texts[0].startsWith("E-posta açılamadı.\n\n")) << unwritable.texts[0].toStdString();
}

// --- the update check ------------------------------------------------------------------------------

class UpdateWindow : public ServicesWindow {
protected:
    // Runs a check against `base` and returns the texts of the boxes it showed, answered "Daha sonra".
    QStringList check(const QString& base, bool quiet) {
        // Stored before the check starts, because check_updates is not handed the address.
        QSettings().setValue("update_base_url", base);
        ModalWatcher watcher("Daha sonra");
        window->updates().check_updates(quiet);
        // The answer's box, if any, is shown and answered before the check counts as ended.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->updates().checking(); }, 30000));
        return watcher.texts;
    }
};

TEST_F(UpdateWindow, AnswersAsTheCheckAndTheSkipRecordsSay) {
    // The first part of the path picks the answer: base "/yeni" leads to "/yeni/v1/update". One
    // server can thus serve all the cases.
    test::LocalHttpServer server({
        {"/esit/v1/update", QJsonObject{{"body", R"({"version": "2.2.0", "url": "https://ornek.com/eski"})"}}},
        {"/yeni/v1/update", QJsonObject{{"body", R"({"version": "2.3.0", "url": "https://ornek.com/indir"})"}}},
        {"/zorunlu/v1/update",
         QJsonObject{{"body", R"({"version": "2.3.0", "mandatory": true, "notes": "Güvenlik düzeltmesi."})"}}},
    });
    // The record silences only the quiet check for 2.3.0. The explicit check still shows that
    // version, and the mandatory one is shown even when quiet.
    QSettings().setValue("update_skip_2.3.0", true);
    // This answer has no notes, so the box falls back to "Yeni sürüm hazır."
    const QString newer = "Velumo Pro 2.3.0 yayınlandı.\n\nYeni sürüm hazır.";
    const struct {
        const char* base;
        bool quiet;
        QStringList shown;
    } cases[] = {
        {"/esit", false, {"Velumo Pro güncel (2.2.0)."}},
        {"/esit", true, {}},
        {"/yeni", true, {}},  // skipped
        {"/yeni", false, {newer}},
        {"/zorunlu", true, {"Velumo Pro 2.3.0 yayınlandı.\n\nGüvenlik düzeltmesi."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check(server.url(c.base), c.quiet), c.shown) << c.base << (c.quiet ? " quiet" : "");

    // Offline: the explicit check says so; the quiet one stays silent.
    const QString nowhere = QString("http://127.0.0.1:%1").arg(test::closed_port());
    EXPECT_EQ(check(nowhere, false), QStringList{"Güncellemeler denetlenemedi. İnternet bağlantınızı kontrol edin."});
    EXPECT_EQ(check(nowhere, true), QStringList{});
}

// The service holds its answer until the test releases it: the window goes on meanwhile.
TEST_F(UpdateWindow, TheWindowKeepsWorkingWhileTheServiceIsSlow) {
    test::LocalHttpServer server({{"/v1/update", QJsonObject{{"body", R"({"version": "2.2.0"})"}, {"held", true}}}});
    QSettings().setValue("update_base_url", server.url());
    ModalWatcher watcher("OK");
    window->updates().check_updates(true);
    EXPECT_TRUE(window->updates().checking());
    // A quiet check says nothing when the program is up to date. The box expected below therefore
    // proves that this request turned the running check into one that reports, and the single
    // request proves that no second check was started.
    window->updates().check_updates(false);  // asked meanwhile: the running check answers it
    EXPECT_EQ(status(), "Güncellemeler denetleniyor…");
    EXPECT_TRUE(server.answered().isEmpty());
    // Must come before the wait, which would otherwise run its full 30 seconds and fail.
    server.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->updates().checking(); }, 30000));
    EXPECT_EQ(watcher.texts, QStringList{"Velumo Pro güncel (2.2.0)."});
    EXPECT_EQ(server.requests(), QStringList{"/v1/update"});
}

// --- outside addresses --------------------------------------------------------------------------------

class OpenTargetWindow : public ServicesWindow {};

TEST_F(OpenTargetWindow, AWebAddressOpensItsStagedCopy) {
    // The PDF travels as base64 because a JSON string cannot carry raw bytes.
    const QByteArray pdf = file_bytes(test::pdf_file(temp_, "kaynak.pdf", 2));
    test::LocalHttpServer server({{"/belgeler/rapor.pdf", QJsonObject{{"body_base64", QString(pdf.toBase64())}}}});
    // The inner address is percent-encoded so that its own colon and slashes stay part of the url
    // value.
    window->files().open_external_target("velumo:?url=" + QUrl::toPercentEncoding(server.url("/belgeler/rapor.pdf")));
    ASSERT_TRUE(window->controller().has_document());
    EXPECT_EQ(window->windowTitle(), "rapor.pdf — Velumo Pro 2.2.0");
    EXPECT_EQ(window->controller().path(), QString::fromStdString((staging() / "rapor.pdf").string()));
    EXPECT_EQ(window->controller().page_count(), 2);
}

TEST_F(OpenTargetWindow, AFailedFetchIsShownAndACancelledOneIsNot) {
    // Only the slow address is served, so "/yok.pdf" fails. The held answer keeps the second fetch
    // running until it is cancelled.
    test::LocalHttpServer server({{"/yavas.pdf", QJsonObject{{"body", "%PDF"}, {"held", true}}}});
    {
        ModalWatcher failed("OK");
        window->files().open_external_target(server.url("/yok.pdf"));
        ASSERT_EQ(failed.texts.size(), 1);
        EXPECT_TRUE(failed.texts[0].startsWith("Dosya açılamadı.\n\n")) << failed.texts[0].toStdString();
    }
    bool progress_shown = false;
    ModalWatcher cancelling("OK", [&progress_shown](QWidget* modal) {
        // The cast limits the press to the progress dialog, whose first push button is the cancel
        // button.
        if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
            progress_shown = true;
            progress->findChild<QPushButton*>()->click();  // "Vazgeç"
        }
    });
    window->files().open_external_target(server.url("/yavas.pdf"));
    EXPECT_TRUE(progress_shown);
    EXPECT_TRUE(server.answered().isEmpty());  // stopped while the server still held it
    EXPECT_TRUE(cancelling.texts.isEmpty());
    EXPECT_FALSE(window->controller().has_document());
    // Cancelling leaves no part of the file in the staging folder.
    EXPECT_FALSE(std::filesystem::exists(staging() / "yavas.pdf"));
}

}  // namespace
}  // namespace velumo::app
