/*
 * Puts the engine's text PDF into a page of the document, either over the content already there or
 * together with a picture that replaces it. Both ways rest on the same two steps: page_frame
 * relates the page as displayed to its user space, and text_layer_form brings the layer in as a
 * form XObject with the operators that place it. After that the page's Contents and Resources are
 * set. Positions are worked out in displayed space and turned into user space last, so rotated or
 * cropped pages need no case of their own.
 */
#include "ocr_page.h"

#include <string>
#include <vector>

#include "core/errors.h"
#include "engine/base/affine.h"
#include "engine/fonts/text_writer.h"
#include "engine/forms/forms.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

using mu::ObjHolder;

// The widgets go through the form's own deletion, so no field is left pointing at them.
void remove_widgets_from_form(mu::Document& doc, int index) {
    mu::PageHolder page = doc.load_page(index);
    pdf_page* p = page.get();
    // The object numbers are gathered first and the widgets deleted afterwards, because deleting
    // during the walk would take away the widget that pdf_next_widget steps on from.
    std::vector<int> xrefs;
    for (pdf_annot* w = mu::call([&](fz_context* ctx) noexcept { return pdf_first_widget(ctx, p); }); w;
         w = mu::call([&](fz_context* ctx) noexcept { return pdf_next_widget(ctx, w); }))
        xrefs.push_back(mu::call([&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_annot_obj(ctx, w)); }));
    for (int xref : xrefs)
        delete_widget(doc, index, xref);
}

// Displayed page space (origin top left, y down) into the page's PDF user space, and the
// displayed page's size.
struct PageFrame {
    Affine to_user;
    double width;
    double height;
};

PageFrame page_frame(pdf_obj* page) {
    struct Facts {
        fz_matrix ctm;
        fz_rect shown;
    };
    const Facts f = mu::call([&](fz_context* ctx) noexcept {
        fz_rect box;
        fz_matrix ctm;
        // The box comes in user space and is carried through ctm to get the size as shown: a 595 ×
        // 842 page with a Rotate of 90 is displayed as 842 × 595.
        pdf_page_obj_transform(ctx, page, &box, &ctm);
        return Facts{ctm, fz_transform_rect(box, ctm)};
    });
    const Affine to_display{f.ctm.a, f.ctm.b, f.ctm.c, f.ctm.d, f.ctm.e, f.ctm.f};
    // MuPDF's matrix leads from user space to the display; content streams need the opposite way,
    // hence the inverse.
    return {to_display.inverted(), f.shown.x1 - f.shown.x0, f.shown.y1 - f.shown.y0};
}

// Adds the text as a new stream object and returns a reference to it. The final 0 tells MuPDF that
// the bytes are not compressed; without a dict the stream gets a fresh dictionary.
ObjHolder add_stream(pdf_document* doc, const std::string& text, pdf_obj* dict = nullptr) {
    auto buffer = mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }));
    return ObjHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return pdf_add_stream(ctx, doc, buffer.get(), dict, 0); }));
}

std::string matrix_operator(const Affine& m) {
    std::string ops;
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
        ops += pdf_number(v) + ' ';
    return ops + "cm\n";
}

// The decoded content of a page's /Contents, a stream or an array of streams.
std::string content_of(pdf_obj* contents) {
    // These pointers are borrowed from the document that holds contents, so nothing here drops
    // them.
    std::vector<pdf_obj*> streams;
    if (mu::call([&](fz_context* ctx) noexcept { return pdf_is_array(ctx, contents); })) {
        const int count = mu::call([&](fz_context* ctx) noexcept { return pdf_array_len(ctx, contents); });
        for (int i = 0; i < count; ++i)
            streams.push_back(mu::call([&](fz_context* ctx) noexcept { return pdf_array_get(ctx, contents, i); }));
    } else {
        streams.push_back(contents);
    }
    std::string text;
    for (pdf_obj* stream : streams) {
        // Entries that are not streams are skipped, and a page without Contents gives an empty
        // text.
        if (!mu::call([&](fz_context* ctx) noexcept { return pdf_is_stream(ctx, stream); }))
            continue;
        auto buffer =
            mu::BufferHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_load_stream(ctx, stream); }));
        unsigned char* data = nullptr;
        const std::size_t size =
            mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
        text.append(reinterpret_cast<const char*>(data), size);
        // Keeps the last token of one stream apart from the first of the next: "Q" followed by "q"
        // would otherwise read as "Qq".
        text += '\n';
    }
    return text;
}

