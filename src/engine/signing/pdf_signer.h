#pragma once
// The signer MuPDF signs with: a pdf_pkcs7_signer whose callbacks hand the byte ranges of the
// saved file to a Pkcs12Signer and return its CMS signature. MuPDF keeps a reference to it until
// the document that holds the unsaved signature is written or dropped.

#include <memory>

#include "mupdf/holders.h"
#include "pkcs12_signer.h"

namespace velumo::engine {

using PdfSignerHolder = mu::Holder<pdf_pkcs7_signer, nullptr, pdf_drop_signer>;

// Takes over the PKCS#12 signer; it goes when MuPDF's last reference does.
PdfSignerHolder pdf_signer_of(std::unique_ptr<Pkcs12Signer> signer);

}  // namespace velumo::engine
