#pragma once
// Asking the product's web service whether a newer version exists. The requests block the calling
// thread: run fetch_update on a worker (BackgroundTask) so the window stays responsive; a stop
// request ends it within about a second.

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stop_token>

#include "core/brand.h"

class QJsonObject;
class QSettings;

namespace velumo::services {

struct UpdateInfo {
    QString version;  // as announced, trimmed, never empty
    QString url;      // an http or https download page, never empty
    QString notes;    // trimmed; may be empty
    bool mandatory = false;

    bool operator==(const UpdateInfo&) const = default;
};

// Where to ask. The service base comes from the settings key "update_base_url" (the product web
// site when it is missing or blank); the site is the build's.
struct UpdateSource {
    QString service_base = QString::fromUtf8(brand::SITE_URL);
    QString site = QString::fromUtf8(brand::SITE_URL);
};
UpdateSource update_source(const QSettings& settings);

// Each version as a list of numbers (the digits of each "."-separated piece, 0 for none) compared
// from the left; a longer list that starts with the shorter one is greater.
bool is_newer(const QString& remote, const QString& local = QString::fromUtf8(brand::VERSION));

// base/v1/update, site/update.json, site/v1/update, without repeats, in this order.
QStringList candidate_addresses(const UpdateSource& source);

// The update one answer announces: a version newer than the running one, with its download page
// (url, else download, else the product's downloads page; an address other than http or https
// counts as none), notes and whether it is mandatory. Nothing for an older or equal version.
std::optional<UpdateInfo> update_from(const QJsonObject& answer);

// The JSON object at an address (Accept: application/json, UTF-8; an empty body is an empty
// object); nothing on any failure, on a body that is not a JSON object, or on one over 1 MB.
std::optional<QJsonObject> read_candidate(const QString& address, std::chrono::milliseconds timeout,
                                          std::stop_token stop = {});

// What asking the service gave: the first update announced, and whether any address answered at
// all (with a JSON object that is not empty; "ok": false is an answer too), so that finding no
// update is told apart from reaching nobody.
struct UpdateCheck {
    std::optional<UpdateInfo> update;
    bool answered = false;
};

// Asks each candidate in turn and returns the first update announced; an answer with "ok": false,
// or with no newer version, passes to the next. A failing address is passed over; only the
// result says whether any answered. Throws Cancelled after a stop request.
UpdateCheck fetch_update(const UpdateSource& source, std::chrono::milliseconds timeout = std::chrono::seconds(8),
                         std::stop_token stop = {});

// The explicit check's words when no address answered.
inline constexpr const char* UPDATE_UNREACHABLE = "Güncellemeler denetlenemedi. İnternet bağlantınızı kontrol edin.";

// The settings key that records a skipped version: "update_skip_{version}".
QString remind_key(const QString& version);
// A mandatory update always; any other unless its version was skipped.
bool should_prompt(const UpdateInfo& info, const QSettings& settings);
void mark_skipped(const UpdateInfo& info, QSettings& settings);

// True for http and https addresses: the only kind opened in the browser for a download.
bool is_web_address(const QString& address);

}  // namespace velumo::services
