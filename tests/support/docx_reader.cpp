#include "docx_reader.h"

#include "process.h"
#include "test_paths.h"

namespace velumo::test {

DocxContents read_docx(const std::string& file) {
    const ProcessResult r =
        run_process(VELUMO_PYTHON, {(source_dir() / "tests" / "support" / "docx_dump.py").string(), file});
    DocxContents contents;
    if (r.exit_code != 0 || r.crashed) {
        contents.error = r.err;
        return contents;
    }
    contents.opened = true;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    for (const auto& p : root["paragraphs"].toArray()) {
        const QJsonObject o = p.toObject();
        DocxParagraph paragraph{o["style"].toString().toStdString(), o["text"].toString().toStdString(), {}, false, 0};
        for (const auto& run : o["runs"].toArray()) {
            const QJsonObject r = run.toObject();
            paragraph.runs.push_back({r["text"].toString().toStdString(), r["bold"].toBool(), r["size"].toDouble()});
        }
        for (const auto& item : o["items"].toArray()) {
            const QJsonObject i = item.toObject();
            paragraph.page_break = paragraph.page_break || i["page_break"].toBool();
            if (i.contains("picture"))
                paragraph.picture_width = i["picture"].toArray()[0].toInteger();
        }
        contents.paragraphs.push_back(std::move(paragraph));
    }
    for (const auto& type : root["images"].toArray())
        contents.picture_types.push_back(type.toString().toStdString());
    return contents;
}

std::vector<std::string> texts_of_style(const DocxContents& docx, const std::string& style) {
    std::vector<std::string> texts;
    for (const auto& p : docx.paragraphs)
        if (p.style == style)
            texts.push_back(p.text);
    return texts;
}

}  // namespace velumo::test
