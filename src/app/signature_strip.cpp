/*
 * Shows a signature report as a bold summary over a block of lines, on a background tinted by the
 * report's tone. The strip starts hidden, and each report decides anew whether it is visible. Only
 * the tone is stored separately; the summary and the lines are read back from the labels.
 */
#include "signature_strip.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velumo::app {

namespace {

// Tints that read on the light and the dark theme alike.
QString tint(SignatureReport::Tone tone) {
    switch (tone) {
    case SignatureReport::Tone::valid:
        return "rgba(46, 160, 67, 0.16)";
    case SignatureReport::Tone::warning:
        return "rgba(210, 153, 34, 0.20)";
    case SignatureReport::Tone::invalid:
        return "rgba(218, 54, 51, 0.18)";
    case SignatureReport::Tone::none:
        break;
    }
    return "transparent";
}

}  // namespace

SignatureStrip::SignatureStrip(QWidget* parent) : QFrame(parent), summary_(new QLabel), lines_(new QLabel) {
    setObjectName("signatureStrip");
    summary_->setObjectName("signatureSummary");
    lines_->setObjectName("signatureLines");
    QFont bold = summary_->font();
    bold.setBold(true);
    summary_->setFont(bold);
    for (QLabel* label : {summary_, lines_}) {
        label->setWordWrap(true);
        // Report text is shown literally, even where it looks like rich text.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(2);
    column->addWidget(summary_);
    column->addWidget(lines_);
    hide();
}

void SignatureStrip::show_report(const SignatureReport& report) {
    tone_ = report.tone;
    setVisible(report.tone != SignatureReport::Tone::none);
    summary_->setText(report.summary);
    lines_->setText(report.lines.join("\n"));
    lines_->setVisible(!report.lines.isEmpty());
    // The selector relies on the object name set in the constructor and keeps the tint off the
    // labels inside the strip.
    setStyleSheet(QString("QFrame#signatureStrip { background: %1; }").arg(tint(report.tone)));
}

QString SignatureStrip::summary() const { return summary_->text(); }

QStringList SignatureStrip::lines() const {
    // Splitting an empty text would give one empty entry instead of no lines.
    return lines_->text().isEmpty() ? QStringList() : lines_->text().split('\n');
}

}  // namespace velumo::app
