/*
 * Turns a file path, subject and body into a new message in a mail program by running a helper
 * such as osascript, PowerShell or xdg-email. send_email checks the file, fills in empty texts and
 * picks the sender for the system. The sender has a Handoff built, which only describes the run,
 * then passes it to start and judges the outcome by how the process ended. The user's values stay
 * apart from the fixed script texts throughout, so quotes or line breaks in a subject cannot
 * change a script. Failures leave as exceptions whose text is meant for the user.
 */
#include "email.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <optional>

#include "core/child_environment.h"
#include "share_error.h"

namespace velumo::services {

namespace {

// One message for the three ways the xdg-email hand-off can fail: not found, not started, or ended
// with an error.
const char* const unsupported = "Bu sistemde e-posta ekleme henüz yok. Dosyayı kaydedip ekleyin.";

// The values arrive as the run handler's arguments; the script's text never changes.
const char* const script_values = R"(on run argv
	set theSubject to item 1 of argv
	set theBody to item 2 of argv
	set theFile to POSIX file (item 3 of argv)
)";

// Continues the handler that script_values opens and closes it with "end run", so it is only valid
// appended to that text and may use just the three variables set there.
const char* const mail_steps = R"(	tell application "Mail"
		activate
		set theMessage to make new outgoing message with properties {subject:theSubject, content:theBody, visible:true}
		tell theMessage to make new attachment with properties {file name:theFile}
	end tell
end run
)";

// Takes the same place as mail_steps. Here the message is shown by the explicit "open", where Mail
// gets visible:true, and the attachment property is named "file" instead of "file name".
const char* const outlook_steps = R"(	tell application "Microsoft Outlook"
		activate
		set theMessage to make new outgoing message with properties {subject:theSubject, content:theBody}
		tell theMessage to make new attachment with properties {file:theFile}
		open theMessage
	end tell
end run
)";

// The values arrive through the environment; the script's text never changes.
const char* const powershell_script = R"($ErrorActionPreference = 'Stop'
$outlook = New-Object -ComObject Outlook.Application
$mail = $outlook.CreateItem(0)
$mail.Subject = $env:VELUMO_MAIL_SUBJECT
$mail.Body = $env:VELUMO_MAIL_BODY
[void]$mail.Attachments.Add($env:VELUMO_MAIL_FILE)
$mail.Display()
)";

// Overlays the hand-off's variables on the child environment, so a hand-off value wins over an
// inherited one of the same name. A failed start throws nothing here: callers must look at
// process.error() before they rely on the run.
void start(QProcess& process, const Handoff& handoff) {
    QProcessEnvironment environment = child_environment();
    for (auto it = handoff.environment.begin(); it != handoff.environment.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.start(handoff.program, handoff.arguments);
    if (process.waitForStarted()) {
        process.write(handoff.input);
        // Closing the channel gives the helper its end of input. osascript reads its script from
        // there and would otherwise keep waiting for more; with an empty input the helper sees the
        // end at once.
        process.closeWriteChannel();
    }
}

// Both tests are needed, because the exit code means nothing after a crash. Call it only once the
// process has ended.
bool ended_well(const QProcess& process) {
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void send_apple(const QString& client, const QString& subject, const QString& body, const QString& path) {
    QProcess process;
    start(process, apple_mail_handoff(client, subject, body, path));
    if (process.error() == QProcess::FailedToStart)
        throw Failure("osascript çalıştırılamadı.", process.errorString().toStdString());
    // Waits without a time limit, so the calling thread is held until osascript ends. The result
    // is not needed, as ended_well decides.
    process.waitForFinished(-1);
    if (ended_well(process))
        return;
    // The script's own complaint goes under the Turkish message; standard output is used only when
    // standard error holds nothing but white space.
    QString detail = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    const QString app =
        client == QLatin1String("outlook") ? QStringLiteral("Microsoft Outlook") : QStringLiteral("Mail");
    // Passing both values to one arg() call fills the places in a single pass, so a "%1" or "%2"
    // inside the detail text stays as it is.
    throw ShareError(
        QString("%1 açılamadı. Uygulama kurulu mu ve erişim izni verildi mi?\n%2").arg(app, detail).toStdString());
}

// Returns normally only when the Outlook script ended well. Every other path tries to open the
// PDF's folder and then throws, even when the folder did open, because the exception's text is
// what tells the user to drag the file in.
void send_windows(const QString& client, const QString& subject, const QString& body, const QString& path) {
    if (client == QLatin1String("outlook")) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        start(process, outlook_com_handoff(subject, body, path));
        // The start is tested first; a script that stops on an error ends with a non-zero exit
        // code, which leads on to the folder.
        if (process.error() != QProcess::FailedToStart && process.waitForFinished(-1) && ended_well(process))
            return;
    }
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    if (!QProcess::startDetached(QStringLiteral("explorer.exe"), {folder}))
        throw ShareError("Outlook açılamadı. PDF klasörü açılamadı.");
    throw ShareError("Outlook COM kullanılamadı. PDF klasörü açıldı; dosyayı iletiye sürükleyebilirsiniz.");
}

void send_xdg(const QString& subject, const QString& body, const QString& path, std::chrono::milliseconds wait) {
    Handoff handoff = xdg_email_handoff(subject, body, path);
    // The bare name is replaced by the full path found, and an empty result means the program is
    // not installed.
    handoff.program = QStandardPaths::findExecutable(handoff.program);
    if (handoff.program.isEmpty())
        throw ShareError(unsupported);
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);  // its complaints reach our error stream
    start(*process, handoff);
    if (process->error() == QProcess::FailedToStart)
        throw ShareError(unsupported);
    // waitForFinished also returns false when the process had already ended, so the state is
    // checked too; only a process still running after the wait goes on below.
    if (process->waitForFinished(static_cast<int>(wait.count())) || process->state() == QProcess::NotRunning) {
        if (!ended_well(*process))
            throw ShareError(unsupported);
        return;
    }
    // Still running: the mail program itself stays in the foreground (Thunderbird does when it
    // was not running yet). The message is open; leave it running and tidy up when it ends.
    QProcess* running = process.release();
    // QProcess kills its process when destroyed, so the object has to outlive this function. From
    // here it owns itself until `finished` arrives, which needs the thread's event loop.
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
}

