/*
 * Finds the pages that differ between the current document and a second PDF in a background job,
 * then lists them in a dialog that draws each difference on request. Choosing a page there is
 * passed on as page_wanted.
 */
#include "compare_commands.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>

#include "commands/companion_document.h"
#include "controller/opened_pdf.h"
#include "controller/operations/compare_operations.h"
#include "core/brand.h"
#include "dialogs/compare_dialog.h"

namespace velumo::app {

void CompareCommands::compare_pdf() {
    if (!require_doc())
        return;
    const QString path = QFileDialog::getOpenFileName(parent(), "Karşılaştırılacak PDF", QString(), "PDF (*.pdf)");
    if (!path.isEmpty())
        _compare_with(path);
}

void CompareCommands::_compare_with(const QString& path) {
    // The other document lives until this returns, however the comparison or the dialog ends.
    auto other = open_companion(controller(), parent(), path);
    // Nothing to report here: open_companion has already shown the reason, or the user gave no
    // password.
    if (!other)
        return;
    // Shown at once, the progress keeps the window on this tab until the result shows.
    const auto outcome = controller().jobs().run("Karşılaştırılıyor…", differing_pages_job(controller(), *other), {},
                                                 {}, BackgroundJobs::Show::AtOnce);
    if (!outcome.ok) {
        QMessageBox::warning(parent(), brand::APP_NAME, "Karşılaştırma yapılamadı.\n\n" + outcome.error);
        return;
    }
    const QList<int> pages = outcome.result.value<QList<int>>();
    const QString summary = compare_summary(controller().page_count(), other->page_count(), int(pages.size()));
    // The picture is made from both documents when the dialog asks for one. Capturing `other` by
    // reference holds because the dialog is a local too, declared later and so destroyed first.
    CompareDialog dialog(parent(), summary, std::vector<int>(pages.begin(), pages.end()), [this, &other](int index) {
        return QPixmap::fromImage(difference_picture(controller(), *other, index));
    });
    connect(&dialog, &CompareDialog::jump, this, guarded([this](int index) { emit page_wanted(index); }));
    dialog.exec();
}

}  // namespace velumo::app
