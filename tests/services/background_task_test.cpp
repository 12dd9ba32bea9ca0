#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/errors.h"
#include "services/background_task.h"
#include "services/update.h"
#include "support/local_http_server.h"

Q_DECLARE_METATYPE(velumo::services::UpdateInfo)

namespace velumo::services {
namespace {

using test::LocalHttpServer;

// Runs the event loop until the task reports.
struct Outcome {
    QVariant result;
    QString failure;
    bool cancelled = false;
};
Outcome wait_for(BackgroundTask& task) {
    Outcome outcome;
    QEventLoop loop;
    QObject::connect(&task, &BackgroundTask::succeeded, [&](const QVariant& r) {
        outcome.result = r;
        loop.quit();
    });
    QObject::connect(&task, &BackgroundTask::failed, [&](const QString& m) {
        outcome.failure = m;
        loop.quit();
    });
    QObject::connect(&task, &BackgroundTask::cancelled, [&] {
        outcome.cancelled = true;
        loop.quit();
    });
    loop.exec();
    return outcome;
}

// The server holds its answer until the caller's event loop releases it: the check can only end
// if that loop runs while the check waits.
TEST(BackgroundTask, TheUpdateCheckRunsWhileTheEventLoopGoesOn) {
    LocalHttpServer server({{"/v1/update", QJsonObject{{"body", R"({"version": "2.3.0"})"}, {"held", true}}}});
    const UpdateSource source{server.url(), server.url()};
    BackgroundTask task([source](const BackgroundTask::Control& control) {
        return QVariant::fromValue(fetch_update(source, std::chrono::seconds(120), control.stop).update);
    });
    bool ran_while_held = false;
    QTimer::singleShot(0, &task, [&] {
        while (server.requests().isEmpty())  // the check has reached the server
            QThread::msleep(10);
        ran_while_held = server.answered().isEmpty();
        server.release();
    });
    const Outcome outcome = wait_for(task);
    EXPECT_TRUE(ran_while_held);
    const auto info = outcome.result.value<std::optional<UpdateInfo>>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "2.3.0");
}

TEST(BackgroundTask, FailuresAndStopsReachTheCallersThread) {
    BackgroundTask failing([](const BackgroundTask::Control&) -> QVariant { throw Failure("Olmadı."); });
    EXPECT_EQ(wait_for(failing).failure, "Olmadı.");

    // The job reports, then waits for nothing but the stop the report brings about.
    BackgroundTask stopped([](const BackgroundTask::Control& control) -> QVariant {
        control.progress(1, 2);
        std::mutex mutex;
        std::condition_variable_any stop;
        std::unique_lock lock(mutex);
        stop.wait(lock, control.stop, [] { return false; });
        throw Cancelled();
    });
    qint64 progress = 0;
    QObject::connect(&stopped, &BackgroundTask::progress, [&](qint64 done, qint64) {
        progress = done;
        stopped.cancel();
    });
    EXPECT_TRUE(wait_for(stopped).cancelled);
    EXPECT_EQ(progress, 1);
}

// The server never answers while the test runs: the task can only go if its request is stopped.
TEST(BackgroundTask, DeletingItStopsARequestInFlight) {
    LocalHttpServer server({{"/v1/update", QJsonObject{{"body", R"({"version": "2.3.0"})"}, {"held", true}}}});
    const UpdateSource source{server.url(), server.url()};
    bool reported = false;
    auto task = std::make_unique<BackgroundTask>([source](const BackgroundTask::Control& control) {
        return QVariant::fromValue(fetch_update(source, std::chrono::seconds(120), control.stop).update);
    });
    QObject::connect(task.get(), &BackgroundTask::succeeded, [&] { reported = true; });
    while (server.requests().isEmpty())
        QThread::msleep(10);
    task.reset();
    EXPECT_TRUE(server.answered().isEmpty()) << "it waited for the server";
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace velumo::services
