/*
 * Merges the platform's key bindings with a fixed table of common ones and builds tooltip labels
 * from the merged list. The platform's keys stay in front, so a label names a common key only when
 * the platform has none.
 */
#include "shortcuts.h"

#include <QHash>

namespace velumo::app {

namespace {

// The keys most desktops agree on; "Ctrl" is the Command key on macOS.
const QHash<QKeySequence::StandardKey, QList<QKeySequence>>& common_bindings() {
    static const QHash<QKeySequence::StandardKey, QList<QKeySequence>> bindings{
        {QKeySequence::Open, {QKeySequence("Ctrl+O")}},
        {QKeySequence::Save, {QKeySequence("Ctrl+S")}},
        {QKeySequence::SaveAs, {QKeySequence("Ctrl+Shift+S")}},
        {QKeySequence::Print, {QKeySequence("Ctrl+P")}},
        {QKeySequence::Quit, {QKeySequence("Ctrl+Q")}},
        {QKeySequence::Undo, {QKeySequence("Ctrl+Z")}},
        {QKeySequence::Redo, {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}},
        {QKeySequence::Find, {QKeySequence("Ctrl+F")}},
        {QKeySequence::ZoomIn, {QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}},
        {QKeySequence::ZoomOut, {QKeySequence("Ctrl+-")}},
        {QKeySequence::Delete, {QKeySequence(Qt::Key_Delete)}},
    };
    return bindings;
}

}  // namespace

QList<QKeySequence> standard_shortcuts(QKeySequence::StandardKey key) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    // A key missing from the table gives an empty list here and keeps just its platform bindings.
    // If the platform binds Redo to Ctrl+Shift+Z alone, the result is Ctrl+Shift+Z, then Ctrl+Y.
    for (const QKeySequence& common : common_bindings().value(key))
        if (!keys.contains(common))
            keys.append(common);
    return keys;
}

QString with_shortcut(const QString& label, QKeySequence::StandardKey key) {
    const QList<QKeySequence> keys = standard_shortcuts(key);
    // first() below needs a list that is not empty.
    if (keys.isEmpty())
        return label;
    return QString("%1 (%2)").arg(label, keys.first().toString(QKeySequence::NativeText));
}

}  // namespace velumo::app