// Runs a helper to its end (at most a few seconds); its standard output, or nothing when it
// cannot be started or fails.
std::optional<QByteArray> output_of(const QString& program, const QStringList& arguments) {
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(found, arguments);
    // False covers both a failed start and five seconds passing. After the kill, the second wait
    // lets the process end before its QProcess is destroyed.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (!ended_well(process))
        return std::nullopt;
    return process.readAllStandardOutput();
}

}  // namespace

MailSystem this_mail_system() {
#if defined(Q_OS_MACOS)
    return MailSystem::apple;
#elif defined(Q_OS_WIN)
    return MailSystem::windows;
#else
    return MailSystem::other;
#endif
}

QList<EmailClient> email_clients(MailSystem system) {
    switch (system) {
    case MailSystem::apple: {
        // The keys are what send_email later receives as `client`; "outlook" is the one value the
        // senders compare against.
        QList<EmailClient> clients{{QStringLiteral("Apple Mail"), QStringLiteral("mail")}};
        if (QFileInfo::exists(QStringLiteral("/Applications/Microsoft Outlook.app")) ||
            QFileInfo::exists(QStringLiteral("/Applications/Outlook.app")))
            clients.append({QStringLiteral("Microsoft Outlook"), QStringLiteral("outlook")});
        return clients;
    }
    case MailSystem::windows:
        return {{QStringLiteral("Varsayılan e-posta / Outlook"), QStringLiteral("default")},
                {QStringLiteral("Microsoft Outlook"), QStringLiteral("outlook")}};
    case MailSystem::other:
        break;
    }
    // The key has no effect on this system, since send_xdg takes no client.
    return {{QStringLiteral("Varsayılan e-posta"), QStringLiteral("default")}};
}

// The order subject, body, path must match items 1 to 3 in script_values.
Handoff apple_mail_handoff(const QString& client, const QString& subject, const QString& body, const QString& path) {
    // "-" reads the script from standard input and ends osascript's options: values that begin
    // with "-" stay arguments.
    const QByteArray script =
        QByteArray(script_values) + (client == QLatin1String("outlook") ? outlook_steps : mail_steps);
    return {QStringLiteral("osascript"), {QStringLiteral("-"), subject, body, path}, {}, script};
}

