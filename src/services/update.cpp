/*
 * Finds out whether a newer version is on offer and remembers which ones were skipped.
 * fetch_update drives the check: candidate_addresses gives the places to ask, read_candidate
 * fetches and parses one answer, and update_from turns it into an UpdateInfo or nothing. The
 * version passes through text_of and printable first, so the settings key later built from it is
 * trimmed and holds no control characters. Nothing is kept between calls except the skip marks,
 * which mark_skipped writes and should_prompt reads.
 */
#include "update.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStringDecoder>
#include <QUrl>

#include <string>
#include <vector>

#include "http.h"

namespace velumo::services {

namespace {

// One piece's number as its digits without leading zeros, so any length compares exactly.
std::vector<std::string> version_numbers(const QString& version) {
    // "1.02.0-beta3" gives "1", "2", "3": non-digits inside a piece are dropped, not treated as
    // separators. A piece of zeros or without digits gives an empty string, which stands for 0.
    std::vector<std::string> numbers;
    for (const QString& piece : version.trimmed().split(QLatin1Char('.'))) {
        std::string digits;
        for (QChar c : piece)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && !(digits.empty() && c == QLatin1Char('0')))
                digits += static_cast<char>(c.unicode());
        numbers.push_back(digits);
    }
    return numbers;
}

// Without leading zeros the longer number is the greater, so "10" beats "9", which plain text
// order would reverse. Text order decides only between equal lengths.
int compare_numbers(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

QString without_trailing_slashes(QString address) {
    address = address.trimmed();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// A text value, or a number as its shortest decimal text; anything else is empty.
QString text_of(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // The variant tells whole numbers from fractions, so a large whole number keeps its digits
        // instead of passing through a double.
        const QVariant number = value.toVariant();
        return number.typeId() == QMetaType::Double
                   ? QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                   : QString::number(number.toLongLong());
    }
    return {};
}

// The service's text without control characters, which a terminal would take as commands (the
// notes keep their line breaks and tabs).
QString printable(QString text, bool lines) {
    text.removeIf([lines](QChar c) {
        return c.category() == QChar::Other_Control && !(lines && (c == QLatin1Char('\n') || c == QLatin1Char('\t')));
    });
    return text.trimmed();
}

// Non-empty text is true whatever it says, "false" included; null and a missing value are false.
bool truthy(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
        return !value.toArray().isEmpty();
    case QJsonValue::Object:
        return !value.toObject().isEmpty();
    default:
        return false;
    }
}

}  // namespace

UpdateSource update_source(const QSettings& settings) {
    UpdateSource source;
    const QString configured = settings.value(QStringLiteral("update_base_url")).toString().trimmed();
    if (!configured.isEmpty())
        source.service_base = configured;
    return source;
}

bool is_newer(const QString& remote, const QString& local) {
    const auto a = version_numbers(remote);
    const auto b = version_numbers(local);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (int order = compare_numbers(a[i], b[i]); order != 0)
            return order > 0;
    // All shared pieces are equal here, so 1.2.0 is newer than 1.2, while 1.2 is not newer than
    // itself.
    return a.size() > b.size();
}

QStringList candidate_addresses(const UpdateSource& source) {
    const QString base = without_trailing_slashes(source.service_base);
    const QString site = without_trailing_slashes(source.site);
    // With the default source, base and site are equal, so the first and third addresses coincide
    // and two remain.
    QStringList addresses;
    for (const QString& address : {base + QLatin1String(brand::UPDATE_PATH), site + QLatin1String("/update.json"),
                                   site + QLatin1String(brand::UPDATE_PATH)})
        if (!addresses.contains(address))
            addresses << address;
    return addresses;
}

bool is_web_address(const QString& address) {
    const QUrl url(address.trimmed());
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

std::optional<UpdateInfo> update_from(const QJsonObject& answer) {
    const QString version = printable(text_of(answer.value(QLatin1String("version"))), false);
    if (version.isEmpty() || !is_newer(version))
        return std::nullopt;
    QString url = text_of(answer.value(QLatin1String("url"))).trimmed();
    if (url.isEmpty())
        url = text_of(answer.value(QLatin1String("download"))).trimmed();
    if (!is_web_address(url))  // also a javascript: or file: address: the browser opens only web pages
        url = QString::fromUtf8(brand::DOWNLOAD_URL);
    return UpdateInfo{version, url, printable(text_of(answer.value(QLatin1String("notes"))), true),
                      truthy(answer.value(QLatin1String("mandatory")))};
}

std::optional<QJsonObject> read_candidate(const QString& address, std::chrono::milliseconds timeout,
                                          std::stop_token stop) {
    QByteArray body;
    // Only TransferError means no answer from this address. Cancelled passes through and ends the
    // whole round in fetch_update, so the remaining addresses are not asked.
    try {
        http_get({address.toStdString(), {"Accept: application/json"}, {timeout, 1024 * 1024}, stop, {}},
                 [&body](const char* data, std::size_t size) { body.append(data, static_cast<qsizetype>(size)); });
    } catch (const TransferError&) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(body);
    if (utf8.hasError())
        return std::nullopt;
    // An empty body is not a parse failure here, but fetch_update passes over the empty object
    // just as it does a failed address.
    if (body.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

UpdateCheck fetch_update(const UpdateSource& source, std::chrono::milliseconds timeout, std::stop_token stop) {
    UpdateCheck check;
    for (const QString& address : candidate_addresses(source)) {
        const auto answer = read_candidate(address, timeout, stop);
        if (!answer || answer->isEmpty())
            continue;
        // Set before "ok" is looked at, so a refusal still counts as having reached the service.
        check.answered = true;
        // Only a JSON false refuses; a missing "ok" or one of another type lets the answer be
        // read.
        if (const QJsonValue ok = answer->value(QLatin1String("ok")); ok.isBool() && !ok.toBool())
            continue;
        if ((check.update = update_from(*answer)))
            return check;
    }
    return check;
}

// The version is part of the key, so skipping one version does not silence the next.
QString remind_key(const QString& version) { return QStringLiteral("update_skip_") + version; }

bool should_prompt(const UpdateInfo& info, const QSettings& settings) {
    return info.mandatory || !settings.value(remind_key(info.version), false).toBool();
}

void mark_skipped(const UpdateInfo& info, QSettings& settings) { settings.setValue(remind_key(info.version), true); }

}  // namespace velumo::services
