/*
 * Checks the search for a newer version, from comparing version numbers to deciding whether to ask
 * the user. Candidate addresses are built from two bases and asked in order; each answer is read
 * as JSON, and the first one that is newer than the running version ends the search. A local
 * server plays the update service and records the requests. Settings live in temporary files, so
 * the user's own are not touched. Several expectations depend on the running version being at
 * least 2.2.0 and below 2.2.1.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include "core/brand.h"
#include "services/update.h"
#include "support/local_http_server.h"

namespace velumo::services {
namespace {

using namespace std::chrono_literals;
using test::LocalHttpServer;

TEST(IsNewer, ComparesNumberByNumber) {
    struct Case {
        const char* remote;
        const char* local;
        bool newer;
    };
    const Case cases[] = {
        {"2.10", "2.9", true},      {"2.9", "2.10", false},
        {"2.2.0", "2.2.0", false},  {"v2.3", "2.2.0", true},
        {"2.3b1", "2.31", false},   {"2.3b1", "2.30", true},  // 2.3b1 is 2 and 31
        {"2.2.0.0", "2.2.0", true}, {"2.2", "2.2.0", false},
        {" 2.2.1 ", "2.2.0", true}, {"", "2.2.0", false},
        {"abc", "0", false},        {"2.02", "2.1", true},
        {"10.0", "9.99", true},     {"99999999999999999999999", "99999999999999999999998", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_newer(c.remote, c.local), c.newer) << c.remote << " vs " << c.local;
    EXPECT_TRUE(is_newer("2.2.1"));  // against the running version
    EXPECT_FALSE(is_newer(brand::VERSION));
}

TEST(CandidateAddresses, InOrderWithoutRepeats) {
    // With both bases left at the site, the third candidate equals the first and is dropped, which
    // leaves two.
    EXPECT_EQ(candidate_addresses({}),
              (QStringList{QString(brand::SITE_URL) + "/v1/update", QString(brand::SITE_URL) + "/update.json"}));
    // Spaces and trailing slashes go before the path is added. The service is asked first, then
    // the site's static file, then the service path on the site.
    EXPECT_EQ(candidate_addresses({" https://api.ornek.com/// ", "https://ornek.com/"}),
              (QStringList{"https://api.ornek.com/v1/update", "https://ornek.com/update.json",
                           "https://ornek.com/v1/update"}));

    QTemporaryDir dir;
    QSettings settings(dir.filePath("ayarlar.ini"), QSettings::IniFormat);
    EXPECT_EQ(update_source(settings).service_base, brand::SITE_URL);
    // A value of spaces alone counts as not set.
    settings.setValue("update_base_url", "  ");
    EXPECT_EQ(update_source(settings).service_base, brand::SITE_URL);
    settings.setValue("update_base_url", "https://api.ornek.com");
    EXPECT_EQ(update_source(settings).service_base, "https://api.ornek.com");
    EXPECT_EQ(update_source(settings).site, brand::SITE_URL);
}

// Text that is not a JSON object gives an empty object here, which is the same as an answer
// without a version.
std::optional<UpdateInfo> from_json(const char* json) { return update_from(QJsonDocument::fromJson(json).object()); }

TEST(UpdateFrom, VersionAddressNotesAndMandatory) {
    const QString downloads = brand::DOWNLOAD_URL;
    struct Case {
        const char* json;
        std::optional<UpdateInfo> info;
    };
    // A blank url passes to download, and without a usable one the standard page is taken.
    // Removing control characters leaves the printable rest, so the escape sequence in the version
    // ends as "]0;x". A version may also be a JSON number. The j in one raw string is needed
    // because its text contains a bracket followed by a quote, which would end the plain form.
    const Case cases[] = {
        {R"({"version": " 2.3.0 ", "url": " https://o.com/indir ", "notes": "  Hızlı  \n", "mandatory": true})",
         UpdateInfo{"2.3.0", "https://o.com/indir", "Hızlı", true}},
        {R"({"version": "2.3.0", "url": "", "download": "http://o.com/d"})",
         UpdateInfo{"2.3.0", "http://o.com/d", "", false}},
        {R"({"version": "2.3.0", "url": "   "})", UpdateInfo{"2.3.0", downloads, "", false}},
        {R"({"version": "2.3.0"})", UpdateInfo{"2.3.0", downloads, "", false}},
        // the browser is handed only web pages
        {R"j({"version": "2.3.0", "url": "javascript:alert(1)"})j", UpdateInfo{"2.3.0", downloads, "", false}},
        {R"({"version": "2.3.0", "url": "file:///etc/passwd"})", UpdateInfo{"2.3.0", downloads, "", false}},
        // a terminal would take control characters for commands; the notes keep their lines
        {R"({"version": "2.3\u001b]0;x\u0007", "notes": "Bir\n\tİki\u001b[2J"})",
         UpdateInfo{"2.3]0;x", downloads, "Bir\n\tİki[2J", false}},
        {R"({"version": 3})", UpdateInfo{"3", downloads, "", false}},
        {R"({"version": 2.3})", UpdateInfo{"2.3", downloads, "", false}},
        {R"({"version": "2.2.0"})", std::nullopt},
        {R"({"version": "2.1.9", "mandatory": true})", std::nullopt},
        {R"({"version": ""})", std::nullopt},
        {R"({"version": null})", std::nullopt},
        {R"({"version": false})", std::nullopt},
        {R"({"url": "https://o.com"})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(from_json(c.json), c.info) << c.json;

    // Any JSON type is accepted: zero, null and empty strings, lists or objects mean no, the rest
    // yes. "[0]" is yes because the list has an entry, whatever that entry is.
    const std::pair<const char*, bool> mandatory[] = {
        {"true", true}, {"false", false}, {"1", true},         {"0", false},  {"\"evet\"", true}, {"\"\"", false},
        {"[0]", true},  {"[]", false},    {"{\"a\":1}", true}, {"{}", false}, {"null", false},
    };
    for (const auto& [value, expected] : mandatory) {
        // Version 9 is newer than the running one, so an update is returned each time and its flag
        // can be read.
        const auto info = from_json(("{\"version\": \"9\", \"mandatory\": " + std::string(value) + "}").c_str());
        ASSERT_TRUE(info) << value;
        EXPECT_EQ(info->mandatory, expected) << value;
    }
}

QJsonObject answer(const char* body) { return QJsonObject{{"body", body}}; }

std::optional<UpdateInfo> fetch_from(const LocalHttpServer& server, std::chrono::milliseconds timeout = 8s) {
    // Both bases are the same server, so two addresses remain: /v1/update first, then
    // /update.json.
    return fetch_update({server.url(), server.url()}, timeout).update;
}

TEST(FetchUpdate, AnOlderOrEqualAnswerPassesToTheNextAddress) {
    // 2.2.0 is not newer than the running version, so the search must go on to the second address.
    LocalHttpServer server({{"/v1/update", answer(R"({"version": "2.2.0", "url": "https://o.com/eski"})")},
                            {"/update.json", answer(R"({"version": "2.3.0", "url": "https://o.com/yeni"})")}});
    EXPECT_EQ(fetch_from(server), (UpdateInfo{"2.3.0", "https://o.com/yeni", "", false}));
    EXPECT_EQ(server.requests(), (QStringList{"/v1/update", "/update.json"}));  // the third repeats the first
}

TEST(FetchUpdate, StopsAtTheFirstUpdate) {
    LocalHttpServer server(
        {{"/v1/update", answer(R"({"version": "2.4"})")}, {"/update.json", answer(R"({"version": "2.5"})")}});
    EXPECT_EQ(fetch_from(server)->version, "2.4");
    EXPECT_EQ(server.requests(), QStringList{"/v1/update"});
}

TEST(FetchUpdate, UnusableAnswersAreSkippedSilently) {
    // Two results are told apart: whether there is an update, and whether a usable answer came at
    // all. An old version or a refusal counts as answered, while a broken body, an empty object or
    // an error status does not.
    struct Case {
        const char* name;
        QJsonObject route;
        bool update;
        bool answered;
    };
    // The byte FC is ü in Latin-5 but cannot occur in UTF-8. It travels as Base64 because the
    // route is itself JSON, which cannot carry the raw byte.
    const QByteArray latin5 = "{\"version\": \"9.0\", \"notes\": \"G\xfcncel\"}";
    const Case cases[] = {
        {"ok-false", answer(R"({"ok": false, "version": "9.0"})"), false, true},
        {"older", answer(R"({"version": "1.0"})"), false, true},
        {"html", answer("<html>9.0</html>"), false, false},
        {"list", answer(R"(["9.0"])"), false, false},
        {"empty-body", answer(""), false, false},
        {"empty-object", answer("{}"), false, false},
        {"error-status", QJsonObject{{"status", 500}, {"body", R"({"version": "9.0"})"}}, false, false},
        {"not-utf8", QJsonObject{{"body_base64", QString(latin5.toBase64())}}, false, false},
        {"ok-zero", answer(R"({"ok": 0, "version": "9.0"})"), true, true},  // only false itself counts
    };
    QJsonObject routes;
    // Each case gets its own path prefix, so one server can serve them all without mixing their
    // answers.
    for (const auto& c : cases)
        routes.insert(QString("/%1/v1/update").arg(c.name), c.route);
    LocalHttpServer server(routes);
    for (const auto& c : cases) {
        const QString base = server.url("/") + c.name;
        const UpdateCheck check = fetch_update({base, base});
        EXPECT_EQ(check.update.has_value(), c.update) << c.name;
        EXPECT_EQ(check.answered, c.answered) << c.name;
    }
}

// The first address answers only after the test has finished with the server.
TEST(FetchUpdate, ASlowAddressTimesOutAndTheNextIsAsked) {
    // The held answer offers 9.0, so getting 2.3.0 shows that the first address was given up and
    // not merely slow. The short limit keeps the test from waiting the default 8 seconds.
    LocalHttpServer server({{"/v1/update", QJsonObject{{"body", R"({"version": "9.0"})"}, {"held", true}}},
                            {"/update.json", answer(R"({"version": "2.3.0"})")}});
    EXPECT_EQ(fetch_from(server, 1000ms)->version, "2.3.0");
}

TEST(FetchUpdate, AsksForJsonAndNothingWithoutAServer) {
    LocalHttpServer server({{"/v1/update", QJsonObject{{"echo_headers", true}}}});
    const auto headers = read_candidate(server.url("/v1/update"), 8s);
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->value("Accept").toString(), "application/json");

    // Nothing listens on this port. The result has no update and is not answered, unlike the case
    // of a server that reports an old version.
    const QString nowhere = QString("http://127.0.0.1:%1").arg(test::closed_port());
    const UpdateCheck unreachable = fetch_update({nowhere, nowhere});
    EXPECT_EQ(unreachable.update, std::nullopt);
    EXPECT_FALSE(unreachable.answered);
}

TEST(SkippedVersions, QuietChecksHonourThemUnlessMandatory) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("ayarlar.ini"), QSettings::IniFormat);
    const UpdateInfo update{"2.3.0", "https://o.com", "", false};
    EXPECT_EQ(remind_key("2.3.0"), "update_skip_2.3.0");
    EXPECT_TRUE(should_prompt(update, settings));
    mark_skipped(update, settings);
    // The mark is stored under a key with the version in it, so skipping 2.3.0 leaves 2.3.1 to be
    // offered.
    EXPECT_EQ(settings.value("update_skip_2.3.0"), true);
    EXPECT_FALSE(should_prompt(update, settings));
    EXPECT_TRUE(should_prompt({"2.3.1", "https://o.com", "", false}, settings));
    EXPECT_TRUE(should_prompt({"2.3.0", "https://o.com", "", true}, settings));
    // The stored value decides, not the presence of the key: false still prompts.
    settings.setValue("update_skip_2.3.1", false);
    EXPECT_TRUE(should_prompt({"2.3.1", "https://o.com", "", false}, settings));
}

}  // namespace
}  // namespace velumo::services
