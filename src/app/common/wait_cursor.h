#pragma once
// The wait cursor for as long as work on the window's thread runs, however it ends.

#include <QApplication>

namespace velumo::app {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // The platform reads the cursor's picture from its theme the first time it shows it (a tenth
    // of a second on X11); shown once when the window appears, no edit waits for that.
    static void prepare() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace velumo::app
