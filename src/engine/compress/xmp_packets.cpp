#include "xmp_packets.h"

#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

namespace velumo::engine {

namespace {

struct Property {
    const char* namespace_uri;
    const char* name;
};

constexpr Property kDropped[] = {
    {"http://ns.adobe.com/xap/1.0/", "Thumbnails"},        {"http://ns.adobe.com/xap/1.0/mm/", "History"},
    {"http://ns.adobe.com/xap/1.0/mm/", "Manifest"},       {"http://ns.adobe.com/xap/1.0/mm/", "Ingredients"},
    {"http://ns.adobe.com/xap/1.0/mm/", "Pantry"},         {"http://ns.adobe.com/photoshop/1.0/", "DocumentAncestors"},
    {"http://ns.adobe.com/xap/1.0/t/pg/", "SwatchGroups"}, {"http://ns.adobe.com/xap/1.0/t/pg/", "PlateNames"},
};

bool dropped(const QXmlStreamReader& reader) {
    for (const Property& p : kDropped)
        if (reader.namespaceUri() == QLatin1String(p.namespace_uri) && reader.name() == QLatin1String(p.name))
            return true;
    return false;
}

}  // namespace

std::optional<std::string> trimmed_xmp(std::string_view packet) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(QByteArrayView(packet.data(), qsizetype(packet.size())));
    if (utf8.hasError())
        return std::nullopt;
    // The reader finds each dropped element; the text is cut from its start tag's '<' to its end
    // tag's '>' (the reader's offsets are those of the characters it has read, which may run a
    // character ahead) and nothing else is written anew.
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || !dropped(reader))
            continue;
        const qsizetype start = text.lastIndexOf('<', qsizetype(reader.characterOffset()) - 1);
        reader.skipCurrentElement();
        spans.emplace_back(start, text.lastIndexOf('>', qsizetype(reader.characterOffset()) - 1) + 1);
    }
    if (reader.hasError() || spans.empty())
        return std::nullopt;
    QString kept;
    qint64 from = 0;
    for (const auto& [start, end] : spans) {
        kept += QStringView(text).mid(from, start - from);
        from = end;
    }
    kept += QStringView(text).mid(from);
    return kept.toStdString();
}

bool claims_pdfa(std::string_view packet) {
    return packet.find("http://www.aiim.org/pdfa/ns/id/") != std::string_view::npos;
}

}  // namespace velumo::engine
