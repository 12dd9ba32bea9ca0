#pragma once
// Dialogs of the page commands: a new page order, and which pages to save as separate files.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace velumo::app {

// The old page indexes in the order the user arranged them with "Yukarı" and "Aşağı".
std::optional<std::vector<int>> ask_reorder(QWidget* parent, int page_count);

// ("current", ""), ("ranges", the typed text) or ("each", "").
std::optional<std::pair<QString, QString>> ask_split(QWidget* parent);

}  // namespace velumo::app
