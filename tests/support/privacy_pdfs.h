#pragma once
// Documents for the privacy tools: personal data to find, and information a reader does not see.

#include "mupdf/bytes.h"
#include "mupdf/document.h"

namespace velumo::test {

// One A4 page, Helvetica, one line each (top to bottom):
//   "TC: 10000000146 gecerli"            a valid identity number
//   "TC: 12345678901 gecersiz"           check digits wrong
//   "Bolunmus 1000000"  /  "0146 devam"  a valid identity number broken at the line end
//   "IBAN TR33 0006 1005 1978 6457 8413 26 dogru"  valid
//   "IBAN TR33 0006 1005 1978 6457 8413 27 yanlis" check digits wrong
//   "Tel 0532 123 45 67 ve 0132 123 45 67"          the first a phone number, the second not
//   "Posta ahmet.yilmaz@ornek.com.tr kart 4111 1111 1111 1111 tarih 05.03.2024 ve 31.02.2024"
mu::Document personal_data_document();

// One 400 x 400 pt page with the line KORUNAN drawn for everyone to see and, hidden from a
// reader: the line KATMANYAZI in an optional content group that is off, an image XObject in that
// group, INVISIBLEWORD drawn invisibly, UNDERBOX under a white rectangle drawn after it, FAROUT
// outside the page; a text note (a comment) and a file attachment annotation; a link that
// launches another file. The document also has its information dictionary and XMP metadata,
// JavaScript run on opening and by a name, an embedded file, a page thumbnail and another
// program's private data.
mu::Bytes document_with_hidden_information();

}  // namespace velumo::test
