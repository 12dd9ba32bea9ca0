/*
 * Both commands follow one path: they need an open document, ask for settings in a dialog, and
 * hand a stamping operation to run_op, so a dismissed dialog changes nothing.
 */
#include "stamping_commands.h"

#include "controller/operations/stamping_operations.h"
#include "dialogs/stamp_dialogs.h"

namespace velumo::app {

void StampingCommands::watermark() {
    if (!require_doc())
        return;
    const auto settings = ask_watermark(parent());
    if (!settings)
        return;
    run_op("Filigran eklendi", stamp_watermark(settings->text, settings->size, settings->angle), true);
}

void StampingCommands::header_footer() {
    if (!require_doc())
        return;
    const auto settings = ask_header_footer(parent());
    if (!settings)
        return;
    // Unset unless only this page was chosen; the same value makes run_op's last argument false
    // for one page and true otherwise.
    const std::optional<int> only_index =
        settings->only_this ? std::optional<int>(controller().view().page_index) : std::nullopt;
    run_op("Üstbilgi eklendi",
           stamp_header_footer(settings->header, settings->footer, settings->size, settings->start, only_index),
           only_index == std::nullopt);
}

}  // namespace velumo::app
