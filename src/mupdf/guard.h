#pragma once
// The one way into MuPDF: call() runs a body of MuPDF calls inside fz_try and turns a MuPDF error
// into mu::Error. The body runs between setjmp and a possible longjmp, so it must be a noexcept
// lambda holding only C calls and trivially destructible locals: no C++ object with a destructor,
// no C++ exception. Its result must be trivially copyable (a pointer, a number, an fz_rect...).
//
//     int n = mu::call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc); });

#include <type_traits>
#include <utility>

extern "C" {
typedef struct fz_context fz_context;
}

namespace velumo::mu {

using GuardedBody = void (*)(fz_context*, void*);

// Runs body(ctx, data) inside fz_try; throws mu::Error on a MuPDF error.
void run_guarded(fz_context* ctx, GuardedBody body, void* data);
// As run_guarded, but a MuPDF error is swallowed and reported as false. For drops and clean-up.
bool run_guarded_quietly(fz_context* ctx, GuardedBody body, void* data) noexcept;

// The calling thread's fz_context (Context::current()).
fz_context* current_context();

namespace detail {
template <class F>
constexpr void check_body() {
    static_assert(std::is_nothrow_invocable_v<F&, fz_context*>,
                  "a MuPDF body must be a noexcept callable taking fz_context*");
    static_assert(std::is_trivially_destructible_v<F>, "a MuPDF body must capture only references and plain values");
}
}  // namespace detail

template <class F>
auto call_in(fz_context* ctx, F&& body) {
    using Body = std::remove_reference_t<F>;
    using R = std::invoke_result_t<Body&, fz_context*>;
    detail::check_body<Body>();
    if constexpr (std::is_void_v<R>) {
        run_guarded(
            ctx, [](fz_context* c, void* p) { (*static_cast<Body*>(p))(c); }, &body);
    } else {
        static_assert(std::is_trivially_copyable_v<R> && std::is_trivially_destructible_v<R>,
                      "a MuPDF body must return a plain value");
        struct Frame {
            Body* body;
            R result;
        } frame{&body, R{}};
        run_guarded(
            ctx,
            [](fz_context* c, void* p) {
                auto* f = static_cast<Frame*>(p);
                f->result = (*f->body)(c);
            },
            &frame);
        return frame.result;
    }
}

template <class F>
auto call(F&& body) {
    return call_in(current_context(), std::forward<F>(body));
}

// Runs a clean-up body; MuPDF errors are swallowed. Never throws.
template <class F>
void call_quietly_in(fz_context* ctx, F&& body) noexcept {
    using Body = std::remove_reference_t<F>;
    detail::check_body<Body>();
    run_guarded_quietly(
        ctx, [](fz_context* c, void* p) { (*static_cast<Body*>(p))(c); }, &body);
}

}  // namespace velumo::mu
