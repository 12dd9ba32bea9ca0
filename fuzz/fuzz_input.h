#pragma once
// What every fuzz target shares: one MuPDF context for the process, and the input opened as a
// PDF the way the editor opens a file. A target returns early for input MuPDF refuses to open;
// anything else it meets must end in a thrown error, never a crash, a leak or a hang.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "mupdf/document.h"

namespace velumo::fuzz {

// Makes the process's MuPDF context on first use; MuPDF's warnings of the last input are dropped.
void prepare();

// The input as an open document, or nothing when MuPDF refuses it or it needs a password.
std::optional<mu::Document> open_input(const std::uint8_t* data, std::size_t size);

// The number of pages a target works on: real inputs have few, and a file may list one page a
// million times; the first ones are enough to reach every kind of object.
inline constexpr int kPagesPerInput = 3;

}  // namespace velumo::fuzz
