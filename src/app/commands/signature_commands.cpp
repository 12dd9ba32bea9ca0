/*
 * Signs a copy of the document with a certificate file in two stages. sign_certificate asks for
 * the file and password, checks them and keeps them in waiting_ while the user picks a place on
 * the page. place_certificate then takes them out, asks for a target file and runs the signing
 * job; cancel_waiting drops them instead. The password travels as a shared SecretText from the
 * prompt to the request.
 */
#include "signature_commands.h"

#include <QFileDialog>
#include <QMessageBox>

#include "common/file_names.h"
#include "controller/operations/signature_operations.h"
#include "core/brand.h"
#include "core/errors.h"
#include "dialogs/input_dialogs.h"

namespace velumo::app {

namespace {

const QString kFailed = "İmza tamamlanamadı.";
const QString kShowPlace = "İmzanın görüneceği alanı sayfada sürükleyin; sayfaya tıklarsanız alttaki boş alana konur.";

// The typed password as UTF-8 in a buffer that is overwritten once signing is done with it; the
// copies made on the way are overwritten here. Nothing when the user cancels.
std::shared_ptr<const SecretText> ask_certificate_password(QWidget* parent, const QString& path) {
    std::optional<QString> typed = ask_password(parent, path);
    if (!typed)
        return nullptr;
    auto secret = std::make_shared<SecretText>();
    QByteArray utf8 = typed->toUtf8();
    // The length is passed explicitly, so a password is copied in full whatever characters it
    // holds.
    secret->text().assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    utf8.fill('\0');
    typed->fill(QChar(0));
    return secret;
}

}  // namespace

void SignatureCommands::sign_certificate() {
    if (!require_doc())
        return;
    if (!confirm(parent(),
                 "PFX sertifikasıyla ayrı bir kopya imzalanır. O kopyayı sonra düzenlerseniz imza bozulur. "
                 "Nitelikli akıllı kart e-imzası bu sürümde yoktur. Devam edilsin mi?"))
        return;
    const QString certificate =
        QFileDialog::getOpenFileName(parent(), "Sertifika", QString(), "Sertifika (*.pfx *.p12)");
    if (certificate.isEmpty())
        return;
    std::shared_ptr<const SecretText> password = ask_certificate_password(parent(), certificate);
    if (!password)
        return;
    // Checked before the user is sent to the page, so that a wrong password shows up now and not
    // after the place and file name are chosen.
    if (!barrier(
            parent(), [&] { check_certificate(certificate, *password); }, kFailed))
        return;
    emit mode_wanted("sign");
    // The password is moved in, leaving waiting_ as its holder until placing or cancelling empties
    // it.
    waiting_ = WaitingCertificate{certificate, std::move(password)};
    status(kShowPlace, 0);
}

void SignatureCommands::cancel_waiting() {
    if (!waiting_)
        return;
    waiting_.reset();
    status("Sertifikayla imzalama bırakıldı.", 4000);
}

bool SignatureCommands::place_certificate(int page, const std::optional<Rect>& box) {
    // False means that no certificate was waiting. From here on the result is true even if the
    // user cancels or signing fails, because the placement was used up.
    if (!waiting_)
        return false;
    // Taken out before the mode signal: a cancel_waiting reached from that mode change finds
    // nothing and does not announce a cancellation. It also means that one placement uses the
    // certificate once, so cancelling the file dialog requires starting again.
    WaitingCertificate waiting = *std::exchange(waiting_, std::nullopt);
    emit mode_wanted("select");
    status(QString(), 0);
    const QString chosen =
        QFileDialog::getSaveFileName(parent(), "İmzalı kopya", beside_document("imzali.pdf"), "PDF (*.pdf)");
    if (chosen.isEmpty())
        return true;
    const QString target = with_pdf_extension(chosen);
    if (signing_drops_protection(controller()))
        status("İmzalı kopyaya parola taşınmaz.", 4000);

    // The password moves on into the request, and the request later into the job; target is
    // copied, since the closing message still needs it.
    SigningRequest request{waiting.certificate, std::move(waiting.password), page, box, target};
    const bool done = barrier(
        parent(),
        [&] {
            const auto outcome =
                controller().jobs().run("İmzalanıyor…", sign_copy_job(controller(), std::move(request)));
            // The job reports failure as a value; throwing turns it into the form barrier handles,
            // together with anything else thrown inside.
            if (!outcome.ok)
                throw Failure(outcome.error.toStdString());
        },
        kFailed);
    if (done)
        QMessageBox::information(parent(), brand::APP_NAME, "İmzalı kopya kaydedildi:\n" + target);
    return true;
}

}  // namespace velumo::app
