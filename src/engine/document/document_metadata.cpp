#include "document_metadata.h"

#include <cstring>
#include <map>
#include <utility>

#include "document_info.h"
#include "mupdf/guard.h"
#include "xmp_metadata.h"

namespace velumo::engine {

namespace {

// The information dictionary's keys of the record's entries; the format has none.
const std::pair<const char*, pdf_obj*> INFO_KEYS[] = {
    {"title", PDF_NAME(Title)},
    {"author", PDF_NAME(Author)},
    {"subject", PDF_NAME(Subject)},
    {"keywords", PDF_NAME(Keywords)},
    {"creator", PDF_NAME(Creator)},
    {"producer", PDF_NAME(Producer)},
    {"creationDate", PDF_NAME(CreationDate)},
    {"modDate", PDF_NAME(ModDate)},
};

pdf_obj* info_dict(pdf_document* doc) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Info));
        if (!pdf_is_dict(ctx, info)) {
            // The trailer is looked up after the dictionary is made, which may start the trailer
            // of the update the change is appended as.
            info = pdf_add_new_dict(ctx, doc, 8);
            pdf_dict_put_drop(ctx, pdf_trailer(ctx, doc), PDF_NAME(Info), info);
        }
        return info;
    });
}

void write_entry(pdf_obj* info, pdf_obj* key, const std::string& value) {
    const char* text = value.c_str();
    mu::call([&](fz_context* ctx) noexcept {
        if (!*text) {
            pdf_dict_del(ctx, info, key);
            return;
        }
        pdf_obj* stored = pdf_dict_get(ctx, info, key);
        if (!pdf_is_string(ctx, stored) || strcmp(pdf_to_text_string(ctx, stored), text) != 0)
            pdf_dict_put_text_string(ctx, info, key, text);
    });
}

}  // namespace

void update_metadata(mu::Document& doc, const MetadataEdits& edits) {
    const auto record = metadata_dict(doc);
    std::map<std::string, std::string> values(record.begin(), record.end());
    auto lay_over = [&](const char* name, const std::optional<std::string>& edit) {
        if (edit)
            values[name] = *edit;
    };
    lay_over("title", edits.title);
    lay_over("author", edits.author);
    lay_over("subject", edits.subject);
    lay_over("keywords", edits.keywords);
    pdf_obj* info = info_dict(doc.pdf());
    const std::map<std::string, std::string> before(record.begin(), record.end());
    InfoValues written;
    for (const auto& [name, key] : INFO_KEYS) {
        write_entry(info, key, values[name]);
        // What the information says, or lost now; XMP keeps what the information never had.
        if (!values[name].empty() || !before.at(name).empty())
            written[mu::call([&, k = key](fz_context* ctx) noexcept { return pdf_to_name(ctx, k); })] = values[name];
    }
    update_xmp(doc, written);
}

}  // namespace velumo::engine
