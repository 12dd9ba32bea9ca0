#pragma once
// The application object: passes files handed over by the desktop to the window.

#include <QApplication>

namespace velumo::app {

class VelumoApp : public QApplication {
    Q_OBJECT
public:
    VelumoApp(int& argc, char** argv);

signals:
    void openRequested(const QString& target);

protected:
    bool event(QEvent* event) override;
};

}  // namespace velumo::app
