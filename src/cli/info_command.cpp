// velumo-cli info FILE [--json]: page count, page sizes and rotation, encryption, document
// information and outline.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iostream>
#include <string>

#include "command.h"
#include "core/error_text.h"
#include "engine/document/document_info.h"
#include "engine/document/outline.h"
#include "input.h"
#include "output.h"

namespace velumo::cli {

namespace {

// What one run gathers before anything is printed, so as_json and print_text work from the same
// values. The order of the fields matters: run fills them by position.
struct Info {
    std::vector<engine::PageGeometry> pages;
    // "None" stands for an unprotected file; both printers compare with exactly this word.
    std::string encryption;
    std::vector<std::pair<std::string, std::string>> metadata;
    std::vector<engine::OutlineEntry> outline;
    std::string outline_error;  // why the outline could not be read; the rest is told all the same
};

// Page sizes go out unrounded here, while print_text passes them through format_number.
QJsonObject as_json(const Info& info) {
    QJsonArray pages;
    for (const auto& p : info.pages)
        pages.append(QJsonObject{{"width", p.width}, {"height", p.height}, {"rotation", p.rotation}});
    // A key that occurs twice keeps its last value, since insert replaces; the text form would
    // print both.
    QJsonObject metadata;
    for (const auto& [key, value] : info.metadata)
        metadata.insert(QString::fromStdString(key), QString::fromStdString(value));
    QJsonArray outline;
    // An entry with a negative page has no target page and gets null, so a reader can tell it from
    // a real number.
    for (const auto& e : info.outline)
        outline.append(QJsonObject{{"level", e.level},
                                   {"title", QString::fromStdString(e.title)},
                                   {"page", e.page >= 0 ? QJsonValue(e.page) : QJsonValue()}});
    QJsonObject json{{"page_count", static_cast<int>(info.pages.size())},
                     {"pages", pages},
                     {"encrypted", info.encryption != "None"},
                     {"encryption", QString::fromStdString(info.encryption)},
                     {"metadata", metadata},
                     {"outline", outline}};
    // The key is there only after a failed read, which tells an empty outline array from an
    // unreadable one.
    if (!info.outline_error.empty())
        json.insert("outline_error", QString::fromStdString(info.outline_error));
    return json;
}

void print_text(const Info& info) {
    std::cout << "Sayfa sayısı: " << info.pages.size() << "\n";
    std::cout << "Şifreleme: " << (info.encryption == "None" ? "yok" : info.encryption) << "\n";
    for (std::size_t i = 0; i < info.pages.size(); ++i) {
        const auto& p = info.pages[i];
        std::cout << "Sayfa " << i + 1 << ": " << format_number(p.width) << " × " << format_number(p.height)
                  << " pt, döndürme " << p.rotation << "°\n";
    }
    std::cout << "Belge bilgisi:\n";
    for (const auto& [key, value] : info.metadata)
        if (!value.empty())
            std::cout << "  " << key << ": " << value << "\n";
    // Stops here after a failed read, because the empty outline would otherwise be reported as
    // "yok", as if the document had no bookmarks.
    if (!info.outline_error.empty()) {
        std::cout << info.outline_error << "\n";
        return;
    }
    std::cout << "Yer imleri:" << (info.outline.empty() ? " yok" : "") << "\n";
    for (const auto& e : info.outline) {
        // Two spaces for each level: level 0 starts at the margin, level 2 after four spaces.
        std::cout << std::string(2 * static_cast<std::size_t>(e.level), ' ') << e.title;
        if (e.page >= 0)
            std::cout << "   ·   " << e.page;
        std::cout << "\n";
    }
}

int run(const Args& args) {
    Session session;
    open_input(args, session);
    const mu::Document& doc = session.doc();
    // The last two braces leave the outline and its error empty. These three reads stand outside
    // the try, so a failure in one of them ends the command through main with status 1.
    Info info{engine::page_geometry(doc), engine::encryption_method(doc), engine::metadata_dict(doc), {}, {}};
    try {
        info.outline = engine::read_outline(doc);
    } catch (const std::exception& e) {
        info.outline_error = user_message(e);
    }
    if (args.has("json"))
        print_json(as_json(info));
    else
        print_text(info);
    return 0;
}

}  // namespace

Command info_command() { return {"info", "info FILE [--json]", 1, {{}, {"json"}}, run}; }

}  // namespace velumo::cli
