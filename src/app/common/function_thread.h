#pragma once
// Runs one job on its own thread. The job gets a progress reporter and returns a result; result,
// failure and progress reach the user-interface thread as queued signals. The job must not touch
// widgets or the session: it works on a copy of what it needs (bytes, not a document) and makes
// its own MuPDF context with mu::Context::clone if it uses MuPDF.

#include <QThread>
#include <QVariant>

#include <functional>

namespace velumo::app {

class FunctionThread : public QThread {
    Q_OBJECT
public:
    using Reporter = std::function<void(int value, int total)>;
    using Job = std::function<QVariant(const Reporter&)>;

    explicit FunctionThread(Job fn, QObject* parent = nullptr);

signals:
    void succeeded(const QVariant& result);
    void failed(const QString& message);
    void progress(int value, int total);

protected:
    void run() override;

private:
    Job fn_;
};

}  // namespace velumo::app
