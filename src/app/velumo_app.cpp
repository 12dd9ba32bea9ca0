#include "velumo_app.h"

#include <QFileOpenEvent>

namespace velumo::app {

VelumoApp::VelumoApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelumoApp::event(QEvent* event) {
    if (event->type() == QEvent::FileOpen) {
        auto* open = static_cast<QFileOpenEvent*>(event);
        // A velumo: address arrives as the URL when it names no local file.
        QString target = open->file().isEmpty() ? open->url().toString() : open->file();
        if (!target.isEmpty()) {
            emit openRequested(target);
            return true;
        }
    }
    return QApplication::event(event);
}

}  // namespace velumo::app
