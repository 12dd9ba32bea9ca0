#include "certificate_signing.h"

#include <ctime>

#include "certificate_names.h"
#include "core/errors.h"
#include "mupdf/memory_output.h"
#include "pdf_signer.h"
#include "signature_appearance.h"
#include "signature_placement.h"

namespace velumo::engine {

namespace {

const char* const NOT_SIGNABLE = "Bu belge olduğu gibi imzalanamıyor: parola korumalı ya da onarılması gerekmiş.";

bool has_field(pdf_document* doc, const std::string& name) {
    const char* n = name.c_str();
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* fields = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm/Fields");
        return fields && pdf_lookup_field(ctx, fields, n) != nullptr;
    });
}

// Two fields of one name would be one field to a reader, and the new signature would replace
// the old one's value.
std::string free_field_name(pdf_document* doc, const std::string& name) {
    std::string candidate = name;
    for (int k = 2; has_field(doc, candidate); ++k)
        candidate = name + '_' + std::to_string(k);
    return candidate;
}

// `box` is in page space; the field's rectangle is in the page's user space.
mu::AnnotHolder create_signature_field(pdf_page* page, const std::string& name, const Rect& box) {
    std::string writable = name;
    char* n = writable.data();
    auto widget = mu::AnnotHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_create_signature_widget(ctx, page, n); }));
    pdf_annot* w = widget.get();
    mu::call([&](fz_context* ctx) noexcept {
        fz_matrix ctm;
        pdf_page_transform(ctx, page, nullptr, &ctm);
        const fz_rect in_page{float(box.x0), float(box.y0), float(box.x1), float(box.y1)};
        pdf_dict_put_rect(ctx, pdf_annot_obj(ctx, w), PDF_NAME(Rect),
                          fz_transform_rect(in_page, fz_invert_matrix(ctm)));
    });
    return widget;
}

// While it lives, changes stay in the document's newest revision. After signing, MuPDF puts any
// change into a revision of its own after the signature; the sub-filter belongs to the signature.
class SameRevision {
public:
    explicit SameRevision(pdf_document* doc) : doc_(doc) { doc_->disallow_new_increments = 1; }
    SameRevision(const SameRevision&) = delete;
    SameRevision& operator=(const SameRevision&) = delete;
    ~SameRevision() { doc_->disallow_new_increments = 0; }

private:
    pdf_document* doc_;
};

// MuPDF names the PKCS#7 sub-filter; the signature is made as the signer's format says.
void name_sub_filter(pdf_document* doc, pdf_annot* widget, SignatureFormat format) {
    if (format != SignatureFormat::pades)
        return;
    const SameRevision same(doc);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* value = pdf_dict_get(ctx, pdf_annot_obj(ctx, widget), PDF_NAME(V));
        pdf_dict_put_drop(ctx, value, PDF_NAME(SubFilter), pdf_new_name(ctx, "ETSI.CAdES.detached"));
    });
}

mu::Bytes write_incremental(const mu::Document& doc) {
    mu::MemoryOutput out;
    pdf_write_options options = pdf_default_write_options;
    options.do_incremental = 1;
    options.do_compress = 1;
    mu::call([&](fz_context* ctx) noexcept { pdf_write_document(ctx, doc.pdf(), out.get(), &options); });
    return out.finish();
}

}  // namespace

std::string signature_field_name(int page_index) { return "VelumoProImza" + std::to_string(page_index + 1); }

bool signable_as_is(const mu::Document& doc) {
    return mu::call([&](fz_context* ctx) noexcept {
        return !pdf_was_repaired(ctx, doc.pdf()) && !pdf_dict_get(ctx, pdf_trailer(ctx, doc.pdf()), PDF_NAME(Encrypt));
    });
}

SaveJob signing_copy_job(SaveJob job) {
    // An encrypted signed file cannot take an unencrypted update: the copy is written whole.
    if (job.options.kept)
        job.signed_file.reset();
    job.options.aes256.reset();
    job.options.kept.reset();
    return job;
}

mu::Bytes sign_pdf_bytes(const mu::Bytes& pdf, const mu::Bytes& pfx, const std::string& password, int page_index,
                         const std::optional<Rect>& box, SignatureFormat format) {
    std::unique_ptr<Pkcs12Signer> loaded = Pkcs12Signer::load(pfx, password, format);
    const std::string signer = display_name(loaded->subject());
    PdfSignerHolder pdf_signer = pdf_signer_of(std::move(loaded));

    mu::Document doc = mu::Document::open_bytes(pdf);
    if (!signable_as_is(doc))
        throw Failure(NOT_SIGNABLE);
    if (page_index < 0 || page_index >= doc.page_count())
        throw Failure("İmzalanacak sayfa belgede yok.");
    mu::PageHolder page = doc.load_page(page_index);
    const std::string name = free_field_name(doc.pdf(), signature_field_name(page_index));
    mu::AnnotHolder widget = create_signature_field(page.get(), name, box ? *box : free_signature_box(doc, page_index));

    const std::int64_t now = std::time(nullptr);
    // Drawn first: anything changed after signing would go into a revision of its own, outside
    // the signed bytes.
    draw_signature_appearance(widget.get(), signer, now);
    mu::call([&](fz_context* ctx) noexcept {
        pdf_sign_signature_with_appearance(ctx, widget.get(), pdf_signer.get(), now, nullptr);
    });
    name_sub_filter(doc.pdf(), widget.get(), format);
    return write_incremental(doc);
}

}  // namespace velumo::engine
