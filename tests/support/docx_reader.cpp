/*
 * Turns a Word file into plain structs that tests can compare. A Python script, run as a child
 * process, does the reading and prints JSON on its standard output; the code here copies that JSON
 * field by field, keeping the order of its arrays. When the script fails, its error output is
 * handed back in place of the contents.
 */
#include "docx_reader.h"

#include "process.h"
#include "test_paths.h"

namespace velumo::test {

namespace {

// A value that is missing, null or not a string gives an empty string.
std::string text_of(const QJsonValue& value) { return value.toString().toStdString(); }

}  // namespace

DocxContents read_docx(const std::string& file) {
    const ProcessResult r =
        run_process(VELUMO_PYTHON, {(source_dir() / "tests" / "support" / "docx_dump.py").string(), file});
    DocxContents contents;
    if (r.exit_code != 0 || r.crashed) {
        contents.error = r.err;
        return contents;
    }
    // Says only that the script ended normally with exit code 0. Keys absent from its JSON read as
    // empty arrays, false or 0.
    contents.opened = true;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    for (const auto& p : root["paragraphs"].toArray()) {
        const QJsonObject o = p.toObject();
        DocxParagraph paragraph;
        paragraph.style = text_of(o["style"]);
        paragraph.text = text_of(o["text"]);
        paragraph.alignment = text_of(o["alignment"]);
        // [3, 1] becomes list id 3, level 1; anything but an array leaves the optional empty.
        if (o["list"].isArray())
            paragraph.list = std::pair{o["list"].toArray()[0].toInt(), o["list"].toArray()[1].toInt()};
        for (const auto& run : o["runs"].toArray()) {
            // Inside this loop r is the run's object and hides the process result of the same
            // name.
            const QJsonObject r = run.toObject();
            paragraph.runs.push_back({text_of(r["text"]), r["bold"].toBool(), r["italic"].toBool(),
                                      r["size"].toDouble(), text_of(r["color"]), text_of(r["rise"])});
        }
        // One item with a page break is enough to mark the paragraph; with several pictures, the
        // width of the last one stays.
        for (const auto& item : o["items"].toArray()) {
            const QJsonObject i = item.toObject();
            paragraph.page_break = paragraph.page_break || i["page_break"].toBool();
            if (i.contains("picture"))
                paragraph.picture_width = i["picture"].toArray()[0].toInteger();
        }
        contents.paragraphs.push_back(std::move(paragraph));
    }
    for (const auto& table : root["tables"].toArray()) {
        std::vector<std::vector<std::string>> rows;
        for (const auto& row : table.toArray()) {
            std::vector<std::string> cells;
            // A cell without a string still adds an empty text, so later cells keep their column.
            for (const auto& cell : row.toArray())
                cells.push_back(text_of(cell));
            rows.push_back(std::move(cells));
        }
        contents.tables.push_back(std::move(rows));
    }
    for (const auto& element : root["order"].toArray())
        contents.order.push_back(text_of(element));
    for (const auto& type : root["images"].toArray())
        contents.picture_types.push_back(text_of(type));
    contents.header = text_of(root["header"]);
    contents.footer = text_of(root["footer"]);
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