// The engine's text layer as a form XObject of `doc`, and the operators that draw it over the
// displayed page `frame` in the page's user space.
struct TextLayer {
    ObjHolder form;
    std::string draw_prefix;  // "q <matrix> cm", to be followed by "/Name Do Q"
};

TextLayer text_layer_form(pdf_document* doc, const PageFrame& frame, const mu::Bytes& text_layer, int index) {
    const mu::Document layer = mu::Document::open_bytes(text_layer);
    pdf_document* l = layer.pdf();
    struct LayerPage {
        pdf_obj* resources;
        pdf_obj* contents;
        fz_rect box;
    };
    // The objects in lp belong to layer, which has to stay open until they have been grafted and
    // read below.
    const LayerPage lp = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* p = pdf_lookup_page_obj(ctx, l, 0);
        return LayerPage{pdf_dict_get(ctx, p, PDF_NAME(Resources)), pdf_dict_get(ctx, p, PDF_NAME(Contents)),
                         pdf_dict_get_rect(ctx, p, PDF_NAME(MediaBox))};
    });
    const double layer_width = lp.box.x1 - lp.box.x0;
    const double layer_height = lp.box.y1 - lp.box.y0;
    // A box without width or height would lead to a division by zero in the matrix below.
    if (layer_width <= 0 || layer_height <= 0)
        throw Failure("Sayfa " + std::to_string(index + 1) + " tanınamadı.");
    // The layer's page, y up, stretched over the displayed page.
    const Affine layer_to_display{frame.width / layer_width,
                                  0,
                                  0,
                                  -frame.height / layer_height,
                                  -lp.box.x0 * frame.width / layer_width,
                                  lp.box.y1 * frame.height / layer_height};

    auto map =
        mu::GraftMapHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_graft_map(ctx, doc); }));
    auto dict = ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* d = pdf_new_dict(ctx, doc, 5);
        pdf_dict_put(ctx, d, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, d, PDF_NAME(Subtype), PDF_NAME(Form));
        pdf_dict_put_rect(ctx, d, PDF_NAME(BBox), lp.box);
        // Grafting returns a reference of its own, which pdf_dict_put_drop takes over.
        if (lp.resources)
            pdf_dict_put_drop(ctx, d, PDF_NAME(Resources), pdf_graft_mapped_object(ctx, map.get(), lp.resources));
        return d;
    }));
    // A form XObject is a single stream while a page's Contents may be an array, so the layer's
    // content is decoded and joined. Its coordinates stay as they are; all scaling is in
    // draw_prefix.
    TextLayer made{add_stream(doc, content_of(lp.contents), dict.get()), {}};
    // From the layer to the display, then on to user space. A layer box of 0 0 600 800 on a page
    // shown at 300 × 400 gives scales 0.5 and -0.5 and a y offset of 400, so the layer's top left
    // (0, 800) lands on (0, 0) of the display.
    made.draw_prefix = "q " + matrix_operator(layer_to_display.then(frame.to_user));
    return made;
}

// A key of the dictionary that nothing there uses yet.
std::string free_name(pdf_obj* dict, const std::string& stem) {
    // Tries the stem alone, then with 1, 2 and so on: where OcrText is taken, the result is
    // OcrText1.
    for (int n = 0;; ++n) {
        std::string name = n == 0 ? stem : stem + std::to_string(n);
        const char* key = name.c_str();
        if (!mu::call([&](fz_context* ctx) noexcept { return pdf_dict_gets(ctx, dict, key); }))
            return name;
    }
}

}  // namespace

