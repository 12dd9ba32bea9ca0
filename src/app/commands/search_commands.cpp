#include "search_commands.h"

#include <QLabel>
#include <QLineEdit>

#include "commands/render_commands.h"
#include "controller/page_queries.h"
#include "main_window.h"

namespace velumo::app {

void SearchCommands::run_search(bool forward) {
    if (!require_doc())
        return;
    const QString query = window().search_edit->text().trimmed();
    if (query.isEmpty())
        return;
    TabView& tab = controller().view();
    if (query.toStdString() != tab.query) {
        tab.query = query.toStdString();
        tab.hits = search_document(controller(), query);
        tab.hit_index = -1;
    }
    const int n = static_cast<int>(tab.hits.size());
    if (n == 0) {
        window().search_label->setText("Sonuç yok");
        window().render->render_page();
        return;
    }
    if (forward)
        tab.hit_index = (tab.hit_index + 1) % n;
    else
        tab.hit_index = tab.hit_index < 0 ? n - 1 : (tab.hit_index - 1 + n) % n;
    window().search_label->setText(QString("%1 / %2").arg(tab.hit_index + 1).arg(n));
    window().render->go_page(tab.hits[static_cast<std::size_t>(tab.hit_index)].page);
}

void SearchCommands::show_tab_search() {
    const TabView& tab = controller().view();
    {
        QSignalBlocker block(window().search_edit);
        window().search_edit->setText(QString::fromStdString(tab.query));
    }
    if (tab.query.empty())
        window().search_label->clear();
    else if (tab.hits.empty())
        window().search_label->setText("Sonuç yok");
    else if (tab.hit_index < 0)
        window().search_label->clear();
    else
        window().search_label->setText(QString("%1 / %2").arg(tab.hit_index + 1).arg(tab.hits.size()));
}

void SearchCommands::_search_cleared() {
    TabView& tab = controller().view();
    if (!window().search_edit->text().trimmed().isEmpty() || tab.hits.empty())
        return;
    tab.hits.clear();
    tab.hit_index = -1;
    tab.query.clear();
    window().search_label->clear();
    window().render->render_page();
}

}  // namespace velumo::app
