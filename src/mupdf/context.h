#pragma once
// One fz_context per thread. The main context is made once by the program (app, cli, tests) and
// carries the locking callbacks; a worker thread gets a clone made on the main thread and binds it
// to itself with make_current(). Clones must be destroyed before the main context.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
typedef struct fz_context fz_context;
}

namespace velumo::mu {

class Context {
public:
    // Creates the main context and makes it current for the calling thread.
    // Throws std::runtime_error when MuPDF cannot make a context.
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // A context for another thread, sharing caches and locks with this one. Call it on the thread
    // that owns this context; the worker calls make_current() on the result.
    std::unique_ptr<Context> clone() const;

    // Makes this the calling thread's context (see current()).
    void make_current();

    fz_context* raw() const noexcept { return ctx_; }

    // MuPDF's warnings and logged errors since the last call, oldest first (bounded).
    std::vector<std::string> take_messages();

    // The calling thread's context. Throws std::logic_error when the thread has none.
    static Context& current();

private:
    struct Shared;
    Context(fz_context* ctx, std::shared_ptr<Shared> shared);
    void install_callbacks();
    static void on_message(void* user, const char* message);

    fz_context* ctx_ = nullptr;
    std::shared_ptr<Shared> shared_;
    std::mutex messages_mutex_;
    std::vector<std::string> messages_;
};

}  // namespace velumo::mu
