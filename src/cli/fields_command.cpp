// velumo-cli fields FILE [--json]: the form's fields, one a line: name, kind (text, checkbox,
// radio, combo, list, button, signature), value, page (from 1), object number and options, tab-
// separated; a list's values and the options separated by " | ". The page and object number are
// those of the field's first widget on a page, which set-field --page --xref takes.

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <iostream>

#include "command.h"
#include "engine/forms/form_fields.h"
#include "input.h"
#include "output.h"

namespace velumo::cli {

namespace {

QJsonArray json_of(const std::vector<std::string>& texts) {
    QJsonArray array;
    for (const std::string& text : texts)
        array.append(QString::fromStdString(text));
    return array;
}

const engine::FieldWidget* first_on_a_page(const engine::FormField& field) {
    for (const engine::FieldWidget& w : field.widgets)
        if (w.page >= 0)
            return &w;
    return nullptr;
}

QJsonObject as_json(const engine::FormField& field) {
    const engine::FieldWidget* shown = first_on_a_page(field);
    QJsonArray widgets;
    for (const engine::FieldWidget& w : field.widgets)
        widgets.append(QJsonObject{{"page", w.page >= 0 ? QJsonValue(w.page + 1) : QJsonValue()},
                                   {"xref", w.xref},
                                   {"rect", cli::json_of(w.rect)},
                                   {"on_state", QString::fromStdString(w.on_state)}});
    return QJsonObject{{"name", QString::fromStdString(field.name)},
                       {"kind", engine::kind_name(field.kind)},
                       {"value", QString::fromStdString(field.value)},
                       {"values", json_of(field.values)},
                       {"options", json_of(field.options)},
                       {"labels", json_of(field.labels)},
                       {"page", shown ? QJsonValue(shown->page + 1) : QJsonValue()},
                       {"xref", shown ? QJsonValue(shown->xref) : QJsonValue()},
                       {"field_xref", field.xref},
                       {"read_only", field.read_only},
                       {"required", field.required},
                       {"editable", field.editable},
                       {"multi_select", field.multi_select},
                       {"widgets", widgets}};
}

// The texts on one line: a multi-line value's breaks and tabs become spaces.
std::string joined(const std::vector<std::string>& texts) {
    std::string text;
    for (const std::string& t : texts)
        text += (text.empty() ? "" : " | ") + t;
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return text;
}

int run(const Args& args) {
    Session session;
    open_input(args, session);
    const std::vector<engine::FormField> fields = engine::form_fields(session.doc());
    if (args.has("json")) {
        QJsonArray list;
        for (const engine::FormField& field : fields)
            list.append(as_json(field));
        print_json(list);
        return 0;
    }
    for (const engine::FormField& field : fields) {
        const engine::FieldWidget* shown = first_on_a_page(field);
        std::cout << field.name << '\t' << engine::kind_name(field.kind) << '\t' << joined(field.values) << '\t'
                  << (shown ? std::to_string(shown->page + 1) : "-") << '\t'
                  << (shown ? std::to_string(shown->xref) : "-") << '\t' << joined(field.options) << '\n';
    }
    return 0;
}

}  // namespace

Command fields_command() { return {"fields", "fields FILE [--json]", 1, {{}, {"json"}}, run}; }

}  // namespace velumo::cli
