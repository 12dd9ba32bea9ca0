// Interaction modes: what a gesture on a page means, moving objects, the in-place paragraph
// editor and the selection box.

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "main_window.h"
#include "mode_help.h"
#include "viewer/viewer.h"

namespace velumo::app {

void MainWindow::set_mode(const QString& new_mode) {
    if (new_mode == "sign" && mode != "sign")
        pending_sign.reset();
    mode = new_mode;
    _moving.reset();
    viewer->canvas()->set_ghost(std::nullopt);
    for (auto it = mode_buttons.begin(); it != mode_buttons.end(); ++it) {
        for (QToolButton* button : it.value()) {
            QSignalBlocker block(button);
            button->setChecked(it.key() == new_mode);
        }
    }
    viewer->set_mode(new_mode);
    help_label->setText(MODE_HELP.value(new_mode));
}

void MainWindow::clear_selection() {
    selection().reset();
    form_box->hide();
}

}  // namespace velumo::app
