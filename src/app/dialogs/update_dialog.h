#pragma once
// The message box that announces an update: download, later, or skip this version.

#include <QUrl>

#include <functional>

#include "services/update.h"

class QSettings;
class QWidget;

namespace velumo::app {

enum class UpdateChoice { download, later, skip };

// Shows the update and acts on the answer: "İndir" opens the download page with `open_url` (only
// an http or https address), "Bu sürümü atla" (absent for a mandatory update) records the skip in
// `settings`, "Daha sonra" or closing the box does nothing. Returns the answer.
UpdateChoice ask_update(QWidget* parent, const services::UpdateInfo& info, QSettings& settings,
                        const std::function<void(const QUrl&)>& open_url = {});

}  // namespace velumo::app
