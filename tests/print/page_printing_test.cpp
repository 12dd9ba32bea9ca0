/*
 * Checks printing through a QPrinter that writes PDF, so that no real printer is needed. Three
 * things are covered: what a job leaves behind when a page fails, which page indexes the printer's
 * settings select, and the resolution of the printed pictures. Finished files are examined with
 * pdfinfo and pdfimages.
 */
#include <gtest/gtest.h>

#include <QPrinter>

#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "mupdf/context.h"
#include "print/page_printing.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo::print {
namespace {

// The numbers must agree: 100 pixels of 3 samples make rows of 300, and 140 rows need 300 * 140 =
// 42000 samples.
engine::PagePixels grey_page() {
    engine::PagePixels pixels{100, 140, 300, 3, false, {}};
    pixels.samples.assign(300 * 140, 128);
    return pixels;
}

TEST(PagePrinting, AFailingPageEndsTheJobWithThePagesDrawnSoFar) {
    const QString file = QString::fromStdString((test::scratch_dir() / "yarim.pdf").string());
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // Page 0 is drawn, page 1 throws and page 2 is never reached, so the file must hold one page
    // and the exception must still come through to the caller.
    EXPECT_THROW(print_pages(printer, {0, 1, 2},
                             [](int index) {
                                 if (index == 1)
                                     throw std::runtime_error("sayfa çizilemedi");
                                 return grey_page();
                             }),
                 std::runtime_error);
    // The job has to be closed despite the exception; a printer still active would not have
    // finished its file.
    EXPECT_NE(printer.printerState(), QPrinter::Active);
    const auto info = test::run_process("pdfinfo", {file.toStdString()});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    // The line break after the 1 keeps counts such as 10 from matching.
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
}

TEST(PagePrinting, PrintsTheRangeAndCopiesAsked) {
    struct Case {
        const char* what;
        QPrinter::PrintRange range;
        QString ranges;  // the dialog's list, or from-to as "a-b" in the spin boxes when plain
        int copies;
        bool collate;
        bool last_first;
        std::vector<int> pages;
    };
    // The ranges count pages from 1 as the dialog does, the expected pages from 0: "1-2, 5" gives
    // 0, 1, 4. Order applies to the whole selection, so last page first turns that into 4, 1, 0.
    const Case cases[] = {
        {"all", QPrinter::AllPages, {}, 1, true, false, {0, 1, 2, 3, 4}},
        {"from-to", QPrinter::PageRange, "from 2-3", 1, true, false, {1, 2}},
        {"a list", QPrinter::PageRange, "1-2, 5", 1, true, false, {0, 1, 4}},
        {"beyond the end", QPrinter::PageRange, "4-9", 1, true, false, {3, 4}},
        {"the current page", QPrinter::CurrentPage, {}, 1, true, false, {2}},
        {"two collated copies", QPrinter::PageRange, "from 2-3", 2, true, false, {1, 2, 1, 2}},
        {"two copies of each page", QPrinter::PageRange, "from 2-3", 2, false, false, {1, 1, 2, 2}},
        {"last page first", QPrinter::PageRange, "1-2, 5", 1, true, true, {4, 1, 0}},
    };
    for (const Case& c : cases) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);  // makes no copies itself
        printer.setPrintRange(c.range);
        // "from 2-3" loses its first five characters and splits into 2 and 3 for setFromTo; other
        // texts go in as a list of ranges.
        if (c.ranges.startsWith("from ")) {
            const QStringList ends = c.ranges.mid(5).split('-');
            printer.setFromTo(ends[0].toInt(), ends[1].toInt());
        } else if (!c.ranges.isEmpty()) {
            printer.setPageRanges(QPageRanges::fromString(c.ranges));
        }
        printer.setCopyCount(c.copies);
        printer.setCollateCopies(c.collate);
        printer.setPageOrder(c.last_first ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        // The document has 5 pages and the current one has index 2. A range of 4-9 is therefore
        // cut to pages 4 and 5, which are indexes 3 and 4.
        EXPECT_EQ(pages_to_print(printer, 5, 2), c.pages) << c.what;
    }
    // With pages 7 to 9 of 5 nothing is left to print, which must be reported as a failure and not
    // give an empty list.
    QPrinter nothing;
    nothing.setPrintRange(QPrinter::PageRange);
    nothing.setFromTo(7, 9);
    EXPECT_THROW(pages_to_print(nothing, 5, 0), Failure);
}

// A paper printer gets pictures at its own resolution (here a PDF printer's 1200 dpi, kept to
// 600), never shrunk to the screen's.
TEST(PagePrinting, PagesArePicturesAtThePrintersResolution) {
    const mu::Context mupdf;  // this test program's main makes none
    const QString file = QString::fromStdString((test::scratch_dir() / "baski.pdf").string());
    {
        // The inner block destroys the printer before pdfimages opens the file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        print_document(printer, test::make_document({{595, 842, "BT /F1 24 Tf 72 700 Td (Keskin) Tj ET", 0}}));
    }
    const auto images = test::run_process("pdfimages", {"-list", file.toStdString()});
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    std::istringstream rows(images.out);
    std::string line;
    // The first two lines are the column titles and a rule; the third describes the first image.
    std::getline(rows, line);
    std::getline(rows, line);
    std::getline(rows, line);
    std::istringstream fields(line);
    std::vector<std::string> values{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    // Guards the fixed positions used below: width is column 3 and x-ppi column 12, counted from
    // 0.
    ASSERT_GE(values.size(), 14u) << images.out;
    // 595 / 72 * 600 is 4958.3, rounded up to whole pixels.
    EXPECT_EQ(values[3], "4959") << images.out;  // 595 points at 600 dpi
    // Rounding the width can move the reported resolution slightly, so 599 is accepted.
    EXPECT_GE(std::stoi(values[12]), 599) << images.out;
}

}  // namespace
}  // namespace velumo::print
