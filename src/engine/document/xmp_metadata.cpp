/*
 * Brings a PDF's XMP packet in step with its information dictionary. update_xmp loads the metadata
 * stream, updated_xmp replaces the packet's root element, and the stream is written back only when
 * the text differs. In between, wanted turns the dictionary into one value per property, and
 * Rewriter copies the XML token by token, replacing those properties where they stand and adding
 * the ones it did not meet. A packet that cannot be read as XML is left as it was.
 */
#include "xmp_metadata.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cctype>
#include <set>
#include <vector>

#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

// Properties are recognised by namespace and local name, so a packet may use whatever prefixes it
// likes. These strings must stay above PROPERTIES, which copies them during static initialisation,
// and that runs from top to bottom.
const QString RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const QString DC = "http://purl.org/dc/elements/1.1/";
const QString PDF = "http://ns.adobe.com/pdf/1.3/";
const QString XMP = "http://ns.adobe.com/xap/1.0/";

// How a property's value is written: plain text, a language alternative, an ordered list.
enum class Shape { text, alternative, sequence };

struct Property {
    QString ns;
    QString name;
    QString prefix;  // used when the packet has no declaration of its own
    Shape shape;
    // Null when the value comes from the clock and not from the information dictionary.
    const char* info_key;
};

// The addresses of these elements serve as keys in the maps and sets below. Their order is also
// the order in which lacking properties are added.
const Property PROPERTIES[] = {
    {DC, "title", "dc", Shape::alternative, "Title"},         {DC, "creator", "dc", Shape::sequence, "Author"},
    {DC, "description", "dc", Shape::alternative, "Subject"}, {PDF, "Keywords", "pdf", Shape::text, "Keywords"},
    {PDF, "Producer", "pdf", Shape::text, "Producer"},        {XMP, "CreatorTool", "xmp", Shape::text, "Creator"},
    {XMP, "ModifyDate", "xmp", Shape::text, "ModDate"},       {XMP, "MetadataDate", "xmp", Shape::text, nullptr},
};

// "D:YYYYMMDDHHmmSS+HH'mm'", any tail left out, as "YYYY-MM-DDTHH:mm:SS+HH:mm".
QString xmp_date(const std::string& pdf) {
    std::string d = pdf.rfind("D:", 0) == 0 ? pdf.substr(2) : pdf;
    std::size_t digits = 0;
    // Stops at 14 digits, the seconds; what follows is taken as the time zone.
    while (digits < d.size() && digits < 14 && std::isdigit(static_cast<unsigned char>(d[digits])))
        ++digits;
    // A date needs at least its year and whole two-digit parts after it: 2024013 has seven digits
    // and gives an empty string.
    if (digits < 4 || digits % 2 != 0)
        return {};
    static const char* const separators[] = {"", "-", "-", "T", ":", ":"};
    QString date = QString::fromStdString(d.substr(0, 4));
    // Each pair of digits gets the separator for its place: D:20240131093000+03'00' becomes
    // 2024-01-31T09:30:00, and the zone below adds +03:00.
    for (std::size_t i = 4, part = 1; i < digits; i += 2, ++part)
        date += separators[part] + QString::fromStdString(d.substr(i, 2));
    if (digits == 10)
        date += ":00";  // XMP gives minutes with an hour
    const std::string zone = d.substr(digits);
    // A zone is used only when there is an hour. One with no minutes gets 00, so +03 becomes
    // +03:00; a zone of another form is dropped and the date is kept.
    if (digits >= 10 && !zone.empty()) {
        if (zone[0] == 'Z') {
            date += 'Z';
        } else if ((zone[0] == '+' || zone[0] == '-') && zone.size() >= 3) {
            std::string minutes = zone.size() >= 6 ? zone.substr(4, 2) : "00";
            date += QString::fromStdString(zone.substr(0, 3) + ":" + minutes);
        }
    }
    return date;
}

