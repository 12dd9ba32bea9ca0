#pragma once
// Answering a modal dialog from a test: the action runs once the dialog is shown.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace velumo::test {

// Runs `answer` with the active modal widget as soon as one appears (polling the event loop),
// then returns; the caller starts the code that opens the dialog right after.
inline void when_modal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

}  // namespace velumo::test
