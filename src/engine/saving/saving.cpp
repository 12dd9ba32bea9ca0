#include "saving.h"

#include "core/errors.h"
#include "engine/document/protection.h"
#include "engine/fonts/font_subset.h"
#include "engine/fonts/program_font.h"
#include "engine/pages/new_documents.h"
#include "incremental_update.h"

namespace velumo::engine {

namespace {

// The open document holds the program font whole, so that later edits find every glyph; what
// is written carries only the glyphs in use.
void cut_program_fonts(mu::Document& doc) {
    try {
        subset_program_fonts(doc.pdf(), ProgramFont::load());
    } catch (const std::exception&) {
        // Without the font file, or when the text cannot be read, the fonts are written whole.
    }
}

// Every saved file is written here, from a document that is dropped afterwards.
mu::Bytes write_saved(mu::Document doc, mu::WriteOptions options) {
    cut_program_fonts(doc);
    // Dictionaries packed into object streams take a fraction of their plain size.
    options.object_streams = options.compress;
    return doc.write(options);
}

}  // namespace

SaveJob save_job(mu::Bytes snapshot, const mu::WriteOptions& options) {
    return {std::move(snapshot), with_prepared_passwords(options), nullptr};
}

mu::Bytes serialise(const SaveJob& job) {
    mu::Document doc = mu::Document::open_bytes(job.document);
    // A file without pages is no document a reader can show: nothing is written.
    if (doc.page_count() == 0)
        throw Failure("Belgede sayfa yok.");
    if (!job.signed_file)
        return write_saved(std::move(doc), job.options);
    cut_program_fonts(doc);
    return append_changes(*job.signed_file, job.options.kept ? job.options.kept->password : std::string(), doc,
                          job.options.compress);
}

mu::Bytes saved_bytes(mu::Document doc, const mu::WriteOptions& options) {
    return write_saved(std::move(doc), with_prepared_passwords(options));
}

SaveJob pages_job(const SaveJob& job, const mu::Document& source, const std::vector<int>& pages) {
    mu::WriteOptions plain;
    plain.keep_id = true;
    return {extract_pages(source, pages).write(plain), job.options, nullptr};
}

}  // namespace velumo::engine
