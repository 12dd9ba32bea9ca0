#pragma once
// RAII holders for MuPDF references. A holder adopts what MuPDF's new/create/load/open/find/keep
// functions return (one reference, dropped in the destructor) or keeps a borrowed pointer
// (Holder::keep). Everything else is used as a plain borrowed pointer for the duration of a call.
// Holders remember the context they were made in and never live in globals or statics.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <type_traits>
#include <utility>

#include "guard.h"

namespace velumo::mu {

// Keep is MuPDF's keep function, or nullptr for a type that has none. Its type, not its value,
// tells them apart: GCC's UBSan makes comparing a function's address with null non-constant.
template <class T, auto Keep, void (*Drop)(fz_context*, T*)>
class Holder {
public:
    Holder() = default;
    // Takes over one reference that MuPDF handed to the caller.
    static Holder adopt(T* ptr) { return Holder(current_context(), ptr); }
    // Adds a reference to a borrowed pointer and holds it.
    static Holder keep(T* ptr) {
        // Compared as template arguments: GCC cannot fold "Keep != nullptr" under the sanitizers.
        static_assert(!std::is_same_v<std::integral_constant<decltype(Keep), Keep>,
                                      std::integral_constant<decltype(Keep), nullptr>>,
                      "this MuPDF type has no keep function");
        fz_context* ctx = current_context();
        return Holder(ctx, call_in(ctx, [&](fz_context* c) noexcept { return Keep(c, ptr); }));
    }

    Holder(Holder&& other) noexcept : ctx_(other.ctx_), ptr_(std::exchange(other.ptr_, nullptr)) {}
    Holder& operator=(Holder&& other) noexcept {
        if (this != &other) {
            reset();
            ctx_ = other.ctx_;
            ptr_ = std::exchange(other.ptr_, nullptr);
        }
        return *this;
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() { reset(); }

    T* get() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

    void reset() noexcept {
        if (T* p = std::exchange(ptr_, nullptr))
            call_quietly_in(ctx_, [p](fz_context* c) noexcept { Drop(c, p); });
    }

private:
    Holder(fz_context* ctx, T* ptr) : ctx_(ctx), ptr_(ptr) {}
    fz_context* ctx_ = nullptr;
    T* ptr_ = nullptr;
};

using PageHolder = Holder<pdf_page, pdf_keep_page, pdf_drop_page>;
using AnnotHolder = Holder<pdf_annot, pdf_keep_annot, pdf_drop_annot>;
using ObjHolder = Holder<pdf_obj, pdf_keep_obj, pdf_drop_obj>;
using PixmapHolder = Holder<fz_pixmap, fz_keep_pixmap, fz_drop_pixmap>;
using BufferHolder = Holder<fz_buffer, fz_keep_buffer, fz_drop_buffer>;
using STextPageHolder = Holder<fz_stext_page, nullptr, fz_drop_stext_page>;
using FontHolder = Holder<fz_font, fz_keep_font, fz_drop_font>;
using ImageHolder = Holder<fz_image, fz_keep_image, fz_drop_image>;
using OutputHolder = Holder<fz_output, nullptr, fz_drop_output>;
using StreamHolder = Holder<fz_stream, fz_keep_stream, fz_drop_stream>;
using DeviceHolder = Holder<fz_device, fz_keep_device, fz_drop_device>;
using DisplayListHolder = Holder<fz_display_list, fz_keep_display_list, fz_drop_display_list>;
using ColorspaceHolder = Holder<fz_colorspace, fz_keep_colorspace, fz_drop_colorspace>;
using GraftMapHolder = Holder<pdf_graft_map, pdf_keep_graft_map, pdf_drop_graft_map>;
using OutlineHolder = Holder<fz_outline, fz_keep_outline, fz_drop_outline>;
using OutlineIteratorHolder = Holder<fz_outline_iterator, nullptr, fz_drop_outline_iterator>;
using FzPageHolder = Holder<fz_page, fz_keep_page, fz_drop_page>;
using FontDescHolder = Holder<pdf_font_desc, pdf_keep_font, pdf_drop_font>;

}  // namespace velumo::mu
