/*
 * Checks how a document is handed to a mail program or shown in its folder, without needing either
 * on the machine. The fixture writes small shell scripts into a folder, puts that folder on the
 * search path, makes the call under test, and then reads back what each script recorded. A script
 * must therefore be written before the call, and a record stays until it is removed or the script
 * runs again. The target system is passed as a parameter, so the Apple and Windows branches run
 * here too. The last tests start no program and look at the prepared command or client list
 * directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>

#include "services/email.h"
#include "services/share_error.h"
#include "services/staging.h"
#include "support/test_paths.h"

namespace velumo::services {
namespace {

// Holds double and single quotes, a dollar name and a backslash, which a shell or script would
// treat specially. Any quoting or expansion on the way changes the text and fails the comparison.
const QString tricky = "Teklif \"Mart\" $HOME 'x' \\ y";
const char* const unsupported = "Bu sistemde e-posta ekleme henüz yok. Dosyayı kaydedip ekleyin.";

// Stand-ins for the helper programs, first on the search path: each records its arguments (NUL
// after each) and its standard input, and ends with the given status.
class StandIns : public testing::Test {
protected:
    // The folder is emptied first, so a record left by an earlier test cannot pass for a new one.
    // The old search path stays behind the new folder because the scripts look up cat there. The
    // staged name becomes "Teklif_ Mart.pdf", whose space shows whether the path travels as a
    // single argument.
    void SetUp() override {
        bin_ = test::scratch_dir() / "yardimcilar";
        std::filesystem::remove_all(bin_);
        std::filesystem::create_directories(bin_);
        old_path_ = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(QString::fromStdString(bin_.string())) + ":" + old_path_);
        document_ = stage_pdf({'%', 'P', 'D', 'F'}, "Teklif: Mart");
    }
    void TearDown() override { qputenv("PATH", old_path_); }

    // Writing the same program again replaces its script but leaves its old record in place. The
    // text in say is shell code that runs just before the exit, so it has to end with a newline.
    // Paths go into the script between single quotes and must not contain one.
    void stand_in(const std::string& program, int status, const std::string& say = {}) {
        const auto script = bin_ / program;
        QFile file(QString::fromStdString(script.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const auto record = bin_ / (program + ".args");
        // The record appears whole (written aside, then renamed): a detached stand-in may still
        // be writing while the test looks.
        const std::string part = record.string() + ".part";
        // The aside file is created empty first, so a run without arguments still leaves a record.
        // The move is called by its full path because a test may take every other folder off the
        // search path. Standard input is copied after the rename, so the argument record can exist
        // while the script is still running.
        file.write(("#!/bin/sh\n: > '" + part + "'\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '" + part +
                    "'; done\n/bin/mv '" + part + "' '" + record.string() + "'\ncat > '" + record.string() +
                    ".stdin'\n" + say + "exit " + std::to_string(status) + "\n")
                       .c_str());
        file.close();
        // Without the execute permission the script would not be started as a program from the
        // search path.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    // The arguments a stand-in got, or nothing when it did not run.
    std::optional<QStringList> arguments_of(const std::string& program) {
        QFile file(QString::fromStdString((bin_ / (program + ".args")).string()));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Each argument ends with NUL, so "a", "b" is stored as a, NUL, b, NUL and splits into
        // "a", "b" and an empty tail. Dropping the tail gives the exact list, including empty
        // arguments; an empty record becomes an empty list, which differs from nothing.
        QStringList args = QString::fromUtf8(file.readAll()).split(QChar(0));
        args.removeLast();
        return args;
    }
    // Hides the machine's own xdg-email, xdg-open and the like, so a program without a script here
    // really is missing. TearDown brings the old path back.
    void only_stand_ins_on_path() { qputenv("PATH", QFile::encodeName(QString::fromStdString(bin_.string()))); }

    QString path() const { return QString::fromStdString(document_.string()); }
    // Turns the outcome into text that can be compared: the message of a ShareError, or a fixed
    // phrase when the call succeeds. Another kind of exception is not caught and fails the test.
    std::string share_error(const std::function<void()>& send) {
        try {
            send();
        } catch (const ShareError& e) {
            return e.what();
        }
        return "(no ShareError)";
    }

    std::filesystem::path bin_;
    std::filesystem::path document_;
    // Kept as raw bytes so that the path is restored exactly as it was.
    QByteArray old_path_;
};

// The comparison covers order as well as content. Newline, backticks and the dollar form must
// arrive as typed, which shows that no shell reads the values in between.
TEST_F(StandIns, XdgEmailGetsSubjectBodyAndFileAsArgumentsByteForByte) {
    stand_in("xdg-email", 0);
    send_email(path(), "default", tricky, "Satır 1\nSatır 2 `komut` $(id)", MailSystem::other);
    EXPECT_EQ(arguments_of("xdg-email"),
              (QStringList{"--subject", tricky, "--body", "Satır 1\nSatır 2 `komut` $(id)", "--attach", path()}));
}

TEST_F(StandIns, EmptySubjectAndBodyGetTheFileNameAndTheStandardText) {
    stand_in("xdg-email", 0);
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back before the checks. The
    // expected attachment is the full path, because the mail program may not share this folder.
    QDir::setCurrent(QString::fromStdString(document_.parent_path().string()));
    send_email("Teklif_ Mart.pdf", "default", "", "", MailSystem::other);  // a relative path is made absolute
    QDir::setCurrent(before);
    EXPECT_EQ(arguments_of("xdg-email"), (QStringList{"--subject", "Teklif_ Mart.pdf", "--body",
                                                      "Velumo Pro ile düzenlenen belge ekte.", "--attach", path()}));
}

TEST_F(StandIns, WithoutAWorkingXdgEmailTheSystemHasNoMailHandOff) {
    // Two different failures must give the same message: first the program is not found, then it
    // runs and ends with status 3. The record checked at the end proves that the second case
    // really started it.
    only_stand_ins_on_path();
    EXPECT_EQ(share_error([&] { send_email(path(), "default", "", "", MailSystem::other); }), unsupported);
    stand_in("xdg-email", 3);  // no mail program configured
    EXPECT_EQ(share_error([&] { send_email(path(), "default", "", "", MailSystem::other); }), unsupported);
    EXPECT_TRUE(arguments_of("xdg-email"));
}

TEST_F(StandIns, AMissingFileIsRefusedBeforeAnyProgramRuns) {
    stand_in("xdg-email", 0);
    // The same message for all three systems shows that the file is checked before the system's
    // own way of sending matters. The record afterwards speaks for xdg-email, the one program with
    // a script here.
    for (MailSystem system : {MailSystem::other, MailSystem::apple, MailSystem::windows})
        EXPECT_EQ(share_error([&] { send_email(path() + ".yok", "mail", "", "", system); }), "Gönderilecek PDF yok.");
    EXPECT_FALSE(arguments_of("xdg-email"));
}

TEST_F(StandIns, AppleScriptGetsTheValuesAsRunArgumentsAndTheScriptOnStandardInput) {
    stand_in("osascript", 0);
    // The subject looks like an osascript option on purpose. Because "-" comes first and names
    // standard input as the script, what follows it is passed to the script's run handler as plain
    // arguments.
    send_email(path(), "outlook", "-e do shell script", tricky, MailSystem::apple);
    EXPECT_EQ(arguments_of("osascript"), (QStringList{"-", "-e do shell script", tricky, path()}));
    QFile script(QString::fromStdString((bin_ / "osascript.args.stdin").string()));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // The expected script is built with quite different values, so equality shows that the text
    // depends on the client and not on the message. Reading the file right away relies on
    // send_email waiting for osascript to end.
    EXPECT_EQ(script.readAll(), apple_mail_handoff("outlook", "a", "b", "c").input);

    for (const QString client : {"mail", "outlook"}) {
        // All three values are the tricky text, so finding its first word in the script would
        // reveal any of them.
        const Handoff handoff = apple_mail_handoff(client, tricky, tricky, tricky);
        EXPECT_FALSE(handoff.input.contains("Teklif")) << "values never enter the script";
        EXPECT_TRUE(handoff.input.startsWith("on run argv")) << client.toStdString();
        EXPECT_TRUE(handoff.input.contains(client == "mail" ? "application \"Mail\"" : "\"Microsoft Outlook\""));
    }
}

TEST_F(StandIns, AFailedAppleScriptNamesTheApplicationAndTheRunnersComplaint) {
    // The complaint goes to standard error with spaces around it, and the expected message holds
    // it trimmed on a second line. The next case writes to standard output alone, which is used
    // when standard error is empty.
    stand_in("osascript", 1, "echo '  execution error: Not authorised (-1743)  ' >&2\n");
    EXPECT_EQ(share_error([&] { send_email(path(), "mail", "", "", MailSystem::apple); }),
              "Mail açılamadı. Uygulama kurulu mu ve erişim izni verildi mi?\n"
              "execution error: Not authorised (-1743)");
    stand_in("osascript", 1, "echo 'yalnızca çıktı'\n");
    EXPECT_EQ(share_error([&] { send_email(path(), "outlook", "", "", MailSystem::apple); }),
              "Microsoft Outlook açılamadı. Uygulama kurulu mu ve erişim izni verildi mi?\nyalnızca çıktı");
}

TEST_F(StandIns, WindowsFallsBackToOpeningTheFolder) {
    // Both programs exist from the start, so the missing explorer record below means the folder
    // was not opened, not that it could not be.
    stand_in("explorer.exe", 0);
    stand_in("powershell.exe", 0);
    EXPECT_NO_THROW(send_email(path(), "outlook", tricky, "", MailSystem::windows));
    EXPECT_FALSE(arguments_of("explorer.exe"));

    stand_in("powershell.exe", 1);  // Outlook's COM object is missing
    const std::string dragged = "Outlook COM kullanılamadı. PDF klasörü açıldı; dosyayı iletiye sürükleyebilirsiniz.";
    EXPECT_EQ(share_error([&] { send_email(path(), "outlook", "", "", MailSystem::windows); }), dragged);
    // The failed Outlook attempt left this record. It must go, or the check for the default client
    // would find it and wrongly report another attempt.
    std::filesystem::remove(bin_ / "powershell.exe.args");
    EXPECT_EQ(share_error([&] { send_email(path(), "default", "", "", MailSystem::windows); }), dragged);
    EXPECT_FALSE(arguments_of("powershell.exe")) << "the default client does not try Outlook";
    // startDetached: the folder opener is not waited for, so give it time (a loaded machine is slow)
    for (int i = 0; i < 1000 && !arguments_of("explorer.exe"); ++i)
        QThread::msleep(20);
    // The wait above lasts at most 1000 times 20 ms, about 20 seconds. Either of the two fallbacks
    // may have written the record; both pass the same folder, so it does not matter which came
    // first.
    EXPECT_EQ(arguments_of("explorer.exe"), QStringList{QString::fromStdString(document_.parent_path().string())});

    // With explorer.exe gone and the rest of the path hidden, even the folder cannot be opened,
    // which has a message of its own.
    only_stand_ins_on_path();
    std::filesystem::remove(bin_ / "explorer.exe");
    EXPECT_EQ(share_error([&] { send_email(path(), "default", "", "", MailSystem::windows); }),
              "Outlook açılamadı. PDF klasörü açılamadı.");
}

TEST_F(StandIns, AMailProgramCountsOnlyWhenTheDesktopNamesOneForMailto) {
    // Adds one condition at a time, so each refusal has a single cause. An xdg-mime that succeeds
    // but prints nothing still counts as no program; a name on its output is what turns the
    // answer.
    only_stand_ins_on_path();
    EXPECT_FALSE(mail_program_available(MailSystem::other)) << "no xdg-email";
    stand_in("xdg-email", 0);
    EXPECT_FALSE(mail_program_available(MailSystem::other)) << "no xdg-mime";
    stand_in("xdg-mime", 0);
    EXPECT_FALSE(mail_program_available(MailSystem::other)) << "no program named";
    stand_in("xdg-mime", 0, "echo thunderbird.desktop\n");
    EXPECT_TRUE(mail_program_available(MailSystem::other));
    EXPECT_EQ(arguments_of("xdg-mime"), (QStringList{"query", "default", "x-scheme-handler/mailto"}));
    // No osascript or powershell.exe script was written, so the answer for these systems does not
    // depend on finding one on the path.
    for (MailSystem system : {MailSystem::apple, MailSystem::windows})
        EXPECT_TRUE(mail_program_available(system));
}

TEST_F(StandIns, TheCopyIsShownSelectedInItsFolder) {
    only_stand_ins_on_path();
    const QString folder = QString::fromStdString(document_.parent_path().string());
    // Neither dbus-send nor xdg-open can be found yet, so both ways fail and the error names the
    // folder.
    EXPECT_EQ(share_error([&] { show_in_folder(path(), MailSystem::other); }),
              "Klasör açılamadı: " + folder.toStdString());

    stand_in("dbus-send", 0);
    show_in_folder(path(), MailSystem::other);
    const auto sent = arguments_of("dbus-send");
    ASSERT_TRUE(sent);
    // Skips the first two arguments, which this test leaves open, and checks the destination,
    // object and method that follow.
    EXPECT_EQ(sent->mid(2, 3), (QStringList{"--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                            "org.freedesktop.FileManager1.ShowItems"}));
    // The file goes as an encoded address, so the space in its name becomes %20. value() returns
    // an empty string when the list is too short, which fails the comparison instead of reading
    // past the end.
    EXPECT_EQ(sent->value(5), "array:string:" + QUrl::fromLocalFile(path()).toString(QUrl::FullyEncoded));

    // No file manager service: the folder at least, through xdg-open (not waited for).
    stand_in("dbus-send", 1);
    stand_in("xdg-open", 0);
    show_in_folder(path(), MailSystem::other);
    for (int i = 0; i < 1000 && !arguments_of("xdg-open"); ++i)
        QThread::msleep(20);
    EXPECT_EQ(arguments_of("xdg-open"), QStringList{folder});
}

TEST(OutlookComHandoff, ValuesTravelInTheEnvironmentNeverInTheScript) {
    const Handoff handoff = outlook_com_handoff(tricky, "Gövde\n'; Remove-Item *", "C:\\Belgeler\\a.pdf");
    EXPECT_EQ(handoff.program, "powershell.exe");
    // Must stop the test here on failure, since the last argument is read by its index below.
    ASSERT_EQ(handoff.arguments.size(), 6);
    EXPECT_EQ(handoff.arguments.mid(0, 5),
              (QStringList{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand"}));
    const QByteArray utf16le = QByteArray::fromBase64(handoff.arguments[5].toLatin1());
    QString script;
    // PowerShell takes the encoded command as Base64 of UTF-16 with the low byte first, so the
    // bytes 4E 00 give "N". The casts to unsigned char keep bytes from 80 upwards from being
    // sign-extended into the other half.
    for (qsizetype i = 0; i + 1 < utf16le.size(); i += 2)
        script += QChar(static_cast<char16_t>(static_cast<unsigned char>(utf16le[i]) |
                                              static_cast<unsigned char>(utf16le[i + 1]) << 8));
    EXPECT_TRUE(script.contains("New-Object -ComObject Outlook.Application"));
    EXPECT_TRUE(script.contains("CreateItem(0)"));
    EXPECT_TRUE(script.contains("$mail.Subject = $env:VELUMO_MAIL_SUBJECT"));
    EXPECT_TRUE(script.contains("Attachments.Add($env:VELUMO_MAIL_FILE)"));
    EXPECT_TRUE(script.contains("Display()"));
    // Empty values give the same arguments, so no part of the message can be in the command line
    // or the script.
    EXPECT_EQ(handoff.arguments, outlook_com_handoff("", "", "").arguments) << "the command line never changes";
    EXPECT_EQ(handoff.environment.value("VELUMO_MAIL_SUBJECT"), tricky);
    EXPECT_EQ(handoff.environment.value("VELUMO_MAIL_BODY"), "Gövde\n'; Remove-Item *");
    EXPECT_EQ(handoff.environment.value("VELUMO_MAIL_FILE"), "C:\\Belgeler\\a.pdf");
}

TEST(EmailClients, EachSystemOffersItsOwn) {
    // Joins label and key into one string, so a single list comparison checks names, keys and
    // order together.
    auto labels = [](MailSystem system) {
        QStringList entries;
        for (const auto& client : email_clients(system))
            entries << client.label + "=" + client.key;
        return entries;
    };
    EXPECT_EQ(labels(MailSystem::windows),
              (QStringList{"Varsayılan e-posta / Outlook=default", "Microsoft Outlook=outlook"}));
    EXPECT_EQ(labels(MailSystem::other), QStringList{"Varsayılan e-posta=default"});
    EXPECT_EQ(labels(MailSystem::apple), QStringList{"Apple Mail=mail"});  // no /Applications/Outlook.app here
}

}  // namespace
}  // namespace velumo::services
