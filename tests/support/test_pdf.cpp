/*
 * Creates PDFs in memory through MuPDF and reads them back as bytes or text. make_document embeds
 * one font, then gives each page its own resources and content and appends it, so page order
 * follows the list. The text helpers work on any open document, not just those made here.
 */
#include "test_pdf.h"

#include "mupdf/guard.h"

namespace velumo::test {

mu::Document make_document(const std::vector<PageSpec>& pages) {
    mu::Document doc = mu::Document::create();
    pdf_document* d = doc.pdf();
    // The font data is built into MuPDF and stays valid for the whole run, so it is used in place
    // and not freed.
    auto helvetica = mu::FontHolder::adopt(mu::call([](fz_context* ctx) noexcept {
        int size = 0;
        const unsigned char* data = fz_lookup_base14_font(ctx, "Helvetica", &size);
        return fz_new_font_from_memory(ctx, "Helvetica", data, size, 0, 0);
    }));
    // Added to the document once; the pages refer to this object instead of each embedding a copy.
    auto font = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return pdf_add_simple_font(ctx, d, helvetica.get(), PDF_SIMPLE_ENCODING_LATIN);
    }));
    for (const PageSpec& page_spec : pages) {
        auto resources =
            mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_dict(ctx, d, 1); }));
        mu::call([&](fz_context* ctx) noexcept {
            pdf_obj* fonts = pdf_dict_put_dict(ctx, resources.get(), PDF_NAME(Font), 1);
            pdf_dict_puts(ctx, fonts, "F1", font.get());
        });
        // The length is passed explicitly, so content may hold zero bytes.
        auto contents = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(page_spec.content.data()),
                                                  page_spec.content.size());
        }));
        auto page = mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
            return pdf_add_page(ctx, d, fz_make_rect(0, 0, float(page_spec.width), float(page_spec.height)),
                                page_spec.rotate, resources.get(), contents.get());
        }));
        // pdf_add_page only creates the page object. It joins the page tree here, and -1 means
        // after the last page.
        mu::call([&](fz_context* ctx) noexcept { pdf_insert_page(ctx, d, -1, page.get()); });
    }
    return doc;
}

// Relies on the defaults of PageSpec: 595 × 842, no content, no rotation. The count must not be
// negative, as the cast would turn it into a huge size.
mu::Document blank_document(int pages) { return make_document(std::vector<PageSpec>(static_cast<std::size_t>(pages))); }

mu::Bytes bytes_of(const mu::Document& doc) {
    mu::WriteOptions plain;
    plain.keep_id = true;
    return doc.write(plain);
}

std::string page_text(const mu::Document& doc, int index) {
    fz_document* d = doc.fz();
    auto buffer = mu::BufferHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_buffer_from_page_number(ctx, d, index, nullptr); }));
    unsigned char* data = nullptr;
    // Gives a pointer into the buffer, not a copy, and the data need not end in a zero byte. The
    // string is therefore built from pointer and size while the buffer is still held.
    std::size_t size = mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
    std::string text(reinterpret_cast<const char*>(data), size);
    auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    // Text that is all white space is already empty after the first loop, so start stays 0 and the
    // result is empty. "\n Merhaba \n" loses two characters at each end.
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

std::vector<std::string> page_texts(const mu::Document& doc) {
    std::vector<std::string> texts;
    for (int i = 0; i < doc.page_count(); ++i)
        texts.push_back(page_text(doc, i));
    return texts;
}

}  // namespace velumo::test
