/*
 * Gets the user's agreement to the terms of use and shows them again on request. The acceptance
 * path first asks the stored settings and opens a dialog only when they hold no valid acceptance;
 * it writes to them only after the user has both ticked the box and confirmed. The reading path
 * shows the same text and stores nothing. Both share the helpers for the link, the viewer and the
 * site button.
 */
#include "terms_dialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

#include "core/brand.h"
#include "services/terms.h"

namespace velumo::app {

namespace {

QLabel* link_label(const QString& html) {
    auto* label = new QLabel(html);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    // Without this the label would only emit linkActivated, and a click on the address would open
    // nothing.
    label->setOpenExternalLinks(true);
    return label;
}

QString terms_link() {
    // The visible label is escaped because it is placed inside HTML; a "&" in it would otherwise
    // start an entity.
    return QString("<a href=\"%1\">%2</a>").arg(brand::TERMS_URL, services::terms_address_label().toHtmlEscaped());
}

QPlainTextEdit* terms_viewer() {
    auto* viewer = new QPlainTextEdit(services::terms_text());
    viewer->setReadOnly(true);
    return viewer;
}

// An action-role button closes nothing: the dialog stays open behind the browser.
void add_open_on_site_button(QDialogButtonBox* buttons) {
    auto* button = buttons->addButton("Sitede aç", QDialogButtonBox::ActionRole);
    QObject::connect(button, &QPushButton::clicked, [] { QDesktopServices::openUrl(QUrl(brand::TERMS_URL)); });
}

}  // namespace

// One QSettings object serves both the check and the later store. Cancelling leaves it unchanged,
// so the question comes back at the next call.
bool ask_terms_acceptance(QWidget* parent) {
    QSettings settings;
    if (services::is_accepted(settings))
        return true;

    QDialog dialog(parent);
    dialog.setWindowTitle(QString("%1 — Kullanım koşulları").arg(brand::APP_NAME));
    dialog.setMinimumWidth(560);
    dialog.resize(640, 560);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(link_label(
        QString("<p><b>%1</b> kullanmadan önce koşulları kabul etmeniz gerekir.</p>"
                "<p>Düzenlediğiniz, imzaladığınız veya gönderdiğiniz belgelerin içeriği ve hukuki sonucu "
                "<b>size aittir</b>. Yazılım çıktısı nitelikli e-imza veya resmî asıl nüsha yerine geçmez.</p>"
                "<p>Tam metin (çevrimdışı kopya aşağıda): %2</p>")
            .arg(brand::APP_NAME, terms_link())));
    layout->addWidget(terms_viewer(), 1);
    auto* agree =
        new QCheckBox(QString("Kullanım koşullarını (sürüm %1) okudum ve kabul ediyorum.").arg(brand::TERMS_VERSION));
    layout->addWidget(agree);

    auto* buttons = new QDialogButtonBox;
    auto* accept_button = buttons->addButton("Kabul et ve devam", QDialogButtonBox::AcceptRole);
    buttons->addButton("Vazgeç", QDialogButtonBox::RejectRole);
    add_open_on_site_button(buttons);
    accept_button->setObjectName("primaryButton");  // filled when enabled, faded until the tick
    // toggled fires only on a change, so the state that matches the unticked box has to be set by
    // hand.
    accept_button->setEnabled(false);
    QObject::connect(agree, &QCheckBox::toggled, accept_button, &QPushButton::setEnabled);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // The tick is tested again next to the store, so acceptance does not depend on the button
    // state alone.
    if (dialog.exec() != QDialog::Accepted || !agree->isChecked())
        return false;
    services::accept(settings);
    return true;
}

// Runs until closed and ignores the result, as there is nothing to decide.
void show_terms(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Kullanım koşulları");
    dialog.resize(640, 520);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(link_label("Güncel metin: " + terms_link()));
    layout->addWidget(terms_viewer(), 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText("Kapat");
    add_open_on_site_button(buttons);
    // The Close button has the reject role, so it arrives as rejected; connecting accepted instead
    // would leave the button without effect.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}

}  // namespace velumo::app
