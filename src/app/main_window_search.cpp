// Search: the hit list of the tab, stepping through it, and the position label.

#include <QLabel>
#include <QLineEdit>

#include "engine/search.h"
#include "main_window.h"

namespace velumo::app {

// A changed query searches anew and starts before the first hit; the same query only steps on.
void MainWindow::run_search(bool forward) {
    if (!require_doc())
        return;
    const QString query = search_edit->text().trimmed();
    if (query.isEmpty())
        return;
    if (query.toStdString() != _query()) {
        _query() = query.toStdString();
        hits() = engine::search_document(session().doc(), _query());
        hit_index() = -1;
    }
    const int n = static_cast<int>(hits().size());
    if (n == 0) {
        search_label->setText("Sonuç yok");
        // Redrawing removes the tints of the previous query's hits.
        render_page();
        return;
    }
    // Stepping wraps around. With five hits, forward goes from 4 to 0, and backward goes from 0,
    // or from the initial -1, to 4.
    if (forward)
        hit_index() = (hit_index() + 1) % n;
    else
        hit_index() = hit_index() < 0 ? n - 1 : (hit_index() - 1 + n) % n;
    search_label->setText(QString("%1 / %2").arg(hit_index() + 1).arg(n));
    go_page(hits()[static_cast<std::size_t>(hit_index())].page);
}

void MainWindow::_search_cleared() {
    if (!search_edit->text().trimmed().isEmpty() || hits().empty())
        return;
    hits().clear();
    hit_index() = -1;
    // Forgetting the query makes the same text search again when it is typed later.
    _query().clear();
    search_label->clear();
    if (has_pages())
        render_page();
}

}  // namespace velumo::app
