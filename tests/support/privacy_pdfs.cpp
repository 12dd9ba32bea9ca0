/*
 * Builds two documents in two ways. The personal data page needs only a content stream, so
 * make_document supplies its page and the /F1 font. The document with hidden information is
 * written object by object for raw_pdf, because it needs a catalog, annotations and a layer that
 * make_document does not offer, and it therefore defines its own /F1.
 */
#include "privacy_pdfs.h"

#include "crafted_pdfs.h"
#include "test_pdf.h"

namespace velumo::test {

mu::Document personal_data_document() {
    // The tenth digit of an identity number is (7 × the odd-place sum − the sum of places 2, 4, 6
    // and 8) mod 10. 10000000146 gives 7 × 2 − 0 = 14, so 4 fits, and its first ten digits add up
    // to 6, the last digit. 12345678901 gives 7 × 25 − 20 = 155, so 5 where it has 0. The second
    // IBAN differs only in its last digit, which leaves 28 instead of 1 modulo 97.
    const char* lines[] = {
        "TC: 10000000146 gecerli",
        "TC: 12345678901 gecersiz",
        "Bolunmus 1000000",
        "0146 devam",
        "IBAN TR33 0006 1005 1978 6457 8413 26 dogru",
        "IBAN TR33 0006 1005 1978 6457 8413 27 yanlis",
        "Tel 0532 123 45 67 ve 0132 123 45 67",
        "Posta ahmet.yilmaz@ornek.com.tr kart 4111 1111 1111 1111 tarih 05.03.2024 ve 31.02.2024",
    };
    std::string content = "BT /F1 10 Tf 14 TL 40 780 Td\n";
    // The lines go into PDF strings unescaped, so they must hold no backslash or unpaired
    // parenthesis. T* moves down by the leading of 14, which puts the eighth line at 780 − 7 × 14
    // = 682.
    for (const char* line : lines)
        content += std::string("(") + line + ") Tj T*\n";
    content += "ET\n";
    return make_document({{595, 842, content}});
}

mu::Bytes document_with_hidden_information() {
    // The names /Katman, /Gizli and /F1 are looked up in the page's resources below and must match
    // them. FAROUT starts at x = -300, while the page begins at x = 0.
    const std::string page_content =
        "BT /F1 14 Tf 40 340 Td (KORUNAN) Tj ET\n"
        "/OC /Katman BDC BT /F1 14 Tf 40 300 Td (KATMANYAZI) Tj ET q 40 0 0 20 200 290 cm /Gizli Do Q EMC\n"
        "BT 3 Tr /F1 14 Tf 40 260 Td (INVISIBLEWORD) Tj ET\n"
        "BT /F1 14 Tf 40 220 Td (UNDERBOX) Tj ET\n"
        "q 1 g 30 210 150 30 re f Q\n"
        "BT /F1 14 Tf -300 180 Td (FAROUT) Tj ET\n";
    // Repeats the author of the information dictionary, so removing only one of the two leaves the
    // name in the file.
    const std::string xmp =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=''"
        " xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:creator><rdf:Seq><rdf:li>Gizli Yazar</rdf:li>"
        "</rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    // An object's number is its place in this list, counted from 1, so inserting one in the middle
    // breaks the references to those after it. The script (9) and the attachment (10) are each
    // reached in two ways: from the catalog's name tree, and from /OpenAction or the annotation.
    // Fixed lengths must match their data: "gizli notum" is 11 bytes.
    return raw_pdf(
        {
            // 1 catalog
            "<< /Type /Catalog /Pages 2 0 R /Metadata 8 0 R /OpenAction 9 0 R /OCProperties << /OCGs [5 0 R]"
            " /D << /ON [] /OFF [5 0 R] /Order [5 0 R] >> >> /Names << /JavaScript << /Names [(acilis) 9 0 R] >>"
            " /EmbeddedFiles << /Names [(ek.txt) 10 0 R] >> >> /PieceInfo << /Uygulama << /Private (veri) >> >> >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            // 3 the page
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R /Thumb 12 0 R"
            " /Resources << /Font << /F1 6 0 R >> /Properties << /Katman 5 0 R >> /XObject << /Gizli 13 0 R >> >>"
            " /Annots [<< /Type /Annot /Subtype /Text /Rect [300 300 320 320] /Contents (Yorum) >>"
            " << /Type /Annot /Subtype /FileAttachment /Rect [300 260 320 280] /FS 10 0 R >>"
            " << /Type /Annot /Subtype /Link /Rect [40 335 140 355] /A << /S /Launch /F (program.exe) >> >>] >>",
            stream_object(page_content),
            "<< /Type /OCG /Name (Gizli katman) >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
            "<< /Title (Gizli Baslik) /Author (Gizli Yazar) >>",
            // 8 XMP, 9 the script, 10-11 the attachment
            "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) + " >>\nstream\n" + xmp +
                "\nendstream",
            "<< /S /JavaScript /JS (app.alert\\('merhaba'\\);) >>",
            "<< /Type /Filespec /F (ek.txt) /UF (ek.txt) /EF << /F 11 0 R >> >>",
            "<< /Type /EmbeddedFile /Length 11 >>\nstream\ngizli notum\nendstream",
            // 12 the thumbnail, 13 the image of the hidden layer
            "<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 1 >>\nstream\n\x80\nendstream",
            "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8"
            " /OC 5 0 R /Length 1 >>\nstream\n\x20\nendstream",
        },
        "/Info 7 0 R");
}

}  // namespace velumo::test
