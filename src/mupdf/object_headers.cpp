#include "object_headers.h"

#include <mupdf/pdf.h>

#include "error.h"
#include "guard.h"

namespace velumo::mu {

namespace {

// The first tokens at an object's offset, judged as MuPDF judges them when it first reads it.
struct Header {
    bool intact;  // "num gen obj": MuPDF reads it without a rebuild
    // The number and generation are right and what follows is the body, or a damaged keyword in
    // front of it: the token where the object starts.
    bool recoverable;
    int after;  // the third token
};

// An object MuPDF has not read yet, with its place in the file.
struct Stored {
    bool unread;
    std::int64_t offset;
    int gen;
};

Stored stored_object(pdf_document* doc, int num) {
    return call([&](fz_context* ctx) noexcept {
        const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
        return Stored{entry->type == 'n' && !entry->obj, entry->ofs, entry->gen};
    });
}

// The same conditions as pdf_parse_ind_obj's and pdf_cache_object's for trying a repair.
Header read_header(pdf_document* doc, int num, std::int64_t offset) {
    return call([&](fz_context* ctx) noexcept {
        pdf_lexbuf* buf = &doc->lexbuf.base;
        fz_seek(ctx, doc->file, offset, SEEK_SET);
        if (pdf_lex(ctx, doc->file, buf) != PDF_TOK_INT || buf->i != num)
            return Header{false, false, 0};
        if (pdf_lex(ctx, doc->file, buf) != PDF_TOK_INT || buf->i < 0 || buf->i >= 65536)
            return Header{false, false, 0};
        const int after = pdf_lex(ctx, doc->file, buf);
        // A keyword with a byte outside ASCII is no keyword to the lexer.
        const bool damaged_keyword = after == PDF_TOK_KEYWORD || after == PDF_TOK_ERROR;
        const bool body_or_keyword = damaged_keyword || after == PDF_TOK_OPEN_DICT || after == PDF_TOK_OPEN_ARRAY;
        return Header{after == PDF_TOK_OBJ, body_or_keyword, after};
    });
}

// Reads the object behind its damaged header and stores it as if MuPDF had parsed it (decrypted,
// a stream's data where it stands), then as a change of the document, so that what is written
// from it carries the object instead of the damaged original.
void recover(pdf_document* doc, int num, const Stored& stored, const Header& header) {
    call([&](fz_context* ctx) noexcept {
        pdf_lexbuf* buf = &doc->lexbuf.base;
        fz_stream* file = doc->file;
        fz_seek(ctx, file, stored.offset, SEEK_SET);
        for (int token = 0; token < 3; ++token)
            pdf_lex(ctx, file, buf);
        pdf_obj* obj = header.after == PDF_TOK_OPEN_DICT    ? pdf_parse_dict(ctx, doc, file, buf)
                       : header.after == PDF_TOK_OPEN_ARRAY ? pdf_parse_array(ctx, doc, file, buf)
                                                            : pdf_parse_stm_obj(ctx, doc, file, buf);
        std::int64_t stream_offset = 0;
        fz_try(ctx) {
            if (pdf_lex(ctx, file, buf) == PDF_TOK_STREAM) {
                int c = fz_read_byte(ctx, file);
                while (c == ' ')
                    c = fz_read_byte(ctx, file);
                if (c == '\r' && fz_peek_byte(ctx, file) == '\n')
                    fz_read_byte(ctx, file);
                stream_offset = fz_tell(ctx, file);
            }
        }
        fz_catch(ctx) {
            pdf_drop_obj(ctx, obj);
            fz_rethrow(ctx);
        }
        pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
        entry->obj = obj;
        entry->stm_ofs = stream_offset;
        pdf_set_obj_parent(ctx, obj, num);
        if (doc->crypt)
            pdf_crypt_obj(ctx, doc->crypt, obj, num, stored.gen);
        pdf_xref_ensure_incremental_object(ctx, doc, num);
    });
}

void make_null(pdf_document* doc, int num) {
    call([&](fz_context* ctx) noexcept { pdf_update_object(ctx, doc, num, PDF_NULL); });
}

}  // namespace

std::unordered_set<int> mend_object_headers(pdf_document* doc) {
    std::unordered_set<int> nulled;
    const int length = call([&](fz_context* ctx) noexcept { return pdf_xref_len(ctx, doc); });
    for (int num = 1; num < length; ++num) {
        const Stored stored = stored_object(doc, num);
        if (!stored.unread)
            continue;
        try {
            const Header header = read_header(doc, num, stored.offset);
            if (header.intact)
                continue;
            if (header.recoverable) {
                recover(doc, num, stored, header);
                continue;
            }
        } catch (const Error& error) {
            if (error.code() == FZ_ERROR_SYSTEM)
                throw;
        }
        make_null(doc, num);
        nulled.insert(num);
    }
    return nulled;
}

}  // namespace velumo::mu
