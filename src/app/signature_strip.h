#pragma once
// The strip under the document tabs that tells what the current document's signatures are worth
// (src/app/controller checks them when the file opens and when it is saved): a summary line and
// one line per signature, tinted by the verdict. Hidden for a document without signatures.

#include <QFrame>

#include "controller/document_controller.h"

class QLabel;

namespace velumo::app {

class SignatureStrip : public QFrame {
    Q_OBJECT
public:
    explicit SignatureStrip(QWidget* parent = nullptr);

    void show_report(const SignatureReport& report);
    QString summary() const;
    QStringList lines() const;
    SignatureReport::Tone tone() const { return tone_; }

private:
    QLabel* summary_;
    QLabel* lines_;
    SignatureReport::Tone tone_ = SignatureReport::Tone::none;
};

}  // namespace velumo::app
