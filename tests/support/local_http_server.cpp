/*
 * Runs a Python HTTP server as a child process for as long as the object lives. The constructor
 * hands it the routes in a JSON file and reads the chosen port from its standard output. After
 * that the two sides talk through files beside the routes file: the request logs are read from
 * there, and the release signal is put there.
 */
#include "local_http_server.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>

namespace velumo::test {

LocalHttpServer::LocalHttpServer(const QJsonObject& routes) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the counter separates servers within
    // one: velumo-http-4321-0.json, then velumo-http-4321-1.json.
    routes_file_ = std::filesystem::temp_directory_path() /
                   ("velumo-http-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".json");
    // An earlier process with the same id may have left these behind; an old .release would look
    // like a call to release().
    for (const char* log : {".log", ".answered", ".release"})
        std::filesystem::remove(routes_file_.string() + log);
    QFile file(QString::fromStdString(routes_file_.string()));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(routes).toJson()) < 0)
        ADD_FAILURE() << "cannot write " << routes_file_;
    // Flushes the routes to disk before the child starts and reads them.
    file.close();
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(VELUMO_PYTHON, {QString(VELUMO_SOURCE_DIR) + "/tests/support/http_server.py",
                                   QString::fromStdString(routes_file_.string())});
    if (!process_.waitForReadyRead(10'000)) {
        ADD_FAILURE() << "the test HTTP server did not start";
        return;
    }
    port_ = process_.readLine().trimmed().toInt();
}

LocalHttpServer::~LocalHttpServer() {
    // Waiting after the kill keeps the child from writing to the files while they are removed.
    process_.kill();
    process_.waitForFinished();
    std::filesystem::remove(routes_file_);
    for (const char* log : {".log", ".answered", ".release"})
        std::filesystem::remove(routes_file_.string() + log);
}

QString LocalHttpServer::url(const QString& path) const {
    // The path is filled in last, so a percent sequence in it, such as %20, is not taken for a
    // placeholder.
    return QString("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

namespace {

QStringList lines_of(const std::filesystem::path& path) {
    QFile log(QString::fromStdString(path.string()));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // A log that ends in a line break would otherwise give an extra empty entry.
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

QStringList LocalHttpServer::requests() const { return lines_of(routes_file_.string() + ".log"); }

QStringList LocalHttpServer::answered() const { return lines_of(routes_file_.string() + ".answered"); }

void LocalHttpServer::release() {
    QFile latch(QString::fromStdString(routes_file_.string() + ".release"));
    // Opening for writing creates the file, and its existence is the whole signal.
    if (!latch.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot release the held routes";
}

int closed_port() {
    // A port the system just gave out and took back: nothing listens there for a while.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which asks the system to pick a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace velumo::test
