#include "saving.h"

#include "font_subset.h"
#include "program_font.h"
#include "protection.h"

namespace velumo::engine {

namespace {

// The open document holds the program font whole, so that later edits find every glyph; what
// is written carries only the glyphs in use. This is a copy, opened from the snapshot.
void cut_program_fonts(mu::Document& copy) {
    try {
        subset_program_fonts(copy.pdf(), ProgramFont::load());
    } catch (const std::exception&) {
        // Without the font file, or when the text cannot be read, the fonts are written whole.
    }
}

}  // namespace

SaveJob save_job(const Session& session) {
    return {session.snapshot(), with_prepared_passwords(session.save_options())};
}

mu::Bytes serialise(const SaveJob& job) {
    mu::Document copy = mu::Document::open_bytes(job.document);
    cut_program_fonts(copy);
    // Dictionaries packed into object streams take a fraction of their plain size.
    mu::WriteOptions options = job.options;
    options.object_streams = options.compress;
    return copy.write(options);
}

mu::Bytes saved_bytes(const Session& session) { return serialise(save_job(session)); }

}  // namespace velumo::engine