// The values to write, by property; an empty value removes the property.
std::map<const Property*, QString> wanted(const InfoValues& info, const std::string& now) {
    std::map<const Property*, QString> values;
    for (const Property& p : PROPERTIES) {
        // Set on every rewrite, whatever the dictionary holds.
        if (!p.info_key) {
            values[&p] = QString::fromStdString(now);
            continue;
        }
        auto it = info.find(p.info_key);
        // No value at all means that the packet's property is copied untouched, unlike an empty
        // value, which removes it.
        if (it == info.end())
            continue;
        const bool date = std::string(p.info_key) == "ModDate";
        if (date && !it->second.empty() && xmp_date(it->second).isEmpty())
            continue;  // a date XMP cannot say stays as the packet has it
        values[&p] = date ? xmp_date(it->second) : QString::fromStdString(it->second);
    }
    return values;
}

// A single-use copier from reader_ to writer_. values_ says what to change, open_ holds the kinds
// of the elements now open, and done_ and missing_ keep each property from being written twice.
class Rewriter {
public:
    Rewriter(const QByteArray& packet, std::map<const Property*, QString> values)
        : reader_(packet), writer_(&out_), values_(std::move(values)) {}

    // The rewritten root element, or nothing when the packet does not read as XML. What lies
    // around the root (the packet's wrapper and padding) is not written.
    std::optional<QByteArray> run() {
        while (!reader_.atEnd()) {
            const QXmlStreamReader::TokenType token = reader_.readNext();
            // Before the root opens and after it closes the stack is empty, so everything outside
            // the root is passed over here.
            if (open_.empty() && token != QXmlStreamReader::StartElement)
                continue;
            switch (token) {
            case QXmlStreamReader::StartElement:
                start_element();
                break;
            case QXmlStreamReader::EndElement:
                end_element();
                break;
            case QXmlStreamReader::Characters:
                // Written back as CDATA, since plain characters would come out escaped instead.
                if (reader_.isCDATA())
                    writer_.writeCDATA(reader_.text().toString());
                else
                    writer_.writeCharacters(reader_.text().toString());
                break;
            case QXmlStreamReader::Comment:
                writer_.writeComment(reader_.text().toString());
                break;
            case QXmlStreamReader::ProcessingInstruction:
                writer_.writeProcessingInstruction(reader_.processingInstructionTarget().toString(),
                                                   reader_.processingInstructionData().toString());
                break;
            case QXmlStreamReader::DTD:
                writer_.writeDTD(reader_.text().toString());
                break;
            case QXmlStreamReader::EntityReference:
                writer_.writeEntityReference(reader_.name().toString());
                break;
            default:
                break;
            }
        }
        // An error also ends the loop, with out_ half written; that part is thrown away.
        if (reader_.hasError())
            return std::nullopt;
        return out_;
    }

private:
    // The property at (ns, name) when it is one this rewrite changes.
    const Property* changed(QStringView ns, QStringView name) const {
        // A property without an entry in values_ does not match, so its element or attribute is
        // copied like foreign content.
        for (const Property& p : PROPERTIES)
            if (p.ns == ns && p.name == name && values_.count(&p))
                return &p;
        return nullptr;
    }

    QString value_of(const Property* p) const { return values_.at(p); }

    void write_namespaces() {
        // The reader keeps namespace declarations apart from the attributes. Without this copy the
        // prefixes in the output would be undeclared.
        for (const QXmlStreamNamespaceDeclaration& n : reader_.namespaceDeclarations())
            writer_.writeAttribute(n.prefix().isEmpty() ? QString("xmlns") : "xmlns:" + n.prefix().toString(),
                                   n.namespaceUri().toString());
    }

    // Looks only at the innermost open element, so a property name nested deeper, inside another
    // property's value, is not replaced.
    bool inside_description() const { return !open_.empty() && open_.back() == Open::description; }

