/*
 * Reads annotations and form fields into plain values that own their strings, so the results stay
 * usable after the page is released. The point lookups find the object on a loaded page and pass
 * it to the matching reader before that page goes.
 */
#include "object_info.h"

#include "annotation_lookup.h"
#include "annotations_common.h"
#include "detail/annotation_steps.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

// MuPDF's strings live as long as the object; copy them before anything else runs.
std::string copied(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

AnnotInfo annot_info(pdf_annot* annot) {
    const char* type =
        mu::call([&](fz_context* ctx) noexcept { return pdf_string_from_annot_type(ctx, pdf_annot_type(ctx, annot)); });
    const char* contents = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_contents(ctx, annot); });
    // Null contents become an empty string here.
    return {xref_of(annot), annot_rect(annot), copied(type), copied(contents)};
}

WidgetInfo widget_info(pdf_annot* widget) {
    WidgetInfo info{xref_of(widget), annot_rect(widget), {}, {}, false};
    char* name =
        mu::call([&](fz_context* ctx) noexcept { return pdf_load_field_name(ctx, pdf_annot_obj(ctx, widget)); });
    // The name is allocated for the caller, so it is copied first and then freed through MuPDF's
    // allocator.
    info.name = copied(name);
    mu::call_quietly_in(mu::current_context(), [name](fz_context* ctx) noexcept { fz_free(ctx, name); });
    // Unlike the name, this string still belongs to MuPDF and must not be freed.
    const char* value = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_field_value(ctx, widget); });
    info.value = copied(value);
    // Only check boxes set this; radio buttons leave it false.
    info.is_checkbox =
        mu::call([&](fz_context* ctx) noexcept { return pdf_widget_type(ctx, widget) == PDF_WIDGET_TYPE_CHECKBOX; });
    return info;
}

std::optional<AnnotInfo> annot_info_at(const mu::Document& doc, int page, Point point) {
    // The reader runs only when a match exists, so it never receives null.
    return _read_found(
        doc, page, [&](pdf_page* p) { return annot_at(p, point); }, annot_info);
}

std::optional<WidgetInfo> widget_info_at(const mu::Document& doc, int page, Point point) {
    return _read_found(
        doc, page, [&](pdf_page* p) { return widget_at(p, point); }, widget_info);
}

}  // namespace velumo::engine
