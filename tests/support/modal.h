#pragma once
// Answering a modal dialog from a test: the action runs once the dialog is shown.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace velumo::test {

// Runs `answer` with the active modal widget as soon as one appears (polling the event loop),
// then returns; the caller starts the code that opens the dialog right after.
inline void when_modal(std::function<void(QWidget*)> answer, std::function<bool(QWidget*)> wanted = {}) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer), wanted = std::move(wanted)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (!wanted || wanted(modal))) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

// when_modal for the first modal widget of type T; others on the way (a progress dialog) are left
// alone.
template <class T>
void when_modal_a(std::function<void(T*)> answer) {
    when_modal([answer = std::move(answer)](QWidget* modal) { answer(static_cast<T*>(modal)); },
               [](QWidget* modal) { return qobject_cast<T*>(modal) != nullptr; });
}

// Accepts a file dialog with `path` (absolute: a file, or a folder in folder mode) as if typed into
// its name field. QFileDialog::selectFile leaves that field alone while it has focus, which the
// dialog gains at some moment after showing, so the text is set directly; done() passes over the
// dialog's own checks, which may still be reading the folder.
inline void accept_path(QFileDialog* files, const QString& path) {
    files->findChild<QLineEdit*>("fileNameEdit")->setText(path);
    static_cast<QDialog*>(files)->done(QDialog::Accepted);
}

}  // namespace velumo::test
