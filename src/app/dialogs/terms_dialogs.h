#pragma once
// The terms of use: the acceptance dialog before the first window, and the read-only copy.

class QWidget;

namespace velumo::app {

// True when the terms are accepted, now or before. Shows the dialog only when the stored
// acceptance is missing or for another version; stores the acceptance when given.
bool ask_terms_acceptance(QWidget* parent);
void show_terms(QWidget* parent);

}  // namespace velumo::app
