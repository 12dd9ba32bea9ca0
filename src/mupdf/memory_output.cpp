/*
 * Backs a MuPDF output with a growing byte vector. MuPDF calls back with a raw pointer to the
 * heap-held state, where a write copies bytes in at the current position, a seek moves that
 * position, and a truncate or read-back works on the same vector. Closing the output pushes any
 * buffered bytes through the write callback, so the data is complete only after that, when it is
 * moved out to the caller.
 */
#include "memory_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "callback.h"
#include "error.h"

namespace velumo::mu {

struct MemoryOutput::State {
    Bytes data;
    // Counts skipped bytes too, so byte `position` of the output sits at data[position - skipped].
    std::size_t position = 0;
    std::size_t skipped = 0;  // the first bytes written, counted but not kept
};

namespace {

using State = MemoryOutput::State;

State& state_of(void* state) { return *static_cast<State*>(state); }

// The callbacks: C++ work inside run_callback, MuPDF's error raised after it (callback.h).

void write(fz_context* ctx, void* state, const void* data, std::size_t size) {
    const CallbackFailure failure = run_callback([&] {
        State& s = state_of(state);
        const auto* bytes = static_cast<const unsigned char*>(data);
        // A write may straddle the boundary: with skipped 100 and position 90, 30 bytes lose their
        // first 10, and the other 20 land at data[0], leaving position at 120.
        if (s.position < s.skipped) {
            const std::size_t dropped = std::min(size, s.skipped - s.position);
            s.position += dropped;
            bytes += dropped;
            size -= dropped;
        }
        // When everything was dropped, position may still be below skipped, and the subtraction
        // below would wrap around.
        if (size == 0)
            return;
        const std::size_t at = s.position - s.skipped;
        // Grows only past the end, so a write after seeking back overwrites in place: 5 bytes at 8
        // of 20 leave 20.
        if (at + size > s.data.size())
            s.data.resize(at + size);
        std::memcpy(s.data.data() + at, bytes, size);
        s.position += size;
    });
    if (failure.failed)
        throw_into_mupdf(ctx, failure);
}

void seek(fz_context* ctx, void* state, std::int64_t offset, int whence) {
    State& s = state_of(state);
    const std::int64_t base = whence == SEEK_CUR   ? std::int64_t(s.position)
                              : whence == SEEK_END ? std::int64_t(s.data.size())
                                                   : 0;
    // Both bounds are tested without computing base + offset, which could overflow. With base 10,
    // offset -10 reaches 0 and -11 is refused.
    if (offset < -base || offset > std::numeric_limits<std::int64_t>::max() - base) {
        const CallbackFailure outside{true, 0, "seek outside the output"};
        throw_into_mupdf(ctx, outside);
    }
    s.position = static_cast<std::size_t>(base + offset);
}

std::int64_t tell(fz_context*, void* state) { return static_cast<std::int64_t>(state_of(state).position); }

void truncate(fz_context* ctx, void* state) {
    const CallbackFailure failure = run_callback([&] {
        State& s = state_of(state);
        s.data.resize(s.position);
    });
    if (failure.failed)
        throw_into_mupdf(ctx, failure);
}

// MuPDF does nothing else with the output while the stream is open, so the data stays put.
fz_stream* as_stream(fz_context* ctx, void* state) {
    fz_stream* stream = nullptr;
    const CallbackFailure failure = run_callback([&] {
        const State& s = state_of(state);
        const unsigned char* data = s.data.data();
        const std::size_t size = s.data.size();
        // The stream reads the vector's own memory, not a copy.
        stream = call_in(ctx, [&](fz_context* c) noexcept { return fz_open_memory(c, data, size); });
    });
    if (failure.failed)
        throw_into_mupdf(ctx, failure);
    return stream;
}

}  // namespace

MemoryOutput::MemoryOutput() : state_(std::make_unique<State>()) {
    State* state = state_.get();
    out_ = OutputHolder::adopt(call([&](fz_context* ctx) noexcept {
        // No close or drop callback: the state belongs to state_, not to the output.
        fz_output* out = fz_new_output(ctx, 64 * 1024, state, write, nullptr, nullptr);
        out->seek = seek;
        out->tell = tell;
        out->truncate = truncate;
        out->as_stream = as_stream;
        return out;
    }));
}

MemoryOutput::MemoryOutput(std::size_t skipped) : state_(std::make_unique<State>()) {
    state_->skipped = skipped;
    State* state = state_.get();
    // Unbuffered: the skipped bytes are not copied on their way to being dropped.
    out_ = OutputHolder::adopt(call([&](fz_context* ctx) noexcept {
        fz_output* out = fz_new_output(ctx, 0, state, write, nullptr, nullptr);
        // With no seek callback, position only moves forward and never returns to the skipped
        // range.
        out->tell = tell;
        return out;
    }));
}

// The output goes first: it refers to the state.
MemoryOutput::~MemoryOutput() { out_.reset(); }

Bytes MemoryOutput::finish() {
    // Must precede the move, since up to 64 KB may still wait in MuPDF's buffer.
    call([&](fz_context* ctx) noexcept { fz_close_output(ctx, out_.get()); });
    return std::move(state_->data);
}

}  // namespace velumo::mu
