#include <gtest/gtest.h>

#include <QPrinter>

#include <stdexcept>

#include "print/page_printing.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace velumo::print {
namespace {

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
    EXPECT_THROW(print_pages(printer, 3,
                             [](int index) {
                                 if (index == 1)
                                     throw std::runtime_error("sayfa çizilemedi");
                                 return grey_page();
                             }),
                 std::runtime_error);
    EXPECT_NE(printer.printerState(), QPrinter::Active);
    const auto info = test::run_process("pdfinfo", {file.toStdString()});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace velumo::print
