/*
 * Owns one MuPDF context for the object's lifetime.
 */
#include "main_context.h"

#include "mupdf/context.h"

namespace velumo::ops {

MainContext::MainContext() : context_(std::make_unique<mu::Context>()) {}
// Defaulted here because unique_ptr can only delete a complete mu::Context.
MainContext::~MainContext() = default;

}  // namespace velumo::ops
