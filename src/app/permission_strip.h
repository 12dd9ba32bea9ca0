#pragma once
// The strip under the document tabs that says the open document is read-only because its owner
// restricts changes, with the button that asks for the owner password. Shown only then.

#include <QFrame>

class QPushButton;

namespace velumo::app {

class PermissionStrip : public QFrame {
public:
    explicit PermissionStrip(QWidget* parent = nullptr);

    // What the strip says, and the question the owner password dialog repeats.
    static constexpr const char* TEXT =
        "Belge sahibinin izinleri değişikliği kısıtlıyor. Düzenlemek için sahip parolasını girin.";

    QPushButton* button() const { return button_; }

private:
    QPushButton* button_;
};

}  // namespace velumo::app
