#pragma once
// An fz_output into memory that MuPDF can also seek in, truncate and read back
// (fz_stream_from_output). Writing a signature needs all three: MuPDF copies the original file,
// appends the update, reads the signed byte ranges back and writes the signature into the gap.
// MuPDF's own buffer output can do none of them.

#include <cstddef>
#include <memory>

#include "bytes.h"
#include "holders.h"

namespace velumo::mu {

class MemoryOutput {
public:
    // Throws mu::Error.
    MemoryOutput();
    // An output that keeps only what is written after its first `skipped` bytes, which are
    // counted, not kept: an update appended to a file that is already in memory. It can neither
    // seek nor be read back. Throws mu::Error.
    explicit MemoryOutput(std::size_t skipped);
    ~MemoryOutput();
    MemoryOutput(const MemoryOutput&) = delete;
    MemoryOutput& operator=(const MemoryOutput&) = delete;

    fz_output* get() const noexcept { return out_.get(); }
    // Closes the output and hands over what was written. Throws mu::Error.
    Bytes finish();

    struct State;

private:
    std::unique_ptr<State> state_;
    OutputHolder out_;
};

}  // namespace velumo::mu
