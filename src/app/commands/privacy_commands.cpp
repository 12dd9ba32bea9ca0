/*
 * Runs two dialog-led changes to the current document: blacking out search or pattern hits, and
 * stripping hidden items. Redaction borrows the current tab's search hits to tint the finding
 * shown from the dialog, then puts the saved search back before applying what was ticked. Both
 * methods collect the user's choice first and hand one finished operation to run_breaking_op, so
 * cancelling leaves the document as it was.
 */
#include "privacy_commands.h"

#include <QMessageBox>

#include <algorithm>
#include <tuple>

#include "controller/operations/privacy_operations.h"
#include "core/brand.h"
#include "dialogs/privacy_dialogs.h"

namespace velumo::app {

void PrivacyCommands::redact_search() {
    if (!require_doc())
        return;
    // "Sayfada göster" marks the hit as search hits are marked; the tab's own search comes back
    // however the dialog ends.
    TabView& tab = controller().view();
    // Copies, not references: show_hit overwrites the tab's hit list while the dialog is open, and
    // these three values are put back together so that the index still fits the list.
    const auto search = std::make_tuple(tab.hits, tab.hit_index, tab.query);
    RedactSearchDialog dialog(parent(), redaction_pattern_labels(), [this](const RedactionRequest& request) {
        const auto outcome = controller().jobs().run("Aranıyor…", redaction_hits_job(controller(), request));
        // A failed job is reported here and returned as nullopt, which is distinct from a search
        // that succeeded with an empty list.
        if (!outcome.ok) {
            QMessageBox::warning(parent(), brand::APP_NAME, "Arama tamamlanamadı.\n\n" + outcome.error);
            return std::optional<std::vector<RedactionHit>>();
        }
        return std::optional(outcome.result.value<std::vector<RedactionHit>>());
    });
    connect(&dialog, &RedactSearchDialog::show_hit, this, guarded([this](const RedactionHit& hit) {
        TabView& view = controller().view();
        view.hits.clear();
        for (const Rect& box : hit.boxes)
            view.hits.push_back({hit.page, box});
        // A finding can have several boxes, for example one per line of text; index 0 makes the
        // first of them the current hit.
        view.hit_index = 0;
        emit page_wanted(hit.page);
    }));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    std::tie(tab.hits, tab.hit_index, tab.query) = search;
    const std::vector<RedactionHit> hits = accepted ? dialog.ticked() : std::vector<RedactionHit>{};
    // Cancelling and accepting with nothing ticked end alike. The restored hits still need a
    // redraw, since the page may show the dialog's tints.
    if (hits.empty()) {
        emit redraw_wanted();
        return;
    }
    if (!run_breaking_op(QString("%1 bulgu karartıldı").arg(hits.size()), redact_hits(hits), false))
        emit redraw_wanted();
}

void PrivacyCommands::remove_hidden() {
    if (!require_doc())
        return;
    const std::vector<HiddenItems> items = hidden_items(controller());
    if (items.empty()) {
        QMessageBox::information(parent(), brand::APP_NAME, "Belgede gizli bilgi bulunamadı.");
        return;
    }
    const auto kinds = ask_hidden_removal(parent(), items);
    if (!kinds || kinds->empty())
        return;
    // Sums the items of the chosen kinds for the undo label: with kinds counting 3, 2 and 5, and
    // the first and last chosen, it says 8.
    int count = 0;
    for (const HiddenItems& item : items)
        if (std::find(kinds->begin(), kinds->end(), item.kind) != kinds->end())
            count += item.count;
    run_breaking_op(QString("Gizli bilgiler kaldırıldı (%1 öğe)").arg(count), remove_hidden_items(*kinds), true);
}

}  // namespace velumo::app
