#include "docx_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "docx_parts.h"
#include "engine/base/unicode_text.h"
#include "engine/base/zip_archive.h"

namespace velumo::engine::docx {

namespace {

constexpr double EMU_PER_INCH = 914400;

bool allowed_in_xml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void append_escaped(std::string& out, char32_t c) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    default: append_utf8(out, c);
    }
}

// The run's content: text elements, with tabs and line ends as Word's own elements.
std::string run_content(std::string_view text) {
    std::string xml;
    bool in_text = false;
    auto close_text = [&] {
        if (in_text)
            xml += "</w:t>";
        in_text = false;
    };
    for (char32_t c : code_points(text)) {
        if (!allowed_in_xml(c))
            continue;
        if (c == '\t' || c == '\n' || c == '\r') {
            close_text();
            xml += c == '\t' ? "<w:tab/>" : "<w:br/>";
            continue;
        }
        if (!in_text)
            xml += "<w:t xml:space=\"preserve\">";
        in_text = true;
        append_escaped(xml, c);
    }
    close_text();
    return xml;
}

std::string extension_of(PictureFormat format) { return format == PictureFormat::jpeg ? "jpeg" : "png"; }

std::string media_name(const std::vector<Picture>& pictures, std::size_t index) {
    return "image" + std::to_string(index + 1) + "." + extension_of(pictures[index].format);
}

}  // namespace

void Writer::add_heading_2(std::string_view text) {
    body_ += "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:r>" + run_content(text) + "</w:r></w:p>";
}

void Writer::add_paragraph(std::string_view text, bool bold, std::optional<double> size_pt) {
    std::string properties;
    if (bold)
        properties += "<w:b/>";
    if (size_pt) {
        const long half_points = std::max(2L, std::lround(*size_pt * 2));
        properties += "<w:sz w:val=\"" + std::to_string(half_points) + "\"/>";
    }
    body_ += "<w:p><w:r>";
    if (!properties.empty())
        body_ += "<w:rPr>" + properties + "</w:rPr>";
    body_ += run_content(text) + "</w:r></w:p>";
}

void Writer::add_picture(Picture picture, double width_inches) {
    if (picture.pixel_width <= 0 || picture.pixel_height <= 0 || picture.data.empty() || !(width_inches > 0))
        throw std::invalid_argument("add_picture: a picture needs pixels and a positive width");
    const long cx = std::lround(width_inches * EMU_PER_INCH);
    const long cy = std::max(1L, std::lround(static_cast<double>(cx) * picture.pixel_height / picture.pixel_width));
    const std::string extent = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
    const std::string id = std::to_string(pictures_.size() + 1);
    const std::string relationship = "rId" + std::to_string(pictures_.size() + FIRST_PICTURE_RELATIONSHIP);
    pictures_.push_back(std::move(picture));
    body_ += "<w:p><w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent " + extent +
             "/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"" + id + "\" name=\"Resim " + id +
             "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
             "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
             "<pic:nvPicPr><pic:cNvPr id=\"" + id + "\" name=\"" + media_name(pictures_, pictures_.size() - 1) +
             "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + relationship +
             "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
             "<a:ext " + extent + "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
             "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

void Writer::add_page_break() { body_ += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"; }

mu::Bytes Writer::package() const {
    std::vector<std::string> media;
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        media.push_back(media_name(pictures_, i));
    // The parts must outlive zip_archive, which only points at them.
    const std::string content_types = content_types_xml();
    const std::string package_relationships = package_relationships_xml();
    const std::string core = core_properties_xml();
    const std::string app = app_properties_xml();
    const std::string document = DOCUMENT_START + body_ + DOCUMENT_END;
    const std::string document_relationships = document_relationships_xml(media);
    const std::string styles = styles_xml();
    const std::string settings = settings_xml();
    std::vector<ZipEntry> entries = {
        {"[Content_Types].xml", content_types},
        {"_rels/.rels", package_relationships},
        {"docProps/core.xml", core},
        {"docProps/app.xml", app},
        {"word/document.xml", document},
        {"word/_rels/document.xml.rels", document_relationships},
        {"word/styles.xml", styles},
        {"word/settings.xml", settings},
    };
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        const mu::Bytes& data = pictures_[i].data;
        entries.push_back({"word/media/" + media[i],
                           std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), false});
    }
    return zip_archive(entries);
}

}  // namespace velumo::engine::docx
