/*
 * Puts a word-wrapped sentence beside a button; the strip hides itself explicitly, so that showing
 * its parent does not reveal it.
 */
#include "permission_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velumo::app {

PermissionStrip::PermissionStrip(QWidget* parent) : QFrame(parent), button_(new QPushButton("Sahip parolası…")) {
    setObjectName("permissionStrip");
    auto* text = new QLabel(TEXT);
    text->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->addWidget(text, 1);
    row->addWidget(button_);
    hide();
}

}  // namespace velumo::app
