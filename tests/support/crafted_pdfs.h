#pragma once
// PDF files written object by object, for tests whose point is a structure other programs make:
// a form filled elsewhere, a tagged document, an outline with every kind of target, a redaction
// someone left pending. Object 1 is always the catalog.

#include <string>
#include <vector>

#include "mupdf/bytes.h"

namespace velumo::test {

// Object k (from 1) is objects[k - 1], written as it stands; `stream_object` makes a stream.
// `trailer` is added to the trailer dictionary ("/Info 7 0 R").
mu::Bytes raw_pdf(const std::vector<std::string>& objects, const std::string& trailer = "");
std::string stream_object(const std::string& content);

// Three 300 x 300 pt pages, page 2 holding what must not survive its deletion: the word
// GIZLIKELIME in its text, a field "gizli" filled with GIZLIDEGER, the bookmark GIZLIYERIMI, a
// structure element with the alternate text GIZLIALT, a link to it on page 1 and the opening view.
// Page 1 has the field "acik" filled with ACIKDEGER and the text "Birinci sayfa"; bookmarks "Bir"
// and "Uc" lead to pages 1 and 3. The form was filled by another program: "acik" still has the
// appearance of its old value ESKIDEGER, "gizli" none, and /NeedAppearances asks readers to draw
// the fields from their values. The catalog also has a language (tr-TR) and viewer preferences.
mu::Bytes document_with_a_secret_page();
constexpr int kSecretFieldXref = 15;

// One 300 x 300 pt page with the line "Duzenlenecek satir" (baseline at page-space y 50) and the
// line BEKLEYENGIZLI (baseline at y 150) under a Redact annotation that nobody applied yet.
mu::Bytes page_with_a_pending_redaction();

// Three pages and an outline, in reading order (level, title, target):
//   1 Uri         a web address, red, bold, closed, with the child
//   2 Uri alt       page 1
//   1 Adli        the named destination "bolum" (page 2)
//   1 Gorunum     page 1 at a position and zoom, open, with the children
//   2 Alt1          page 3
//   2 Alt2          a GoTo action to page 2
//   1 Kapali      page 3, closed, with the child
//   2 Gizli alt     page 1
mu::Bytes document_with_an_outline_of_every_kind();

}  // namespace velumo::test
