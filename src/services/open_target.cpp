/*
 * Reduces a value from outside to one path or address. Text without the velumo: scheme is only
 * trimmed; otherwise fragment and query are cut off first, the query keys are tried, and the
 * address's own path is the last resort. Decoding comes after splitting, so encoded separators
 * stay part of a value.
 */
#include "open_target.h"

#include <QByteArray>
#include <QStringList>

namespace velumo::services {

QString percent_decoded(const QString& text, bool plus_is_space) {
    // "+" is replaced before decoding, so an encoded plus survives: "a+b%2Bc" becomes "a b+c".
    QByteArray bytes = text.toUtf8();
    if (plus_is_space)
        bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

bool is_fetched_target(const QString& target) {
    return target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://")) ||
           target.startsWith(QLatin1String("file://"));
}

namespace {

// The first non-empty value of `key` in a query ("a=1&b=2").
QString query_value(const QString& query, const QString& key) {
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (percent_decoded(pair.left(equals), true) != key)
            continue;
        const QString value = percent_decoded(pair.mid(equals + 1), true);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

}  // namespace

QString parse_open_target(const QString& value) {
    const QString text = value.trimmed();
    static const QLatin1String scheme("velumo:");
    if (text.isEmpty() || !text.startsWith(scheme))
        return text;
    QString rest = text.mid(scheme.size());
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0)
        rest.truncate(hash);
    QString query;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    // The whole query is searched for `url` before `path`, whatever their order.
    for (const char* key : {"url", "path"}) {
        if (QString found = query_value(query, QLatin1String(key)); !found.isEmpty())
            return found;
    }
    if (rest.startsWith(QLatin1String("//"))) {  // the host part ("open" in velumo://open/...) goes
        const qsizetype slash = rest.indexOf(QLatin1Char('/'), 2);
        rest = slash < 0 ? QString() : rest.mid(slash);
    }
    QString path = percent_decoded(rest);
    if (path.startsWith(QLatin1String("/open/")))
        path.remove(0, 5);
    if (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    return path;
}

}  // namespace velumo::services
