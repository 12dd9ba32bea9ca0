#include "pdf_bytes.h"

#include <algorithm>
#include <cstdio>

namespace velumo::mu {

namespace {

// What a stream over the pieces reads from: its own copy of the piece list, so the bytes stay
// alive as long as MuPDF holds the stream (a document holds its file until it is dropped).
struct PieceReader {
    std::vector<PdfBytes::Piece> pieces;
    std::vector<std::size_t> starts;  // offset of each piece in the file
    std::size_t size = 0;
};

// MuPDF's stream callbacks; they only move pointers, nothing here can fail.
int next_piece(fz_context*, fz_stream* stm, std::size_t) {
    auto* reader = static_cast<PieceReader*>(stm->state);
    const auto position = static_cast<std::size_t>(stm->pos);
    if (position >= reader->size)
        return EOF;
    const auto after = std::upper_bound(reader->starts.begin(), reader->starts.end(), position);
    const std::size_t index = static_cast<std::size_t>(after - reader->starts.begin()) - 1;
    const Bytes& piece = *reader->pieces[index];
    const std::size_t start = reader->starts[index];
    stm->rp = const_cast<unsigned char*>(piece.data()) + (position - start);
    stm->wp = const_cast<unsigned char*>(piece.data()) + piece.size();
    stm->pos = static_cast<std::int64_t>(start + piece.size());
    return *stm->rp++;
}

void seek_piece(fz_context*, fz_stream* stm, std::int64_t offset, int whence) {
    auto* reader = static_cast<PieceReader*>(stm->state);
    const auto size = static_cast<std::int64_t>(reader->size);
    const std::int64_t target = std::clamp<std::int64_t>(whence == SEEK_END ? size + offset : offset, 0, size);
    stm->pos = target;
    stm->rp = stm->wp = nullptr;
}

void drop_reader(fz_context*, void* state) { delete static_cast<PieceReader*>(state); }

}  // namespace

PdfBytes::PdfBytes(Bytes whole) : size_(whole.size()) {
    if (!whole.empty())
        pieces_.push_back(std::make_shared<const Bytes>(std::move(whole)));
}

PdfBytes PdfBytes::appended(Bytes tail) const {
    PdfBytes longer = *this;
    if (!tail.empty()) {
        longer.size_ += tail.size();
        longer.pieces_.push_back(std::make_shared<const Bytes>(std::move(tail)));
    }
    return longer;
}

bool PdfBytes::starts_with(const PdfBytes& earlier) const noexcept {
    return earlier.pieces_.size() <= pieces_.size() &&
           std::equal(earlier.pieces_.begin(), earlier.pieces_.end(), pieces_.begin());
}

Bytes PdfBytes::flattened() const {
    if (pieces_.size() == 1)
        return *pieces_.front();
    Bytes whole;
    whole.reserve(size_);
    for (const Piece& piece : pieces_)
        whole.insert(whole.end(), piece->begin(), piece->end());
    return whole;
}

StreamHolder PdfBytes::open_stream() const {
    auto reader = std::make_unique<PieceReader>();
    reader->pieces = pieces_;
    reader->size = size_;
    std::size_t start = 0;
    for (const Piece& piece : pieces_) {
        reader->starts.push_back(start);
        start += piece->size();
    }
    // MuPDF drops the reader itself when it cannot make the stream.
    PieceReader* state = reader.release();
    return StreamHolder::adopt(call([&](fz_context* ctx) noexcept {
        fz_stream* stm = fz_new_stream(ctx, state, next_piece, drop_reader);
        stm->seek = seek_piece;
        return stm;
    }));
}

}  // namespace velumo::mu
