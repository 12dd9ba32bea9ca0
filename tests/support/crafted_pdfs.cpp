/*
 * Writes small PDF files out as text, so that a test controls each object and its number. The
 * document builders list object bodies in order, with helpers for page dictionaries, tagged text
 * and streams, and raw_pdf numbers the bodies and adds the cross-reference table and trailer.
 * References such as "4 0 R" are typed by hand and rest on a body's place in the list: inserting
 * one in the middle shifts the later ones, and the references to them must follow.
 */
#include "crafted_pdfs.h"

namespace velumo::test {

// The body at index i becomes object i + 1, and the first must be the catalog, since /Root is
// fixed at 1 0 R. `trailer` is placed inside the trailer dictionary, so it holds bare keys and
// values without << >>.
mu::Bytes raw_pdf(const std::vector<std::string>& objects, const std::string& trailer) {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is written, so it points at the object's number: the header is
        // 15 bytes long, which makes the first offset 15.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        // A table entry is exactly 20 bytes, the space before the newline included, because
        // readers find entries by multiplication. Offset 15 becomes 0000000015.
        out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailer + ">>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return mu::Bytes(out.begin(), out.end());
}

// /Length counts the content only, not the newline put before endstream.
std::string stream_object(const std::string& content) {
    return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

namespace {

// The start of a 300 x 300 pt page's dictionary whose /F1 is object `font`.
std::string page_start(int font) {
    // The dictionary is left open: the caller adds its own keys and the closing >>. /Parent is
    // fixed, so the page tree must be object 2.
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 " + std::to_string(font) +
           " 0 R >> >> ";
}
const char* const kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

// The text goes into a PDF string unescaped, so it must hold no backslash or unbalanced
// parenthesis. MCID 0 can serve on every page because marked content is numbered per page;
// /StructParents tells the pages apart.
std::string tagged_line(const std::string& text) {
    return "/P << /MCID 0 >> BDC BT /F1 12 Tf 20 250 Td (" + text + ") Tj ET EMC";
}

}  // namespace

// Page 2 (object 4) has its own words in four places: page text, outline title, field value and
// the structure element's /Alt. The open action, the link on page 1, the outline and the structure
// tree also point to it. Field "acik" holds ACIKDEGER while its appearance still draws ESKIDEGER.
// That appearance's /Length of 51 is counted by hand and must change with its stream.
mu::Bytes document_with_a_secret_page() {
    return raw_pdf({
        // 1 catalog, 2 page tree, 3-5 pages, 6-8 their content, 9 font
        "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R /AcroForm << /Fields [14 0 R 15 0 R] /NeedAppearances true"
        " /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 9 0 R >> >> >> /StructTreeRoot 17 0 R /MarkInfo << /Marked true >>"
        " /Lang (tr-TR) /ViewerPreferences << /DisplayDocTitle true >> /OpenAction [4 0 R /Fit] >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        page_start(9) + "/Contents 6 0 R /Annots [14 0 R 16 0 R] /StructParents 0 >>",
        page_start(9) + "/Contents 7 0 R /Annots [15 0 R] /StructParents 1 >>",
        page_start(9) + "/Contents 8 0 R /StructParents 2 >>",
        stream_object(tagged_line("Birinci sayfa")),
        stream_object(tagged_line("GIZLIKELIME")),
        stream_object(tagged_line("Ucuncu sayfa")),
        kHelvetica,
        // 10 outline, 11-13 its entries
        "<< /Type /Outlines /First 11 0 R /Last 13 0 R /Count 3 >>",
        "<< /Title (Bir) /Parent 10 0 R /Next 12 0 R /Dest [3 0 R /Fit] >>",
        "<< /Title (GIZLIYERIMI) /Parent 10 0 R /Prev 11 0 R /Next 13 0 R /Dest [4 0 R /Fit] >>",
        "<< /Title (Uc) /Parent 10 0 R /Prev 12 0 R /Dest [5 0 R /Fit] >>",
        // 14, 15 fields (their own widgets), 16 a link on page 1 to page 2
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (acik) /V (ACIKDEGER) /DA (/Helv 12 Tf 0 g)"
        " /Rect [20 150 280 175] /P 3 0 R /F 4 /AP << /N 21 0 R >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (gizli) /V (GIZLIDEGER) /DA (/Helv 12 Tf 0 g)"
        " /Rect [20 150 280 175] /P 4 0 R /F 4 >>",
        "<< /Type /Annot /Subtype /Link /Rect [20 20 120 40] /Border [0 0 0] /Dest [4 0 R /Fit] >>",
        // 17 structure tree root, 18-20 one element a page
        "<< /Type /StructTreeRoot /K [18 0 R 19 0 R 20 0 R] /ParentTree << /Nums [0 [18 0 R] 1 [19 0 R] 2 [20 0 R]] >> "
        ">>",
        "<< /Type /StructElem /S /P /P 17 0 R /Pg 3 0 R /K 0 >>",
        "<< /Type /StructElem /S /P /P 17 0 R /Pg 4 0 R /K 0 /Alt (GIZLIALT) >>",
        "<< /Type /StructElem /S /P /P 17 0 R /Pg 5 0 R /K 0 >>",
        // 21 the appearance of "acik" before it was filled
        "<< /Type /XObject /Subtype /Form /BBox [0 0 260 25] /Resources << /Font << /Helv 9 0 R >> >> /Length 51 >>\n"
        "stream\n/Tx BMC BT /Helv 12 Tf 2 8 Td (ESKIDEGER) Tj ET EMC\nendstream",
    });
}

// The rectangle spans y 140 to 165, so it takes in the line with its baseline at 150 and leaves
// the one at 250 alone. The covered text is still in the content stream.
mu::Bytes page_with_a_pending_redaction() {
    return raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page_start(5) + "/Contents 4 0 R /Annots [6 0 R] >>",
        // 4 content, 5 font, 6 the pending redaction over the second line
        stream_object("BT /F1 12 Tf 20 250 Td (Duzenlenecek satir) Tj ET BT /F1 12 Tf 20 150 Td (BEKLEYENGIZLI) Tj ET"),
        kHelvetica,
        "<< /Type /Annot /Subtype /Redact /Rect [15 140 200 165] /P 3 0 R >>",
    });
}

