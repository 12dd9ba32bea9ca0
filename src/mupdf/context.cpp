/*
 * Creates, clones and binds MuPDF contexts, one current per thread. The main context and its
 * clones hold the same Shared locks through a shared_ptr, while each collects messages in a list
 * of its own. A clone is current nowhere until make_current() runs on the thread that will use it;
 * before that, current() throws there.
 */
#include "context.h"

#include <mupdf/fitz.h>

#include <array>
#include <stdexcept>
#include <utility>

#include "guard.h"
#include "system_fonts.h"

namespace velumo::mu {

namespace {
thread_local Context* this_threads_context = nullptr;
constexpr std::size_t kMaxMessages = 200;
}  // namespace

// Locks shared by the main context and its clones; MuPDF guards its caches with them.
struct Context::Shared {
    std::array<std::mutex, FZ_LOCK_MAX> mutexes;
    fz_locks_context locks{};

    Shared() {
        // MuPDF hands this pointer back to both lambdas, so a Shared must stay at one address
        // while a context uses it.
        locks.user = this;
        locks.lock = [](void* user, int lock) { static_cast<Shared*>(user)->mutexes[lock].lock(); };
        locks.unlock = [](void* user, int lock) { static_cast<Shared*>(user)->mutexes[lock].unlock(); };
    }
};

Context::Context() : shared_(std::make_shared<Shared>()) {
    ctx_ = fz_new_context(nullptr, &shared_->locks, FZ_STORE_DEFAULT);
    if (!ctx_)
        throw std::runtime_error("MuPDF bağlamı oluşturulamadı.");
    install_callbacks();
    // The context is passed explicitly because it becomes the thread's current one only at the end
    // of this constructor.
    call_quietly_in(ctx_, [](fz_context* ctx) noexcept {
        fz_register_document_handlers(ctx);
        install_system_font_loader(ctx);
    });
    make_current();
}

Context::Context(fz_context* ctx, std::shared_ptr<Shared> shared) : ctx_(ctx), shared_(std::move(shared)) {
    // Registers the clone's own address, so its messages land in its own list.
    install_callbacks();
}

Context::~Context() {
    if (this_threads_context == this)
        this_threads_context = nullptr;
    // The members are destroyed after this body, so the locks still exist while MuPDF drops the
    // context.
    fz_drop_context(ctx_);
}

std::unique_ptr<Context> Context::clone() const {
    fz_context* copy = fz_clone_context(ctx_);
    if (!copy)
        throw std::runtime_error("MuPDF bağlamı kopyalanamadı.");
    return std::unique_ptr<Context>(new Context(copy, shared_));
}

void Context::make_current() { this_threads_context = this; }

Context& Context::current() {
    if (!this_threads_context)
        throw std::logic_error("this thread has no MuPDF context");
    return *this_threads_context;
}

std::vector<std::string> Context::take_messages() {
    // on_message() takes the same mutex, so messages can be collected from another thread while
    // this context is working.
    std::lock_guard lock(messages_mutex_);
    return std::exchange(messages_, {});
}

// Nothing is printed behind the user's back: MuPDF's warnings and logged errors are kept here.
void Context::install_callbacks() {
    fz_set_warning_callback(ctx_, &Context::on_message, this);
    fz_set_error_callback(ctx_, &Context::on_message, this);
}

void Context::on_message(void* user, const char* message) {
    auto* self = static_cast<Context*>(user);
    try {
        std::lock_guard lock(self->messages_mutex_);
        // A full list loses its oldest entry: message 201 pushes out message 1.
        if (self->messages_.size() >= kMaxMessages)
            self->messages_.erase(self->messages_.begin());
        self->messages_.emplace_back(message ? message : "");
    } catch (...) {
        // A callback must not throw into MuPDF; losing one warning is harmless.
    }
}

}  // namespace velumo::mu