Handoff outlook_com_handoff(const QString& subject, const QString& body, const QString& path) {
    QByteArray utf16le;  // what -EncodedCommand takes, in Base64
    // Each UTF-16 unit is written low byte first: "$" (U+0024) becomes the bytes 24 00. Base64
    // then leaves nothing in the script that command-line quoting could alter.
    for (char16_t c : QString::fromUtf8(powershell_script).toStdU16String()) {
        utf16le.append(static_cast<char>(c & 0xff));
        utf16le.append(static_cast<char>(c >> 8));
    }
    // The three variable names must match the $env: names in powershell_script.
    return {QStringLiteral("powershell.exe"),
            {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-ExecutionPolicy"),
             QStringLiteral("Bypass"), QStringLiteral("-EncodedCommand"), QString::fromLatin1(utf16le.toBase64())},
            {{QStringLiteral("VELUMO_MAIL_SUBJECT"), subject},
             {QStringLiteral("VELUMO_MAIL_BODY"), body},
             {QStringLiteral("VELUMO_MAIL_FILE"), path}},
            {}};
}

// Each value is an argument of its own and passes through no shell, so spaces and quotes need no
// escaping.
Handoff xdg_email_handoff(const QString& subject, const QString& body, const QString& path) {
    return {QStringLiteral("xdg-email"),
            {QStringLiteral("--subject"), subject, QStringLiteral("--body"), body, QStringLiteral("--attach"), path},
            {},
            {}};
}

bool mail_program_available(MailSystem system) {
    if (system != MailSystem::other)
        return true;
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        return false;
    // An empty answer counts as no handler, even when xdg-mime itself ended well.
    const auto handler = output_of(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                                QStringLiteral("x-scheme-handler/mailto")});
    return handler && !handler->trimmed().isEmpty();
}

void show_in_folder(const QString& path, MailSystem system) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    bool shown = false;
    switch (system) {
    case MailSystem::apple:
        shown = QProcess::startDetached(QStringLiteral("open"), {QStringLiteral("-R"), file.absoluteFilePath()});
        break;
    case MailSystem::windows:
        // Explorer takes the switch and the path as one argument joined by the comma, with
        // backslashes in the path.
        shown =
            QProcess::startDetached(QStringLiteral("explorer.exe"),
                                    {QStringLiteral("/select,") + QDir::toNativeSeparators(file.absoluteFilePath())});
        break;
    case MailSystem::other: {
        // dbus-send splits an array's value at commas.
        QString url = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
        // The address is already percent-encoded, so the comma can be added in the same form:
        // "a,b.pdf" travels as "a%2Cb.pdf" and is decoded back by the receiver.
        url.replace(',', QStringLiteral("%2C"));
        // With --print-reply dbus-send waits for the answer, so a missing service shows up as a
        // failed run. The last, empty string is the startup id that ShowItems expects.
        const QStringList show_items{QStringLiteral("--session"),
                                     QStringLiteral("--print-reply"),
                                     QStringLiteral("--dest=org.freedesktop.FileManager1"),
                                     QStringLiteral("/org/freedesktop/FileManager1"),
                                     QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                                     QStringLiteral("array:string:") + url,
                                     QStringLiteral("string:")};
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        // Any successful run counts, even one with empty output; xdg-open is tried only after that
        // fails, and it gets the folder, without a selection.
        shown = output_of(QStringLiteral("dbus-send"), show_items).has_value() ||
                (!opener.isEmpty() && QProcess::startDetached(opener, {folder}));
        break;
    }
    }
    if (!shown)
        throw ShareError(("Klasör açılamadı: " + QDir::toNativeSeparators(folder)).toStdString());
}

void send_email(const QString& path, const QString& client, const QString& subject, const QString& body,
                MailSystem system, std::chrono::milliseconds handoff_wait) {
    // A relative path is resolved here because helpers get the absolute one. isFile also turns
    // away folders and missing paths before any program starts.
    const QFileInfo file(QDir::current().absoluteFilePath(path));
    if (!file.isFile())
        throw ShareError("Gönderilecek PDF yok.");
    const QString absolute = file.absoluteFilePath();
    const QString used_subject = subject.isEmpty() ? file.fileName() : subject;
    const QString used_body = body.isEmpty() ? QStringLiteral("Velumo Pro ile düzenlenen belge ekte.") : body;
    switch (system) {
    case MailSystem::apple:
        return send_apple(client, used_subject, used_body, absolute);
    case MailSystem::windows:
        return send_windows(client, used_subject, used_body, absolute);
    case MailSystem::other:
        break;
    }
    // handoff_wait matters only here; the other two senders wait until their helper ends.
    send_xdg(used_subject, used_body, absolute, handoff_wait);
}

}  // namespace velumo::services
