#pragma once
// The result of comparing two documents: the summary, the pages that differ and, for the chosen
// page, its difference picture. Choosing a page also asks the window to show it (jump).

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;

namespace velumo::app {

class CompareDialog : public QDialog {
    Q_OBJECT
public:
    // The difference picture of a page index. It may throw; the preview then shows why.
    using Render = std::function<QPixmap(int page_index)>;

    // `pages`: the differing page indexes, ascending.
    CompareDialog(QWidget* parent, const QString& summary, const std::vector<int>& pages, Render render);

    QListWidget* page_list() const { return list_; }
    // The label that shows the picture, inside a scroll area of at least 420 × 360 pixels.
    QLabel* preview() const { return preview_; }

signals:
    // A page index of the open document to show.
    void jump(int page_index);

protected:
    // The first difference shows on opening, once the window listens to jump.
    void showEvent(QShowEvent* event) override;

private:
    void show_page(int row);

    Render render_;
    QListWidget* list_;
    QLabel* preview_;
};

}  // namespace velumo::app
