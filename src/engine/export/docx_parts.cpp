/*
 * Builds the XML text of the package parts around a Word document's body, and the opening and
 * closing text of the document part itself. The functions keep no state: each returns a string
 * joined from fixed markup and the values it is given. A PackageParts value decides which optional
 * parts are declared, and the same value must go to the content types, the relationships and the
 * document end, because an id used in one part has to resolve in another. Lists are numbered by
 * their position in the vector, and pictures get their relationship ids by their position in
 * picture_files.
 */
#include "docx_parts.h"

#include <ctime>

#include "core/brand.h"
#include "engine/base/unicode_text.h"

namespace velumo::engine::docx {

namespace {

constexpr const char* XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* W_NAMESPACE = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* OFFICE_RELATIONSHIPS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The three values are pasted into attributes as they are, so they must already be fit for XML.
// The callers pass constants and, for pictures, the names listed in PackageParts.
std::string relationship(const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

// The type lands in the middle of the content type: "styles" gives
// "...wordprocessingml.styles+xml". The document property parts have content types outside this
// family, so content_types_xml writes those out in full. Part names start with a slash here,
// unlike the entry names in the zip.
std::string override_part(const std::string& name, const std::string& type) {
    return "<Override PartName=\"" + name +
           "\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." + type + "+xml\"/>";
}

// The character ranges of XML 1.0: tab, line feed and carriage return are the control characters
// let through below U+0020, and surrogates, U+FFFE and U+FFFF are out. Escaping cannot rescue the
// others, since a reference such as &#1; is just as ill-formed, and one of them would make the
// whole part unreadable.
bool allowed_in_xml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

std::string utc_now() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the local struct instead of the static one gmtime shares, so exports on
    // several threads do not disturb each other.
    gmtime_r(&now, &utc);
    // With a four-digit year the text takes 20 characters and its terminator, well within the
    // buffer.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

// Quotes are escaped as well as markup, so the result fits inside an attribute value, as
// numbering_xml needs, and not just between tags. Text made up wholly of forbidden characters
// comes back empty, which run_content in the writer checks for.
std::string xml_escaped(std::string_view text) {
    std::string out;
    // A first guess at the size: escapes make the result longer than the input, and the string
    // then grows by itself.
    out.reserve(text.size());
    for (char32_t c : code_points(text)) {
        if (!allowed_in_xml(c))
            continue;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            append_utf8(out, c);
        }
    }
    return out;
}

// Ends with the body element open, and document_end_xml closes it. The wp, a and pic prefixes are
// declared here because the picture markup the writer adds to the body uses them without declaring
// them. The pointer is const, so it can be linked from other files only because the header
// declares it extern first.
const char* const DOCUMENT_START =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>";

// A4 with 2.5 cm margins: the text is 6.3 inches wide, the widest picture the export makes.
std::string document_end_xml(const PackageParts& parts) {
    // Header and footer references come before the page size because the schema fixes the order of
    // children in the section properties.
    std::string xml = "<w:sectPr>";
    if (parts.header)
        xml += std::string("<w:headerReference w:type=\"default\" r:id=\"") + HEADER_RELATIONSHIP + "\"/>";
    if (parts.footer)
        xml += std::string("<w:footerReference w:type=\"default\" r:id=\"") + FOOTER_RELATIONSHIP + "\"/>";
    // Page measures are in twips, 1440 to the inch. The text width is 11906 - 2 * 1417 = 9072, the
    // figure the writer scales wide tables down to, so a change of page size or side margins has
    // to be made there too.
    return xml +
           "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
           "<w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1417\" w:left=\"1417\" w:header=\"708\""
           " w:footer=\"708\" w:gutter=\"0\"/><w:cols w:space=\"708\"/><w:docGrid w:linePitch=\"360\"/></w:sectPr>"
           "</w:body></w:document>";
}

std::string content_types_xml(const PackageParts& parts) {
    // Defaults go by file extension and cover the pictures, so their extensions must stay "jpeg"
    // and "png". The overrides name single parts whose type is more specific than plain XML.
    std::string xml =
        std::string(XML_DECLARATION) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>" +
        override_part("/word/document.xml", "document.main") + override_part("/word/styles.xml", "styles") +
        override_part("/word/settings.xml", "settings");
    // An override for a part that is not in the package can make Word report the file as damaged,
    // so these tests must match the ones that add the zip entries.
    if (parts.numbering)
        xml += override_part("/word/numbering.xml", "numbering");
    if (parts.header)
        xml += override_part("/word/header1.xml", "header");
    if (parts.footer)
        xml += override_part("/word/footer1.xml", "footer");
    return xml +
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "<Override PartName=\"/docProps/app.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
           "</Types>";
}

// These targets are resolved from the root of the package, and this is where a reader starts: rId1
// leads it to the main document part.
std::string package_relationships_xml() {
    return std::string(XML_DECLARATION) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           relationship("rId1", std::string(OFFICE_RELATIONSHIPS) + "/officeDocument", "word/document.xml") +
           relationship("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                        "docProps/core.xml") +
           relationship("rId3", std::string(OFFICE_RELATIONSHIPS) + "/extended-properties", "docProps/app.xml") +
           "</Relationships>";
}

// Targets here are relative to the word folder, so "media/image1.png" means word/media/image1.png.
// The first two ids are fixed, and FIRST_PICTURE_RELATIONSHIP must stay above them.
std::string document_relationships_xml(const PackageParts& parts) {
    std::string xml = std::string(XML_DECLARATION) +
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                      relationship("rId1", std::string(OFFICE_RELATIONSHIPS) + "/styles", "styles.xml") +
                      relationship("rId2", std::string(OFFICE_RELATIONSHIPS) + "/settings", "settings.xml");
    if (parts.numbering)
        xml += relationship(NUMBERING_RELATIONSHIP, std::string(OFFICE_RELATIONSHIPS) + "/numbering", "numbering.xml");
    if (parts.header)
        xml += relationship(HEADER_RELATIONSHIP, std::string(OFFICE_RELATIONSHIPS) + "/header", "header1.xml");
    if (parts.footer)
        xml += relationship(FOOTER_RELATIONSHIP, std::string(OFFICE_RELATIONSHIPS) + "/footer", "footer1.xml");
    // The writer has already put these ids into the body, computed as picture index plus the same
    // constant: the first picture is rId3, the second rId4. The file order must therefore be the
    // order in which the pictures were added.
    int id = FIRST_PICTURE_RELATIONSHIP;
    for (const std::string& file : parts.picture_files)
        xml +=
            relationship("rId" + std::to_string(id++), std::string(OFFICE_RELATIONSHIPS) + "/image", "media/" + file);
    return xml + "</Relationships>";
}

// A paragraph style based on Normal; rPr, when given, is its run look.
std::string paragraph_style(const std::string& id, const std::string& name, const std::string& pPr,
                            const std::string& rPr, int priority) {
    // The schema wants the children in this order, with pPr before rPr near the end. Both are
    // pasted as complete elements, or left out by passing an empty string.
    return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + name +
           "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:uiPriority w:val=\"" +
           std::to_string(priority) + "\"/><w:unhideWhenUsed/><w:qFormat/>" + pPr + rPr + "</w:style>";
}

// Gives the style id "Heading1" for level 1, which the writer's style_id must spell the same way.
// The lower-case name "heading 1" is the one Word knows its built-in heading by. Outline levels
// count from zero, hence level - 1. The font size is in half points, so 32 means 16 pt.
std::string heading_style(int level, int half_points) {
    const std::string n = std::to_string(level);
    return paragraph_style("Heading" + n, "heading " + n,
                           "<w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before=\"240\" w:after=\"120\"/>"
                           "<w:outlineLvl w:val=\"" +
                               std::to_string(level - 1) + "\"/></w:pPr>",
                           "<w:rPr><w:b/><w:bCs/><w:color w:val=\"2F5496\"/><w:sz w:val=\"" +
                               std::to_string(half_points) + "\"/><w:szCs w:val=\"" + std::to_string(half_points) +
                               "\"/></w:rPr>",
                           9);
}

// Normal is the body style every paragraph without a style of its own takes; Turkish is the
// proofing language.
std::string styles_xml() {
    // Sizes are half points and spacings twips: 22 is 11 pt text, and 160 leaves 8 pt after a
    // paragraph. With the "auto" rule, line spacing counts in 240ths of a line, so 259 is about
    // 1.08 lines. The four styles marked as default apply where the markup names no style. Tables
    // from the writer name none, so they take their side cell margins of 108 twips from
    // TableNormal.
    return std::string(XML_DECLARATION) + "<w:styles xmlns:w=\"" + W_NAMESPACE + "\">" +
           "<w:docDefaults><w:rPrDefault><w:rPr>"
           "<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:eastAsia=\"Calibri\" w:cs=\"Calibri\"/>"
           "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang w:val=\"tr-TR\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/>"
           "</w:rPr></w:rPrDefault>"
           "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr>"
           "</w:pPrDefault></w:docDefaults>"
           "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
           "</w:style>" +
           heading_style(1, 32) + heading_style(2, 28) + heading_style(3, 24) +
           paragraph_style(
               "Caption", "caption", "<w:pPr><w:spacing w:after=\"200\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>",
               "<w:rPr><w:i/><w:iCs/><w:color w:val=\"44546A\"/><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/></w:rPr>",
               35) +
           paragraph_style("ListParagraph", "List Paragraph",
                           "<w:pPr><w:spacing w:after=\"60\"/><w:ind w:left=\"720\"/><w:contextualSpacing/></w:pPr>",
                           "", 34) +
           "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
           "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/>"
           "</w:style>"
           "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
           "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>"
           "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
           "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
           "</w:style>"
           "<w:style w:type=\"numbering\" w:default=\"1\" w:styleId=\"NoList\"><w:name w:val=\"No List\"/>"
           "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>"
           "</w:styles>";
}

namespace {

const char* number_format(ListFormat format) {
    switch (format) {
    case ListFormat::bullet:
        return "bullet";
    case ListFormat::decimal:
        return "decimal";
    case ListFormat::lower_letter:
        return "lowerLetter";
    case ListFormat::upper_letter:
        return "upperLetter";
    }
    // Reached only by a value outside the enumerators, which then counts as decimal.
    return "decimal";
}

// Deeper levels of a bullet list take the usual hollow and square bullets.
std::string level_text(const NumberingList& list, int level) {
    if (list.format == ListFormat::bullet)
        return level == 0 ? list.marker : level == 1 ? "\u25E6" : "\u25AA";
    std::string text = list.marker;
    // In Word's level text "%1" stands for the number of the first level, "%2" for the second and
    // so on. The marker is written for the first level, so the digit moves with the level: "(%1)"
    // becomes "(%3)" at level 2. Left alone, a nested item would show its parent's number. A
    // marker without "%1" stays the same at all levels.
    const std::size_t at = text.find("%1");
    if (at != std::string::npos)
        text[at + 1] = static_cast<char>('1' + level);
    return text;
}

}  // namespace

std::string numbering_xml(const std::vector<NumberingList>& lists) {
    std::string xml = std::string(XML_DECLARATION) + "<w:numbering xmlns:w=\"" + W_NAMESPACE + "\">";
    // All abstract definitions are written before the first instance, as the schema requires,
    // which is why the lists are walked twice.
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const NumberingList& list = lists[i];
        xml += "<w:abstractNum w:abstractNumId=\"" + std::to_string(i) +
               "\"><w:multiLevelType w:val=\"hybridMultilevel\"/>";
        // Three levels are defined, and paragraph_xml clamps list levels to 0..2 to match.
        for (int level = 0; level < 3; ++level) {
            // The list's own start applies to the top level of a numbered list: a start of 5 gives
            // 5 there and 1 on the levels below. Zero and negative starts are raised to 1.
            const int start = level == 0 && list.format != ListFormat::bullet ? std::max(1, list.start) : 1;
            // The left indent grows by half an inch per level, 720, 1440 and 2160 twips, and the
            // hanging 360 puts the marker a quarter inch before the text. The marker comes from
            // outside this code, so it is escaped.
            xml += "<w:lvl w:ilvl=\"" + std::to_string(level) + "\"><w:start w:val=\"" + std::to_string(start) +
                   "\"/><w:numFmt w:val=\"" + number_format(list.format) + "\"/><w:lvlText w:val=\"" +
                   xml_escaped(level_text(list, level)) + "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" +
                   std::to_string(720 * (level + 1)) + "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
        }
        xml += "</w:abstractNum>";
    }
    // Definitions count from 0 and instances from 1, so lists[0] is numId 1, the number add_list
    // returned for it. A numId of 0 means "no list" to Word.
    for (std::size_t i = 0; i < lists.size(); ++i)
        xml += "<w:num w:numId=\"" + std::to_string(i + 1) + "\"><w:abstractNumId w:val=\"" + std::to_string(i) +
               "\"/></w:num>";
    return xml + "</w:numbering>";
}

// The paragraph is pasted in as finished XML. The root declares just the w and r prefixes, so
// markup that needs others, such as a picture, would not parse here.
std::string margin_xml(bool header, const std::string& paragraph) {
    const char* element = header ? "w:hdr" : "w:ftr";
    return std::string(XML_DECLARATION) + "<" + element + " xmlns:w=\"" + W_NAMESPACE + "\" xmlns:r=\"" +
           OFFICE_RELATIONSHIPS + "\">" + paragraph + "</" + element + ">";
}

std::string settings_xml() {
    // A default tab stop of 708 twips is about 1.25 cm. Compatibility mode 15 selects Word's
    // modern layout; without the setting, Word opens the file in compatibility mode.
    return std::string(XML_DECLARATION) + "<w:settings xmlns:w=\"" + W_NAMESPACE + "\">" +
           "<w:defaultTabStop w:val=\"708\"/><w:characterSpacingControl w:val=\"doNotCompress\"/>"
           "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\""
           " w:val=\"15\"/></w:compat></w:settings>";
}

std::string core_properties_xml() {
    // Read once so that the created and modified times are equal even if the clock ticks between
    // them.
    const std::string now = utc_now();
    return std::string(XML_DECLARATION) +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\""
           " xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
           now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
           "</dcterms:modified></cp:coreProperties>";
}

std::string app_properties_xml() {
    // The name goes in unescaped, so it must not hold markup characters.
    return std::string(XML_DECLARATION) +
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\""
           " xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><Application>" +
           brand::APP_NAME + "</Application></Properties>";
}

}  // namespace velumo::engine::docx
