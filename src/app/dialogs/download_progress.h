#pragma once
// Fetching an outside address into the staging folder under a progress dialog the user can cancel.

#include <QString>

#include <optional>

class QWidget;

namespace velumo::app {

// The staged copy of an http, https or file address; nothing when the user cancelled. The window
// keeps running meanwhile; the fetch itself runs on a thread of its own. Throws Failure with the
// fetch's own message (an HTTP status, a time-out, "Dosya bulunamadı."...).
std::optional<QString> fetch_to_stage(QWidget* parent, const QString& address);

}  // namespace velumo::app