    void start_element() {
        // Only a description directly under the RDF element counts; one used as a structured value
        // further down is copied as it is. This is worked out before the element itself goes onto
        // open_.
        const bool description = !open_.empty() && open_.back() == Open::rdf && reader_.namespaceUri() == RDF &&
                                 reader_.name() == QLatin1String("Description");
        if (inside_description()) {
            if (const Property* p = changed(reader_.namespaceUri(), reader_.name())) {
                // The property is written anew in its place, under the prefix the packet gave it; a
                // second one of it goes.
                const QString qualified = reader_.qualifiedName().toString();
                // This consumes the end tag too, so end_element does not see it and nothing may be
                // pushed for it. The qualified name is copied beforehand because the reader moves
                // on.
                reader_.skipCurrentElement();
                if (done_.insert(p).second)
                    write_property(*p, qualified);
                return;
            }
        }
        const bool rdf = reader_.namespaceUri() == RDF && reader_.name() == QLatin1String("RDF");
        // Kept for the list elements and for the added description, so that they use the prefix
        // the packet declares.
        if (rdf)
            rdf_prefix_ = reader_.prefix().toString();
        // The added description repeats this value so that it speaks of the same resource; with
        // several descriptions the last one's value is used.
        if (description)
            about_ = reader_.attributes().value(RDF, "about").toString();
        writer_.writeStartElement(reader_.qualifiedName().toString());
        write_namespaces();
        for (const QXmlStreamAttribute& a : reader_.attributes()) {
            const Property* p = description ? changed(a.namespaceUri(), a.name()) : nullptr;
            // A simple property may also stand as an attribute of the description. Foreign
            // attributes are copied, a repeated or emptied property is dropped, and text is
            // replaced in place. A property needing a list is marked done here but waits in
            // missing_, so a later element of it is skipped and the value is written once.
            if (!p)
                writer_.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            else if (!done_.insert(p).second || value_of(p).isEmpty())
                continue;
            else if (p->shape == Shape::text)
                writer_.writeAttribute(a.qualifiedName().toString(), value_of(p));
            else
                missing_.push_back(p);  // a list needs an element of its own
        }
        // Exactly one entry for each start tag written here, to match the pop in end_element.
        open_.push_back(rdf ? Open::rdf : description ? Open::description : Open::other);
    }

    void end_element() {
        // Has to run before the end tag is written, so that the added description lies inside the
        // RDF element.
        if (!open_.empty() && open_.back() == Open::rdf)
            write_missing();
        if (!open_.empty())
            open_.pop_back();
        writer_.writeEndElement();
    }

    QString rdf(const char* name) const { return (rdf_prefix_.isEmpty() ? QString("rdf") : rdf_prefix_) + ':' + name; }

    void write_property(const Property& p, const QString& qualified) {
        const QString value = value_of(&p);
        if (value.isEmpty())
            return;
        writer_.writeStartElement(qualified);
        if (p.shape == Shape::text) {
            writer_.writeCharacters(value);
        } else {
            // The whole value becomes one list item: an author entry naming two people stays a
            // single li in a Seq. The Alt form marks its item as the default language.
            writer_.writeStartElement(rdf(p.shape == Shape::alternative ? "Alt" : "Seq"));
            writer_.writeStartElement(rdf("li"));
            if (p.shape == Shape::alternative)
                writer_.writeAttribute("xml:lang", "x-default");
            writer_.writeCharacters(value);
            writer_.writeEndElement();
            writer_.writeEndElement();
        }
        writer_.writeEndElement();
    }

    // The properties the packet lacked, in a description of their own at the end.
    void write_missing() {
        // By now missing_ may already hold list properties taken from attributes; those are in
        // done_, so they are not added again.
        for (const Property& p : PROPERTIES)
            if (!done_.count(&p) && values_.count(&p) && !value_of(&p).isEmpty())
                missing_.push_back(&p);
        if (missing_.empty())
            return;
        writer_.writeStartElement(rdf("Description"));
        writer_.writeAttribute(rdf("about"), about_);
        // One declaration for each prefix: a title and a creator share a single xmlns:dc.
        // Declarations on the packet's other descriptions do not reach this one.
        std::set<QString> declared;
        for (const Property* p : missing_)
            if (declared.insert(p->prefix).second)
                writer_.writeAttribute("xmlns:" + p->prefix, p->ns);
        for (const Property* p : missing_)
            write_property(*p, p->prefix + ':' + p->name);
        writer_.writeEndElement();
        // Marked as done so that a second RDF element in the same packet does not get them again.
        for (const Property* p : missing_)
            done_.insert(p);
        missing_.clear();
    }

