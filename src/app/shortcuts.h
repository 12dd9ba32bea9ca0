#pragma once
// Keyboard shortcuts of the standard commands and how tooltips name them.

#include <QKeySequence>
#include <QList>
#include <QString>

namespace velumo::app {

// The platform's bindings of a standard key, followed by the common ones it lacks (Qt's bindings
// on Linux depend on the desktop: some give Save As or Redo no key at all).
QList<QKeySequence> standard_shortcuts(QKeySequence::StandardKey key);

// "{label} ({first key})" with the platform's own key names ("Ctrl+S" on Linux, "⌘S" on macOS).
QString with_shortcut(const QString& label, QKeySequence::StandardKey key);

}  // namespace velumo::app
