#pragma once
// A PDF file in memory as immutable pieces, oldest first. A snapshot that appends an update to
// the bytes its document was opened from shares their pieces instead of copying them, so a long
// undo history costs its changes, not copies of the document. Nothing in it ever changes, so it
// may be handed to other threads as it is.

#include <cstddef>
#include <memory>
#include <vector>

#include "bytes.h"
#include "holders.h"

namespace velumo::mu {

class PdfBytes {
public:
    using Piece = std::shared_ptr<const Bytes>;

    PdfBytes() = default;
    explicit PdfBytes(Bytes whole);

    // These bytes followed by `tail` (an update appended to them).
    PdfBytes appended(Bytes tail) const;

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const std::vector<Piece>& pieces() const noexcept { return pieces_; }
    // True when `earlier` is where these bytes begin: its pieces are the first of these.
    bool starts_with(const PdfBytes& earlier) const noexcept;
    // One contiguous copy, for what needs the file in one piece (a save job, a file on disk).
    Bytes flattened() const;

    // A stream reading the bytes in place; it keeps the pieces alive. Throws mu::Error.
    StreamHolder open_stream() const;

private:
    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
};

}  // namespace velumo::mu
