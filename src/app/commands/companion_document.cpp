/*
 * Opens a second PDF for a command that works beside the current document. The caller owns the
 * result, and an empty one means the user has already been told or has cancelled, so callers just
 * return.
 */
#include "companion_document.h"

#include <QMessageBox>

#include "common/barrier.h"
#include "common/file_names.h"
#include "controller/document_controller.h"
#include "core/brand.h"
#include "dialogs/input_dialogs.h"

namespace velumo::app {

std::optional<OpenedPdf> open_companion(DocumentController& controller, QWidget* parent, const QString& path) {
    const auto own = controller.path();
    // Canonical forms are compared, so another spelling of the same path still gives the current
    // state with its unsaved changes, not the file on disk.
    if (own && canonical(*own) == canonical(path))
        return OpenedPdf::copy_of_current(controller);
    for (;;) {
        std::optional<OpenedPdf> pdf;
        try {
            pdf.emplace(OpenedPdf::open(path));
            if (!pdf->needs_password()) {
                if (pdf->check_pages() == 0) {
                    QMessageBox::warning(parent, brand::APP_NAME, "Dosyada sayfa yok.");
                    return std::nullopt;
                }
                return pdf;
            }
        } catch (const std::exception& e) {
            QMessageBox::warning(parent, brand::APP_NAME,
                                 "Dosya açılamadı.\n\n" + message_of(e, "Dosya açılamadı: " + path + ":"));
            return std::nullopt;
        }
        auto password = ask_password(parent, path);
        if (!password)
            return std::nullopt;
        if (pdf->authenticate(*password) && pdf->check_pages() > 0)
            return pdf;
        // The rejected attempt is dropped here; the next turn of the loop opens the file afresh
        // and asks again.
        pdf.reset();
        QMessageBox::warning(parent, brand::APP_NAME, "Parola yanlış.");
    }
}

}  // namespace velumo::app
