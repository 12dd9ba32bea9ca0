#pragma once
// The pages of a document worked on by several threads at once. Each worker has a MuPDF context
// cloned from the calling thread's and one document of its own, opened from the same snapshot
// bytes (which it only reads); pages are handed out in order, one at a time, so a worker holds
// one page's work at a time. What each page gives is handed back on the calling thread in page
// order, as soon as the page and every page before it are done.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "context.h"
#include "document.h"
#include "pdf_bytes.h"

namespace velumo::mu {

template <class Result>
struct PageWork {
    // Runs on a worker: what page `page` of the worker's document gives. May throw; the first
    // exception stops the work and reaches the caller.
    std::function<Result(const Document& doc, int page)> work;
    // Runs on the calling thread for each page in order; returning false stops the work.
    std::function<bool(int page, Result result)> take;
    // Runs on the calling thread whenever nothing was taken for `pause`: returning false stops
    // the work (a caller on the window's thread keeps it responsive here).
    std::function<bool()> waiting;
    std::chrono::milliseconds pause{100};
};

// Works on pages 0 .. pages - 1 with `workers` threads (at least one, at most one a page). Returns
// true when every page was taken, false when take or waiting stopped the work; the workers have
// ended either way. Throws what a worker threw, and mu::Error when a document cannot be opened.
template <class Result>
bool for_each_page(const PdfBytes& pdf, int pages, int workers, const PageWork<Result>& job) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int next = 0;  // the next page to hand out
        bool stop = false;
        std::exception_ptr error;
        std::map<int, Result> done;  // pages done and not taken yet
    } shared;
    const int total = pages;
    auto worker = [&](Context& context) {
        context.make_current();
        try {
            const Document doc = Document::open_snapshot(pdf);
            for (;;) {
                int page;
                {
                    std::lock_guard lock(shared.mutex);
                    if (shared.stop || shared.next >= total)
                        return;
                    page = shared.next++;
                }
                Result result = job.work(doc, page);
                {
                    std::lock_guard lock(shared.mutex);
                    shared.done.emplace(page, std::move(result));
                }
                shared.changed.notify_all();
            }
        } catch (...) {
            {
                std::lock_guard lock(shared.mutex);
                if (!shared.error)
                    shared.error = std::current_exception();
                shared.stop = true;
            }
            shared.changed.notify_all();
        }
    };

    workers = std::max(1, std::min(workers, total));
    std::vector<std::unique_ptr<Context>> contexts;
    for (int i = 0; i < workers && total > 0; ++i)
        contexts.push_back(Context::current().clone());
    bool completed = true;
    {
        // Joined before the contexts go, however the taking ends.
        std::vector<std::jthread> threads;
        struct StopOnExit {
            Shared& shared;
            ~StopOnExit() {
                std::lock_guard lock(shared.mutex);
                shared.stop = true;
            }
        } stop_on_exit{shared};
        for (auto& context : contexts)
            threads.emplace_back([&worker, c = context.get()] { worker(*c); });
        std::unique_lock lock(shared.mutex);
        for (int expected = 0; expected < total && !shared.error;) {
            if (auto found = shared.done.find(expected); found != shared.done.end()) {
                Result result = std::move(found->second);
                shared.done.erase(found);
                lock.unlock();
                const bool go_on = job.take(expected, std::move(result));
                lock.lock();
                ++expected;
                if (!go_on) {
                    completed = false;
                    break;
                }
                continue;
            }
            const bool arrived = shared.changed.wait_for(
                lock, job.pause, [&] { return shared.error || shared.done.count(expected) != 0; });
            if (!arrived && job.waiting) {
                lock.unlock();
                const bool go_on = job.waiting();
                lock.lock();
                if (!go_on) {
                    completed = false;
                    break;
                }
            }
        }
        shared.stop = true;
    }
    if (shared.error)
        std::rethrow_exception(shared.error);
    return completed;
}

}  // namespace velumo::mu
