#pragma once
// A real HTTP server on 127.0.0.1 for one test (tests/support/http_server.py), with the routes the
// test gives: path -> answer (status, body, headers, size, chunked, echo_headers, held).
// A held route answers once the test calls release(): a latch for work that waits on the network.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace velumo::test {

class LocalHttpServer {
public:
    explicit LocalHttpServer(const QJsonObject& routes);
    ~LocalHttpServer();

    QString url(const QString& path = {}) const;  // http://127.0.0.1:PORT + path
    int port() const { return port_; }
    QStringList requests() const;  // the paths asked for, in order
    QStringList answered() const;  // the paths answered (or being answered), in order
    void release();                // held routes answer from now on

private:
    std::filesystem::path routes_file_;
    QProcess process_;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int closed_port();

}  // namespace velumo::test
