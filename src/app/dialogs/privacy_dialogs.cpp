/*
 * Collects what the user wants blacked out or removed, through two checkable lists that hand back
 * only the ticked entries. The search dialog turns its fields into a request, passes it to the
 * finder given by the caller and keeps the hits in a vector parallel to the list rows, so a row
 * number is also a hit index. The button states are worked out again from the list after a change.
 * The hidden-data function instead runs its whole dialog in one call and stores the kind to return
 * inside the row itself.
 */
#include "privacy_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velumo::app {

// The widgets start without a parent; the layout set on the dialog at the end takes them over, and
// Qt then deletes them with it. The finder is kept and called on later searches, so anything it
// captures by reference must outlive the dialog.
RedactSearchDialog::RedactSearchDialog(QWidget* parent, const QStringList& pattern_labels, Finder find)
    : QDialog(parent),
      find_fn_(std::move(find)),
      text_(new QLineEdit),
      whole_words_(new QCheckBox("Yalnızca tam sözcükler")),
      find_(new QPushButton("Bul")),
      summary_(new QLabel),
      list_(new QListWidget),
      show_(new QPushButton("Sayfada göster")),
      redact_(new QPushButton("Karart")) {
    setWindowTitle("Ara ve karart");
    resize(620, 520);
    text_->setPlaceholderText("Aranacak metin");
    whole_words_->setChecked(true);
    auto* pattern_group = new QGroupBox("Kişisel veriler");
    auto* pattern_layout = new QGridLayout(pattern_group);
    for (const QString& label : pattern_labels) {
        auto* box = new QCheckBox(label);
        const int index = int(patterns_.size());
        // Fills two columns row by row: index 3 lands in row 1, column 1.
        pattern_layout->addWidget(box, index / 2, index % 2);
        patterns_.push_back(box);
    }
    auto* cancel = new QPushButton("Vazgeç");
    redact_->setDefault(false);
    find_->setDefault(true);

    connect(find_, &QPushButton::clicked, this, &RedactSearchDialog::run_find);
    connect(text_, &QLineEdit::returnPressed, this, &RedactSearchDialog::run_find);
    connect(list_, &QListWidget::itemChanged, this, &RedactSearchDialog::update_buttons);
    connect(list_, &QListWidget::currentRowChanged, this, &RedactSearchDialog::update_buttons);
    connect(show_, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no row is current, as before the first search, and would become
        // a huge index once cast.
        if (const int row = list_->currentRow(); row >= 0)
            emit show_hit(hits_[std::size_t(row)]);
    });
    connect(redact_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* search_row = new QHBoxLayout;
    search_row->addWidget(text_, 1);
    search_row->addWidget(find_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(show_);
    buttons->addStretch(1);
    buttons->addWidget(redact_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search_row);
    layout->addWidget(whole_words_);
    layout->addWidget(pattern_group);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    update_buttons();
}

// Replaces the hits and the rows together, or leaves both as they were when the request is blank
// or the finder returns nothing.
void RedactSearchDialog::run_find() {
    RedactionRequest request{text_->text(), whole_words_->isChecked(), {}};
    // A pattern is passed on as its position in pattern_labels: ticks on the first and third boxes
    // give {0, 2}.
    for (std::size_t i = 0; i < patterns_.size(); ++i)
        if (patterns_[i]->isChecked())
            request.patterns.push_back(int(i));
    if (request.text.trimmed().isEmpty() && request.patterns.empty()) {
        summary_->setText("Aranacak bir metin yazın ya da bir veri türü seçin.");
        return;
    }
    auto found = find_fn_(request);
    if (!found)
        return;
    hits_ = std::move(*found);
    // hits_ is already new while the rows are still old. Without the blocker, a signal sent while
    // clearing could reach ticked(), which would index the new hits with the old row numbers.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const RedactionHit& hit : hits_) {
        // Pages count from 0 in a hit and from 1 on screen. The text and its context go into one
        // arg() call, so a "%3" inside the found text is not taken for a placeholder.
        auto* item = new QListWidgetItem(QString("Sayfa %1: %2 — %3").arg(hit.page + 1).arg(hit.text, hit.context));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setToolTip(hit.text);
        list_->addItem(item);
    }
    summary_->setText(hits_.empty() ? "Bulgu yok" : QString("%1 bulgu").arg(hits_.size()));
    if (!hits_.empty())
        list_->setCurrentRow(0);
    // The blocker held back the signals that normally lead here, so the buttons are brought up to
    // date by hand.
    update_buttons();
}

void RedactSearchDialog::update_buttons() {
    show_->setEnabled(list_->currentRow() >= 0);
    redact_->setEnabled(!ticked().empty());
}

// Relies on row i showing hits_[i], so the list must not be sorted or lose single rows unless
// hits_ changes in the same way.
std::vector<RedactionHit> RedactSearchDialog::ticked() const {
    std::vector<RedactionHit> chosen;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->checkState() == Qt::Checked)
            chosen.push_back(hits_[std::size_t(row)]);
    return chosen;
}

// Blocks until the dialog closes. An accepted result holds at least one kind, because the remove
// button is disabled while nothing is ticked.
std::optional<std::vector<int>> ask_hidden_removal(QWidget* parent, const std::vector<HiddenItems>& items) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Gizli bilgileri kaldır");
    dialog.resize(460, 380);
    auto* intro = new QLabel("Belgede okuyucunun görmediği şu bilgiler var. Kaldırılacakları seçin:");
    intro->setWordWrap(true);
    auto* list = new QListWidget;
    for (const HiddenItems& item : items) {
        auto* row = new QListWidgetItem(QString("%1 (%2)").arg(item.label).arg(item.count));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(item.removed_by_default ? Qt::Checked : Qt::Unchecked);
        // The kind travels with the row, so reading the ticks back needs no lookup in the items by
        // position.
        row->setData(Qt::UserRole, item.kind);
        list->addItem(row);
    }
    auto* buttons = new QDialogButtonBox;
    auto* remove = buttons->addButton("Kaldır", QDialogButtonBox::AcceptRole);
    buttons->addButton("Vazgeç", QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(intro);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    // Used both for the button state and for the result, so the two cannot disagree. Reading the
    // list after exec() works because the dialog, which owns it, lives until the function returns.
    const auto chosen = [&] {
        std::vector<int> kinds;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->checkState() == Qt::Checked)
                kinds.push_back(list->item(row)->data(Qt::UserRole).toInt());
        return kinds;
    };
    QObject::connect(list, &QListWidget::itemChanged, remove, [&] { remove->setEnabled(!chosen().empty()); });
    // The rows were filled before the connection was made, so the first state is set here; with
    // every default unticked the button starts disabled.
    remove->setEnabled(!chosen().empty());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return chosen();
}

}  // namespace velumo::app
