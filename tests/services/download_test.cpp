/*
 * Checks fetching an address into the staging folder against a local HTTP server whose answers are
 * set by routes(). The tests look at both the returned path and the folder's contents, because a
 * failed transfer must leave no partial file and must not harm a file already there. Names come
 * from the address asked for, so several cases try addresses whose last part is empty, encoded or
 * not fit for a file name. The fixture empties the folder before each test, which lets them
 * compare complete listings.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <filesystem>

#include "core/errors.h"
#include "services/download.h"
#include "services/share_error.h"
#include "services/staging.h"
#include "support/local_http_server.h"
#include "support/test_paths.h"

namespace velumo::services {
namespace {

using namespace std::chrono_literals;
using test::LocalHttpServer;

// Short enough to compare whole; the tests check that the bytes arrive unchanged, not that they
// form a valid PDF.
const char* const pdf_text = "%PDF-1.4 rapor";

QByteArray contents(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Everything in the staging folder: a failed fetch must leave nothing, a partial file included.
std::vector<std::string> staged_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(staging_dir()))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test starts with an empty staging folder.
class DownloadToStage : public testing::Test {
protected:
    void SetUp() override { std::filesystem::remove_all(staging_dir()); }
};

// /eski leads to the report in two steps, 302 to /ara and then 301 to the file, so one followed
// redirect is not enough. The two 300000-byte bodies differ in that a chunked answer does not
// announce its length, so its size shows only while it is being read.
QJsonObject routes() {
    return QJsonObject{
        {"/belgeler/rapor.pdf", QJsonObject{{"body", pdf_text}}},
        {"/", QJsonObject{{"body", "kök"}}},
        {"/eski", QJsonObject{{"status", 302}, {"headers", QJsonObject{{"Location", "/ara"}}}}},
        {"/ara", QJsonObject{{"status", 301}, {"headers", QJsonObject{{"Location", "/belgeler/rapor.pdf"}}}}},
        {"/dosyaya", QJsonObject{{"status", 302}, {"headers", QJsonObject{{"Location", "file:///etc/hostname"}}}}},
        {"/yavas.pdf", QJsonObject{{"body", pdf_text}, {"held", true}}},  // never answers in time
        {"/buyuk.pdf", QJsonObject{{"size", 300000}}},
        {"/buyuk-parcali.pdf", QJsonObject{{"size", 300000}, {"chunked", true}}},
        {"/sinirda.pdf", QJsonObject{{"size", 65536}, {"chunked", true}}},
        {"/basliklar", QJsonObject{{"echo_headers", true}}},
        {"/a/%2F..%2F..%2Fkacak.pdf", QJsonObject{{"body", pdf_text}}},
        {"/a/%2E%2E", QJsonObject{{"body", pdf_text}}},
    };
}

TEST_F(DownloadToStage, StagesUnderTheLastPathPartFollowingRedirects) {
    LocalHttpServer server(routes());
    const auto direct = download_to_stage(server.url("/belgeler/rapor.pdf"));
    EXPECT_EQ(direct, staging_dir() / "rapor.pdf");
    EXPECT_EQ(contents(direct), pdf_text);
    EXPECT_EQ(std::filesystem::status(direct).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);  // the user's alone

    // Removing the first file leaves the listing at the end with only what the later downloads
    // staged.
    std::filesystem::remove(direct);
    const auto redirected = download_to_stage(server.url("/eski"));
    EXPECT_EQ(redirected, staging_dir() / "eski.pdf");  // named after the address asked for
    EXPECT_EQ(contents(redirected), pdf_text);

    // Without a last path part, with or without the slash, a default name is used; the second
    // download takes the same name again and the listing shows it once.
    EXPECT_EQ(download_to_stage(server.url("/")), staging_dir() / "indirme.pdf");
    EXPECT_EQ(download_to_stage(server.url()), staging_dir() / "indirme.pdf");
    EXPECT_EQ(staged_names(), (std::vector<std::string>{"eski.pdf", "indirme.pdf"}));
}

TEST_F(DownloadToStage, SendsTheProgramsUserAgent) {
    LocalHttpServer server(routes());
    // The server answers with the request headers as JSON, so the staged file itself shows what
    // was sent.
    const auto headers = QJsonDocument::fromJson(contents(download_to_stage(server.url("/basliklar")))).object();
    EXPECT_EQ(headers.value("User-Agent").toString(), "Velumo-Pro/2.2");
}

TEST_F(DownloadToStage, EncodedSlashesAndDotsNeverLeaveTheStagingFolder) {
    LocalHttpServer server(routes());
    // Decoded, the last part reads /../../kacak.pdf; only what follows its last slash may become
    // the name.
    const auto escaped = download_to_stage(server.url("/a/%2F..%2F..%2Fkacak.pdf"));
    EXPECT_EQ(escaped, staging_dir() / "kacak.pdf");
    // %2E%2E decodes to two dots, and with the .pdf ending added it becomes an ordinary file name
    // instead of the parent folder.
    EXPECT_EQ(download_to_stage(server.url("/a/%2E%2E")), staging_dir() / "...pdf");
    EXPECT_FALSE(std::filesystem::exists(staging_dir().parent_path() / "kacak.pdf"));
}

TEST_F(DownloadToStage, FailuresLeaveNothingBehindAndKeepAnOlderFile) {
    LocalHttpServer server(routes());
    // Has the very name that /buyuk.pdf would be staged under, so a download that wrote straight
    // to its target would destroy it.
    const auto older = stage_pdf({'e', 's', 'k', 'i'}, "buyuk.pdf");
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"/yok.pdf", "HTTP 404"},
        {"/yavas.pdf", "Sunucu zamanında yanıt vermedi."},
        {"/buyuk.pdf", "Dosya çok büyük: en fazla 64 KB indirilebilir."},
        {"/buyuk-parcali.pdf", "Dosya çok büyük: en fazla 64 KB indirilebilir."},
        {"/dosyaya", "Desteklenmeyen adres."},
    };
    DownloadOptions options;
    // One second keeps the wait for the held answer short, and 64 * 1024 = 65536 bytes is below
    // the 300000 of the large bodies but equal to the size of /sinirda.pdf.
    options.limits = {1000ms, 64 * 1024};
    for (const auto& c : cases) {
        try {
            download_to_stage(server.url(c.path), options);
            ADD_FAILURE() << c.path << " was staged";
        } catch (const TransferError& e) {
            // Only a part of the message is compared, since it may carry more detail than the case
            // lists.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.path << ": " << e.what();
        }
    }
    // After five failures the older file is the only one in the folder, and the next check shows
    // its content is intact.
    EXPECT_EQ(staged_names(), std::vector<std::string>{"buyuk.pdf"});
    EXPECT_EQ(contents(older), "eski");
    // exactly at the limit is allowed
    EXPECT_EQ(contents(download_to_stage(server.url("/sinirda.pdf"), options)).size(), 65536);
}

TEST_F(DownloadToStage, NoServerIsAFailedConnection) {
    try {
        // Nothing listens on this port, so the connection itself fails before any HTTP status
        // exists.
        download_to_stage(QString("http://127.0.0.1:%1/a.pdf").arg(test::closed_port()));
        ADD_FAILURE() << "no error";
    } catch (const TransferError& e) {
        EXPECT_NE(std::string(e.what()).find("Sunucuya bağlanılamadı"), std::string::npos) << e.what();
    }
}

TEST_F(DownloadToStage, AStopRequestEndsTheTransferAndLeavesNothing) {
    LocalHttpServer server(routes());
    std::stop_source stop;
    // The stop is requested before the transfer starts, and the route holds its answer, so the
    // call must end with Cancelled and not with a result or a timeout.
    stop.request_stop();
    DownloadOptions options;
    options.stop = stop.get_token();
    EXPECT_THROW(download_to_stage(server.url("/yavas.pdf"), options), Cancelled);
    EXPECT_TRUE(staged_names().empty());
}

TEST_F(DownloadToStage, FileAddressesCopyTheLocalFileOtherSchemesAreRefused) {
    const auto folder = test::scratch_dir() / "yerel klasör";
    std::filesystem::create_directories(folder);
    {
        // The block closes the file, so its bytes are written out before the download reads it.
        QFile file(QString::fromStdString((folder / "Özet: 2024.pdf").string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf_text);
    }
    // Full encoding turns the space and the letter Ö into percent sequences, which the download
    // has to decode to find the file.
    const QString address =
        QUrl::fromLocalFile(QString::fromStdString((folder / "Özet: 2024.pdf").string())).toString(QUrl::FullyEncoded);
    const auto staged = download_to_stage(address);
    // The colon is replaced by an underscore in the staged name, while the space and the Turkish
    // letter stay.
    EXPECT_EQ(staged, staging_dir() / "Özet_ 2024.pdf");
    EXPECT_EQ(contents(staged), pdf_text);
    // copying a staged file onto itself keeps it whole
    EXPECT_EQ(contents(download_to_stage(QUrl::fromLocalFile(QString::fromStdString(staged.string())).toString())),
              pdf_text);

    // A folder gets the same message as a missing file, because only a file can be copied.
    const std::pair<QString, const char*> refused[] = {
        {"file:///yok/boyle/bir/dosya.pdf", "Dosya bulunamadı."},
        {QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString(), "Dosya bulunamadı."},
        {"ftp://127.0.0.1/a.pdf", "Desteklenmeyen adres."},
        {"javascript:alert(1)", "Desteklenmeyen adres."},
    };
    for (const auto& [url, message] : refused) {
        try {
            download_to_stage(url);
            ADD_FAILURE() << url.toStdString();
        } catch (const ShareError& e) {
            // These messages are compared whole, unlike those of the failed transfers above.
            EXPECT_STREQ(e.what(), message) << url.toStdString();
        }
    }
}

}  // namespace
}  // namespace velumo::services
