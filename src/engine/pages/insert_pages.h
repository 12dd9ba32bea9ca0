#pragma once
// Bringing the pages of another document into a document.

#include <string>

#include "mupdf/document.h"

namespace velumo::engine {

// Copies every page of `source` into `target`, in order, so that the first lands at index `at`
// (0 to target's page count), with its content, resources and annotations; links between the
// copied pages lead to the copies. Resources shared between the copied pages are copied once.
// The copied pages' form fields join target's form, renamed where target has the name already;
// they keep their page labels (target's pages theirs) and source's outline comes along under one
// entry named `title` (merged_outline.h). Target's version is raised to source's when that is
// newer. `source` is not changed. Throws mu::Error.
void insert_document_pages(mu::Document& target, const mu::Document& source, int at, const std::string& title);

}  // namespace velumo::engine
