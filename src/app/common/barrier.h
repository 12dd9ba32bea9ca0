#pragma once
// The one exception barrier. Every entry from Qt into the program's own code (an action, a button,
// a slot, a timer, an event handler, a worker's completion) runs through barrier(): an exception
// never reaches Qt's event loop, where it would end the program and lose every tab's unsaved work.
// A failure becomes a warning box "{lead}\n\n{error}" with its details on the standard error
// stream; a Cancelled is the user's own choice and stays silent. Whatever the command had changed
// through run_op is already restored by the session.

#include <QString>

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

class QWidget;

namespace velumo::app {

inline const QString kFailedLead = "İşlem tamamlanamadı.";

// The Turkish line a user reads for the failure (core/error_text.h); `lead`, that line and the
// library's own detail behind it go to the standard error stream.
QString message_of(const std::exception& error, const QString& lead);

// Shows the failure carried by `error` (std::exception_ptr of a caught exception) as the barrier
// does: a warning box parented to `parent` (none when null), details on standard error.
void report_failure(QWidget* parent, const QString& lead, std::exception_ptr error);

// Runs fn(); true when it returned, false when it failed (and the failure was shown).
template <class F>
bool barrier(QWidget* parent, F&& fn, const QString& lead = kFailedLead) {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        report_failure(parent, lead, std::current_exception());
        return false;
    }
}

// A slot or timer callback that runs `fn` through the barrier, with the signal's arguments when it
// takes them (a handler without parameters ignores them, as Qt's own connections do).
template <class F>
auto guarded(QWidget* parent, F fn) {
    return [parent, fn = std::move(fn)](auto&&... args) {
        barrier(parent, [&] {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                fn(std::forward<decltype(args)>(args)...);
            else
                fn();
        });
    };
}

}  // namespace velumo::app