    enum class Open { rdf, description, other };

    QXmlStreamReader reader_;
    // Must be declared before writer_, which is constructed with its address.
    QByteArray out_;
    QXmlStreamWriter writer_;
    std::map<const Property*, QString> values_;
    std::vector<Open> open_;
    std::set<const Property*> done_;
    std::vector<const Property*> missing_;
    QString rdf_prefix_;
    QString about_;
};

pdf_obj* metadata_stream(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* stream = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Metadata");
        return pdf_is_stream(ctx, stream) ? stream : nullptr;
    });
}

QString now_as_xmp() {
    const QDateTime now = QDateTime::currentDateTime();
    // The conversion to a fixed offset makes the ISO text carry it, as in
    // 2024-01-31T09:30:00+03:00; plain local time would be printed without one.
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

}  // namespace

std::string updated_xmp(const std::string& packet, const InfoValues& info, const std::string& now) {
    Rewriter rewriter(QByteArray::fromStdString(packet), wanted(info, now));
    const std::optional<QByteArray> root = rewriter.run();
    // Before the root and after it there are only processing instructions, comments and white
    // space (the padding that lets others edit the packet in place): they are kept byte for byte.
    std::size_t start = 0;
    // Steps over each opening bracket followed by ? or ! and stops at the first other one, the
    // root's start. With only a five-character instruction in front, start ends at 5.
    while ((start = packet.find('<', start)) != std::string::npos && start + 1 < packet.size() &&
           (packet[start + 1] == '?' || packet[start + 1] == '!'))
        ++start;
    // The last end tag closes the root, and the text after its bracket is kept. A root written as
    // a single empty tag has none, and the packet is returned unchanged.
    const std::size_t last_end_tag = packet.rfind("</");
    const std::size_t end = last_end_tag == std::string::npos ? std::string::npos : packet.find('>', last_end_tag);
    if (!root || start == std::string::npos || end == std::string::npos || end < start)
        return packet;
    return packet.substr(0, start) + root->toStdString() + packet.substr(end + 1);
}

void update_xmp(mu::Document& doc, const InfoValues& info) {
    pdf_document* d = doc.pdf();
    pdf_obj* stream = metadata_stream(d);
    // A document without a packet does not get one.
    if (!stream)
        return;
    auto buffer =
        mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_stream(ctx, stream); }));
    struct Storage {
        const char* data;
        std::size_t size;
    };
    // The pointer belongs to buffer, so the bytes are copied into packet while the buffer is
    // alive.
    const Storage storage = mu::call([&](fz_context* ctx) noexcept {
        unsigned char* data = nullptr;
        const std::size_t size = fz_buffer_storage(ctx, buffer.get(), &data);
        return Storage{reinterpret_cast<const char*>(data), size};
    });
    // An empty buffer may have no storage, and a string must not be built from a null pointer.
    const std::string packet(storage.data ? storage.data : "", storage.data ? storage.size : 0);
    const std::string rewritten = updated_xmp(packet, info, now_as_xmp().toStdString());
    // updated_xmp hands back the same text when it cannot rewrite the packet, and the stream is
    // then not touched.
    if (rewritten == packet)
        return;
    auto fresh = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(rewritten.data()),
                                              rewritten.size());
    }));
    // Written plain: XMP is meant to be found by programs that do not read PDF.
    mu::call([&](fz_context* ctx) noexcept { pdf_update_stream(ctx, d, stream, fresh.get(), 0); });
}

}  // namespace velumo::engine