// Targets come as a URI action, a name looked up in /Dests, direct /Dest arrays and a GoTo action;
// "bolum" leads to the second page. A negative /Count marks a closed entry, whose children don't
// add to the root's count: four top entries plus the two under the open "Gorunum" make 6.
mu::Bytes document_with_an_outline_of_every_kind() {
    return raw_pdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R"
        " /Names << /Dests << /Names [(bolum) [4 0 R /XYZ 0 200 0]] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>",
        // 6 outline root; 7 Uri, 8 Uri alt, 9 Adli, 10 Gorunum, 11 Alt1, 12 Alt2, 13 Kapali, 14 Gizli alt
        "<< /Type /Outlines /First 7 0 R /Last 13 0 R /Count 6 >>",
        "<< /Title (Uri) /Parent 6 0 R /Next 9 0 R /First 8 0 R /Last 8 0 R /Count -1"
        " /A << /S /URI /URI (https://ornek.com/) >> /C [1 0 0] /F 2 >>",
        "<< /Title (Uri alt) /Parent 7 0 R /Dest [3 0 R /Fit] >>",
        "<< /Title (Adli) /Parent 6 0 R /Prev 7 0 R /Next 10 0 R /Dest (bolum) >>",
        "<< /Title (Gorunum) /Parent 6 0 R /Prev 9 0 R /Next 13 0 R /First 11 0 R /Last 12 0 R /Count 2"
        " /Dest [3 0 R /XYZ 10 20 2] >>",
        "<< /Title (Alt1) /Parent 10 0 R /Next 12 0 R /Dest [5 0 R /Fit] >>",
        "<< /Title (Alt2) /Parent 10 0 R /Prev 11 0 R /A << /S /GoTo /D [4 0 R /FitH 100] >> >>",
        "<< /Title (Kapali) /Parent 6 0 R /Prev 10 0 R /First 14 0 R /Last 14 0 R /Count -1 /Dest [5 0 R /Fit] >>",
        "<< /Title (Gizli alt) /Parent 13 0 R /Dest [3 0 R /Fit] >>",
    });
}

}  // namespace velumo::test
