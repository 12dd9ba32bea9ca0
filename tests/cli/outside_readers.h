#pragma once
// What other readers make of files velumo-cli wrote: qpdf's check and form listing, poppler's
// text, rendering and form fields. Each runs the reader as a separate process.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace velumo::test {

inline ProcessResult cli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    return run_process(VELUMO_CLI, args, "", env);
}

// The running test's files, in its scratch folder (emptied when the Scratch is made).
class Scratch {
public:
    Scratch() : dir_(scratch_dir()) {}
    std::string operator()(const std::string& name) const { return (dir_ / name).string(); }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

inline std::string fixture(const std::string& name) { return (shared_dir() / "fixtures-tr" / name).string(); }

inline std::string number_list(std::initializer_list<double> values) {
    std::string text;
    for (double v : values) {
        std::ostringstream one;
        one << v;
        if (!text.empty())
            text += ',';
        text += one.str();
    }
    return text;
}

// The object number a creating command printed.
inline std::string printed_xref(const ProcessResult& r) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string out = r.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(out.find_first_not_of("0123456789"), std::string::npos) << out;
    return out;
}

inline void expect_qpdf_clean(const std::string& file, const std::string& password = {}) {
    std::vector<std::string> args = {"--check"};
    if (!password.empty())
        args.push_back("--password=" + password);
    args.push_back(file);
    const ProcessResult r = run_process("qpdf", args);
    EXPECT_EQ(r.exit_code, 0) << file << ": " << r.out << r.err;
}

// The words of a text, separated by single spaces.
inline std::string single_spaced(const std::string& text) {
    std::istringstream words(text);
    std::string spaced;
    for (std::string word; words >> word;)
        spaced += (spaced.empty() ? "" : " ") + word;
    return spaced;
}

// poppler's text of a page area (page points), white space runs made single spaces.
inline std::string poppler_text(const std::string& file, int page, const Rect& area = {0, 0, 10000, 10000}) {
    const ProcessResult r = run_process(
        "pdftotext", {"-f", std::to_string(page), "-l", std::to_string(page), "-x", std::to_string(int(area.x0)), "-y",
                      std::to_string(int(area.y0)), "-W", std::to_string(int(area.width())), "-H",
                      std::to_string(int(area.height())), file, "-"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return single_spaced(r.out);
}

// poppler's text of a page in content-stream order, white space runs made single spaces. (Its
// default mode runs a line of one-letter words such as "5 / 3" together.)
inline std::string poppler_raw_text(const std::string& file, int page) {
    const ProcessResult r =
        run_process("pdftotext", {"-raw", "-f", std::to_string(page), "-l", std::to_string(page), file, "-"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return single_spaced(r.out);
}

// A page area (page points) as poppler renders it at 72 dpi in grey, one byte a pixel.
inline std::vector<unsigned char> poppler_grey(const std::string& file, int page, const Rect& area) {
    const ProcessResult r =
        run_process("pdftoppm", {"-gray", "-r", "72", "-f", std::to_string(page), "-l", std::to_string(page), "-x",
                                 std::to_string(int(area.x0)), "-y", std::to_string(int(area.y0)), "-W",
                                 std::to_string(int(area.width())), "-H", std::to_string(int(area.height())), file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Binary PGM: "P5", width, height, maximum, one white space, then one byte a pixel.
    std::istringstream in(r.out);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    EXPECT_EQ(magic, "P5");
    std::vector<unsigned char> pixels(static_cast<std::size_t>(std::max(0, w * h)));
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return pixels;
}

// How many pixels of a page area (page points, rendered at 72 dpi) poppler draws darker than
// light grey.
inline int poppler_dark_pixels(const std::string& file, int page, const Rect& area) {
    int dark = 0;
    for (unsigned char pixel : poppler_grey(file, page, area))
        dark += pixel < 160 ? 1 : 0;
    return dark;
}

struct ListedField {
    std::string type;   // qpdf: /Tx, /Btn; poppler: text, button
    std::string value;  // qpdf: "u:text" or "/Name"; poppler: the text, or on/off
    int object = 0;     // qpdf only
};

// The fields qpdf lists in the form, by full name.
inline std::map<std::string, ListedField> qpdf_fields(const std::string& file) {
    const ProcessResult r = run_process("qpdf", {"--json", "--json-key=acroform", file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, ListedField> fields;
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(r.out))["acroform"]["fields"].toArray();
    for (const auto& item : list) {
        const QJsonObject f = item.toObject();
        fields[f["fullname"].toString().toStdString()] = {f["fieldtype"].toString().toStdString(),
                                                          f["value"].toVariant().toString().toStdString(),
                                                          f["object"].toString().split(' ')[0].toInt()};
    }
    return fields;
}

// The fields poppler lists on the pages, by full name.
inline std::map<std::string, ListedField> poppler_fields(const std::string& file) {
    const ProcessResult r = run_process(POPPLER_FIELDS, {file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, ListedField> fields;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> parts;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            parts.push_back(cell);
        parts.resize(4);
        fields[parts[1]] = {parts[2], parts[3], 0};
    }
    return fields;
}

}  // namespace velumo::test
