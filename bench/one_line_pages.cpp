/*
 * Builds a synthetic PDF through MuPDF's object calls and caches it on disk by its parameters. One
 * shared font object serves every page, pages are appended in order, bookmarks follow, and the
 * file is written last.
 */
#include "one_line_pages.h"

#include <string>
#include <vector>

#include "core/atomic_write.h"
#include "engine/document/outline_edit.h"
#include "mupdf/document.h"
#include "mupdf/guard.h"

namespace velumo::bench {

std::filesystem::path one_line_pages(int pages, bool bookmarks) {
    // The name carries both parameters, so variants never collide: 1000 pages with bookmarks gives
    // one-line-1000-bookmarks.pdf.
    const auto path = std::filesystem::temp_directory_path() / "velumo-bench" /
                      ("one-line-" + std::to_string(pages) + (bookmarks ? "-bookmarks" : "") + ".pdf");
    // Only existence is checked, so after changing the content built below, delete the old file or
    // it will be returned again.
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(path.parent_path());
    mu::Document doc = mu::Document::create();
    pdf_document* d = doc.pdf();
    auto font = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* helvetica = pdf_new_dict(ctx, d, 3);
        pdf_dict_put(ctx, helvetica, PDF_NAME(Type), PDF_NAME(Font));
        pdf_dict_put(ctx, helvetica, PDF_NAME(Subtype), PDF_NAME(Type1));
        pdf_dict_put_name(ctx, helvetica, PDF_NAME(BaseFont), "Helvetica");
        pdf_obj* font_ref = pdf_add_object(ctx, d, helvetica);
        pdf_drop_obj(ctx, helvetica);
        return font_ref;
    }));
    for (int i = 0; i < pages; ++i) {
        const std::string line = "BT /F1 24 Tf 72 700 Td (Sayfa " + std::to_string(i + 1) + ") Tj ET";
        auto contents = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(line.data()),
                                                  line.size());
        }));
        // pdf_add_page only creates the page object; pdf_insert_page links it into the page tree,
        // with -1 meaning at the end. The document then holds its own references, so the local
        // ones are dropped.
        mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* resources = pdf_new_dict(ctx, d, 1);
            pdf_dict_puts(ctx, pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 1), "F1", font.get());
            pdf_obj* page = pdf_add_page(ctx, d, fz_make_rect(0, 0, 595, 842), 0, resources, contents.get());
            pdf_insert_page(ctx, d, -1, page);
            pdf_drop_obj(ctx, page);
            pdf_drop_obj(ctx, resources);
        });
    }
    if (bookmarks) {
        for (int i = 0; i < pages; ++i)
            engine::add_outline_entry(doc, "Yer imi " + std::to_string(i + 1), i + 1);
    }
    // The existence check above takes any file here as complete, so a partial one must never
    // appear under this name.
    write_file_atomically(path, doc.write(mu::WriteOptions{}));
    return path;
}

}  // namespace velumo::bench
