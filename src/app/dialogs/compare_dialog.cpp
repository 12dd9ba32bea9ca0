/*
 * Lists the pages that differ between two documents beside a preview, and renders a picture only
 * when its row becomes current. Row changes drive the dialog: the list's signal calls show_page,
 * which asks the render callback for the picture and then emits jump so the window can follow.
 * Each item carries its page index, so row numbers and page numbers are independent.
 */
#include "compare_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

#include "core/error_text.h"

namespace velumo::app {

namespace {

// Widest preview in pixels; wider pictures are scaled down to it, narrower ones keep their size.
constexpr int kPreviewWidth = 680;

}  // namespace

// The rows are added before currentRowChanged is connected, so filling the list renders nothing;
// the first picture waits for showEvent.
CompareDialog::CompareDialog(QWidget* parent, const QString& summary, const std::vector<int>& pages, Render render)
    : QDialog(parent), render_(std::move(render)), list_(new QListWidget), preview_(new QLabel("Fark görünümü")) {
    setWindowTitle("Karşılaştır");
    resize(760, 560);
    auto* summary_label = new QLabel(summary);
    summary_label->setWordWrap(true);
    for (int page : pages) {
        auto* item = new QListWidgetItem(QString("Sayfa %1").arg(page + 1));
        // The label counts from 1, the stored index from 0: "Sayfa 3" holds 2.
        item->setData(Qt::UserRole, page);
        list_->addItem(item);
    }
    list_->setMaximumWidth(180);
    preview_->setAlignment(Qt::AlignCenter);
    // A page picture taller or wider than the room scrolls instead of being cut off or stretching
    // the dialog off the screen.
    auto* preview_area = new QScrollArea;
    preview_area->setWidget(preview_);
    preview_area->setWidgetResizable(true);
    preview_area->setMinimumSize(420, 360);
    auto* close = new QPushButton("Kapat");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::currentRowChanged, this, &CompareDialog::show_page);

    auto* row = new QHBoxLayout;
    row->addWidget(list_);
    row->addWidget(preview_area, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_label);
    layout->addLayout(row, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
}

void CompareDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A row is chosen only when none is current, so hiding and showing the dialog again keeps the
    // user's choice. With no pages the placeholder text stays.
    if (list_->count() > 0 && list_->currentRow() < 0)
        list_->setCurrentRow(0);
}

void CompareDialog::show_page(int row) {
    // The list reports -1 when no row is current, and item(-1) would give a null pointer.
    if (row < 0)
        return;
    const int page = list_->item(row)->data(Qt::UserRole).toInt();
    try {
        QPixmap picture = render_(page);
        if (picture.width() > kPreviewWidth)
            picture = picture.scaledToWidth(kPreviewWidth, Qt::SmoothTransformation);
        preview_->setPixmap(picture);
    } catch (const std::exception& e) {
        // Setting the text also drops the previous picture, so another page's differences do not
        // stay on show beside the new choice.
        preview_->setText(QString("Fark görünümü oluşturulamadı.\n\n%1").arg(QString::fromStdString(user_message(e))));
    }
    // Emitted after a failed render too, so the window is still asked to show the page.
    emit jump(page);
}

}  // namespace velumo::app
