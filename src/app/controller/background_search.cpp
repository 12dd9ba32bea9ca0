#include "background_search.h"

#include <QMetaObject>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

#include "controller/document_controller.h"
#include "engine/text/search.h"
#include "mupdf/context.h"
#include "mupdf/document.h"
#include "session/docstate.h"

namespace velumo::app {

// What the window's thread and a worker share; `stopped` is only set on the window's thread,
// where everything a worker sends is checked against it before it is passed on: once a search
// has ended, nothing more of it arrives.
struct BackgroundSearch::Run {
    const void* owner = nullptr;
    std::atomic<bool> stopped{false};
    std::atomic<bool> over{false};
    std::thread worker;
};

BackgroundSearch::BackgroundSearch() = default;

BackgroundSearch::~BackgroundSearch() {
    stop();
    for (const auto& run : stopped_)
        run->worker.join();
}

const void* BackgroundSearch::owner() const { return running_ ? running_->owner : nullptr; }

void BackgroundSearch::stop() {
    if (running_)
        end(false);
}

void BackgroundSearch::end(bool complete) {
    running_->stopped = true;
    stopped_.push_back(running_);
    emit ended(complete);
    running_.reset();
}

void BackgroundSearch::reap() {
    std::erase_if(stopped_, [](const std::shared_ptr<Run>& run) {
        if (!run->over)
            return false;
        run->worker.join();
        return true;
    });
}

void BackgroundSearch::start(DocumentController& controller, const QString& query) {
    stop();
    reap();
    auto run = std::make_shared<Run>();
    run->owner = &controller.current();
    std::shared_ptr<mu::Context> context = mu::Context::current().clone();
    // The worker reads the document's own bytes, shared, and posts to this object, which waits
    // for it before it goes.
    run->worker = std::thread(
        [this, run, context, pdf = controller.session().current_pdf(), text = query.toStdString(), hold = hold_] {
            context->make_current();
            try {
                const mu::Document doc = mu::Document::open_snapshot(pdf);
                engine::search_pages(doc, text, [&](int page, std::vector<SearchHit> hits) {
                    if (!hits.empty())
                        QMetaObject::invokeMethod(
                            this,
                            [this, run, hits = std::move(hits)] {
                                if (!run->stopped)
                                    emit found(hits);
                            },
                            Qt::QueuedConnection);
                    if (hold)
                        hold(page);
                    return !run->stopped;
                });
            } catch (const std::exception&) {
                // A copy that cannot be read has nothing to find; the search is over all the same.
            }
            QMetaObject::invokeMethod(
                this,
                [this, run] {
                    if (!run->stopped)
                        end(true);
                },
                Qt::QueuedConnection);
            run->over = true;
        });
    running_ = std::move(run);
}

}  // namespace velumo::app
