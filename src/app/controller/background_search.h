#pragma once
// A search of one tab's document off the window's thread. The document's snapshot is searched on
// a worker thread with a MuPDF context and a document of its own, page after page; each page's hits
// arrive on the window's thread as soon as the page is searched, so the first hit shows while the
// rest of the document is still being searched. One search runs at a time: a new one, or stop(),
// ends the one running at its next page, and nothing more of it arrives.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "core/search_hit.h"

namespace velumo::app {

class DocumentController;

class BackgroundSearch : public QObject {
    Q_OBJECT
public:
    BackgroundSearch();
    // Stops the search and waits for its worker.
    ~BackgroundSearch() override;

    // Searches the current tab's document as it is now for `query`, on behalf of that tab (the
    // owner), ending the search still running.
    void start(DocumentController& controller, const QString& query);
    // Ends the running search; ended(owner, false) is emitted before this returns.
    void stop();
    // The tab whose search runs, or nullptr.
    const void* owner() const;

    // For tests: runs on the worker after each page's hits are sent, so that a test can hold the
    // search at a page of its choosing and look at the window meanwhile.
    void hold_after_each_page(std::function<void(int page)> hold) { hold_ = std::move(hold); }

signals:
    // One page's hits (never empty), in page order; owner() is the tab they belong to.
    void found(const std::vector<SearchHit>& hits);
    // The search is over: `complete` when every page was searched, false when it was stopped.
    // owner() is still its tab while this is emitted.
    void ended(bool complete);

private:
    struct Run;
    void reap();
    void end(bool complete);

    std::shared_ptr<Run> running_;
    std::vector<std::shared_ptr<Run>> stopped_;  // their workers may still finish a page
    std::function<void(int)> hold_;
};

}  // namespace velumo::app
