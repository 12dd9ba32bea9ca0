#pragma once
// Handing a staged document to the desktop's mail program as a new message with the file
// attached: Apple Mail or Outlook through AppleScript on macOS, Outlook through PowerShell on
// Windows, xdg-email elsewhere. Subject, body and path always travel as data (arguments,
// environment, standard input), never inside a script's or a command line's text.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>

namespace velumo::services {

struct EmailClient {
    QString label;
    QString key;  // "mail", "outlook" or "default"
};

// Which hand-off a system uses; every kind builds on every system, so each can be tried anywhere.
enum class MailSystem { apple, windows, other };
MailSystem this_mail_system();

// The clients offered, in order. On macOS Outlook only when it is installed in /Applications.
QList<EmailClient> email_clients(MailSystem system = this_mail_system());

// One run of a helper program: its arguments, extra environment and standard input.
struct Handoff {
    QString program;
    QStringList arguments;
    QMap<QString, QString> environment;
    QByteArray input;
};

// macOS: osascript reading the script from standard input; subject, body and path are the
// arguments of its run handler. Client "outlook" drives Microsoft Outlook, anything else Mail.
Handoff apple_mail_handoff(const QString& client, const QString& subject, const QString& body, const QString& path);
// Windows: PowerShell without the profile running a fixed script that reads the values from
// VELUMO_MAIL_SUBJECT, VELUMO_MAIL_BODY and VELUMO_MAIL_FILE.
Handoff outlook_com_handoff(const QString& subject, const QString& body, const QString& path);
// Elsewhere: xdg-email --subject S --body B --attach PATH.
Handoff xdg_email_handoff(const QString& subject, const QString& body, const QString& path);

// Whether the system has a mail program to take a new message: on macOS (Mail) and Windows
// (Outlook, else the folder is opened) always; elsewhere when xdg-email is there and the desktop
// names a program for mailto: addresses (xdg-mime).
bool mail_program_available(MailSystem system = this_mail_system());

// Opens the folder holding the file in the system's file manager with the file selected (Finder,
// Explorer, or the desktop's FileManager1 service), or at least the folder (xdg-open). Throws
// ShareError("Klasör açılamadı: {folder}") when nothing opens it.
void show_in_folder(const QString& path, MailSystem system = this_mail_system());

// Opens a new message with the file attached. An empty subject becomes the file's name, an empty
// body "Velumo Pro ile düzenlenen belge ekte.". Throws ShareError with the user's message, or
// Failure when a helper cannot be run at all. Call it on a thread with an event loop: a mail
// program that xdg-email keeps in the foreground is left running after `handoff_wait`.
void send_email(const QString& path, const QString& client = QStringLiteral("mail"), const QString& subject = {},
                const QString& body = {}, MailSystem system = this_mail_system(),
                std::chrono::milliseconds handoff_wait = std::chrono::seconds(5));

}  // namespace velumo::services
