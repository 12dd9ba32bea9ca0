#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <thread>

#include "core/errors.h"
#include "services/background_task.h"
#include "services/update.h"
#include "support/local_http_server.h"

Q_DECLARE_METATYPE(velumo::services::UpdateInfo)

namespace velumo::services {
namespace {

using test::LocalHttpServer;

// Runs the event loop until the task reports, counting timer ticks meanwhile.
struct Outcome {
    QVariant result;
    QString failure;
    bool cancelled = false;
    int ticks = 0;
};
Outcome wait_for(BackgroundTask& task) {
    Outcome outcome;
    QEventLoop loop;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++outcome.ticks; });
    QObject::connect(&task, &BackgroundTask::succeeded, [&](const QVariant& r) { outcome.result = r; loop.quit(); });
    QObject::connect(&task, &BackgroundTask::failed, [&](const QString& m) { outcome.failure = m; loop.quit(); });
    QObject::connect(&task, &BackgroundTask::cancelled, [&] { outcome.cancelled = true; loop.quit(); });
    ticker.start(20);
    loop.exec();
    return outcome;
}

TEST(BackgroundTask, TheUpdateCheckRunsWhileTheEventLoopGoesOn) {
    LocalHttpServer server({{"/v1/update", QJsonObject{{"body", R"({"version": "2.3.0"})"}, {"delay_ms", 1500}}}});
    const UpdateSource source{server.url(), server.url()};
    BackgroundTask task([source](const BackgroundTask::Control& control) {
        return QVariant::fromValue(fetch_update(source, std::chrono::seconds(8), control.stop).update);
    });
    const Outcome outcome = wait_for(task);
    const auto info = outcome.result.value<std::optional<UpdateInfo>>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "2.3.0");
    EXPECT_GT(outcome.ticks, 20) << "the event loop was held up";
}

TEST(BackgroundTask, FailuresAndStopsReachTheCallersThread) {
    BackgroundTask failing([](const BackgroundTask::Control&) -> QVariant { throw Failure("Olmadı."); });
    EXPECT_EQ(wait_for(failing).failure, "Olmadı.");

    BackgroundTask stopped([](const BackgroundTask::Control& control) -> QVariant {
        control.progress(1, 2);
        while (!control.stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        throw Cancelled();
    });
    qint64 progress = 0;
    QObject::connect(&stopped, &BackgroundTask::progress, [&](qint64 done, qint64) { progress = done; });
    QTimer::singleShot(50, &stopped, &BackgroundTask::cancel);
    EXPECT_TRUE(wait_for(stopped).cancelled);
    EXPECT_EQ(progress, 1);
}

TEST(BackgroundTask, DeletingItStopsARequestInFlight) {
    LocalHttpServer server({{"/v1/update", QJsonObject{{"body", R"({"version": "2.3.0"})"}, {"delay_ms", 20000}}}});
    const UpdateSource source{server.url(), server.url()};
    bool reported = false;
    auto task = std::make_unique<BackgroundTask>([source](const BackgroundTask::Control& control) {
        return QVariant::fromValue(fetch_update(source, std::chrono::seconds(30), control.stop).update);
    });
    QObject::connect(task.get(), &BackgroundTask::succeeded, [&] { reported = true; });
    while (server.requests().isEmpty())
        QThread::msleep(10);
    const auto started = std::chrono::steady_clock::now();
    task.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "it waited for the server";
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace velumo::services