void lay_text_over_page(mu::Document& doc, int index, const mu::Bytes& text_layer) {
    pdf_document* d = doc.pdf();
    // Borrowed from the document, so it has no holder.
    pdf_obj* page = mu::call([&](fz_context* ctx) noexcept { return pdf_lookup_page_obj(ctx, d, index); });
    // Built before the page is touched: if this throws, the page still has its old Contents and
    // Resources.
    const TextLayer layer = text_layer_form(d, page_frame(page), text_layer, index);

    // Resources may be inherited or shared with other pages: the page gets its own copy, with its
    // own XObject dictionary, so that no other page changes.
    auto resources = ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* inherited = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
        return pdf_is_dict(ctx, inherited) ? pdf_copy_dict(ctx, inherited) : pdf_new_dict(ctx, d, 1);
    }));
    pdf_obj* r = resources.get();
    // pdf_copy_dict copies one level only, so the XObject dictionary inside the copied resources
    // is still the shared one and needs its own copy before a key is added. The fonts and images
    // themselves remain shared.
    pdf_obj* xobjects = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* existing = pdf_dict_get(ctx, r, PDF_NAME(XObject));
        pdf_obj* own = pdf_is_dict(ctx, existing) ? pdf_copy_dict(ctx, existing) : pdf_new_dict(ctx, d, 1);
        // The dictionary r takes over the reference, so own is returned as a borrowed pointer,
        // valid while r holds it.
        pdf_dict_put_drop(ctx, r, PDF_NAME(XObject), own);
        return own;
    });
    const std::string name = free_name(xobjects, "OcrText");
    const char* key = name.c_str();
    pdf_obj* form = layer.form.get();
    mu::call([&](fz_context* ctx) noexcept { pdf_dict_puts(ctx, xobjects, key, form); });

    // The old content is wrapped in q/Q, so that whatever state it leaves does not move the text.
    ObjHolder opening = add_stream(d, "q\n");
    ObjHolder closing = add_stream(d, "Q\n" + layer.draw_prefix + "/" + name + " Do Q\n");
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* old = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        // Old streams A and B give the array [opening, A, B, closing]. They are referred to and
        // not rewritten, since other pages may use them too, and an old array is unpacked because
        // Contents cannot hold nested arrays.
        pdf_obj* contents = pdf_new_array(ctx, d, 3);
        pdf_array_push(ctx, contents, opening.get());
        if (pdf_is_array(ctx, old))
            for (int i = 0, n = pdf_array_len(ctx, old); i < n; ++i)
                pdf_array_push(ctx, contents, pdf_array_get(ctx, old, i));
        else if (old)
            pdf_array_push(ctx, contents, old);
        pdf_array_push(ctx, contents, closing.get());
        pdf_dict_put_drop(ctx, page, PDF_NAME(Contents), contents);
        // Set on the page itself, this entry takes precedence over inherited resources, for this
        // page alone.
        pdf_dict_put(ctx, page, PDF_NAME(Resources), r);
    });
}

void put_scan_in_place(mu::Document& doc, int index, fz_pixmap* scan, const mu::Bytes& text_layer) {
    // Has to come before the page's Annots entry is deleted below, because the widgets are found
    // through the page.
    remove_widgets_from_form(doc, index);
    pdf_document* d = doc.pdf();
    pdf_obj* page = mu::call([&](fz_context* ctx) noexcept { return pdf_lookup_page_obj(ctx, d, index); });
    const PageFrame frame = page_frame(page);
    const TextLayer layer = text_layer_form(d, frame, text_layer, index);

    auto image = mu::ImageHolder::adopt(
        mu::call([&](fz_context* ctx) noexcept { return fz_new_image_from_pixmap(ctx, scan, nullptr); }));
    ObjHolder image_object =
        ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_add_image(ctx, d, image.get()); }));
    pdf_obj* form = layer.form.get();
    // Nothing of the old content remains to name the old resources, so the dictionary starts empty
    // and the fixed names cannot clash.
    auto resources = ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* made = pdf_new_dict(ctx, d, 1);
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, made, PDF_NAME(XObject), 2);
        pdf_dict_puts(ctx, xobjects, "Scan", image_object.get());
        pdf_dict_puts(ctx, xobjects, "OcrText", form);
        return made;
    }));

    // The scan fills the displayed page, upright as it is shown.
    const Affine scan_to_display{frame.width, 0, 0, -frame.height, 0, frame.height};
    // An image fills the unit square with y up. On a page shown at 595 × 842, (0, 0) goes to (0,
    // 842), the bottom left of the display, and (1, 1) to (595, 0), the top right. The scan is
    // drawn first and the text after it.
    const std::string content = "q\n" + matrix_operator(scan_to_display.then(frame.to_user)) + "/Scan Do Q\n" +
                                layer.draw_prefix + "/OcrText Do Q\n";
    ObjHolder stream = add_stream(d, content);
    mu::call([&](fz_context* ctx) noexcept {
        // The page's boxes and rotation are left alone, as the matrices in the content were worked
        // out from them.
        pdf_dict_put(ctx, page, PDF_NAME(Contents), stream.get());
        pdf_dict_put(ctx, page, PDF_NAME(Resources), resources.get());
        // The scan already shows the annotations, so keeping them would draw them twice; the group
        // and the thumbnail belonged to the content just replaced.
        pdf_dict_del(ctx, page, PDF_NAME(Annots));
        pdf_dict_del(ctx, page, PDF_NAME(Group));
        pdf_dict_del(ctx, page, PDF_NAME(Thumb));
    });
}

}  // namespace velumo::engine
