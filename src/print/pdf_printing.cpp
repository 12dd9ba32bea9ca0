/*
 * Qt prints into a temporary folder, MuPDF reopens the result to see that it is whole, and only
 * then are its bytes copied to the target. Printing or checking that fails throws before the
 * target is opened for writing.
 */
#include "pdf_printing.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "core/atomic_write.h"
#include "core/errors.h"
#include "engine/document/document_checks.h"
#include "mupdf/error.h"
#include "page_printing.h"

namespace velumo::print {

namespace {

// Qt's PDF writer leaves a file cut short when its disk fills; MuPDF then has to repair it.
void check_whole(const std::string& printed, int pages) {
    try {
        const mu::Document doc = mu::Document::open_file(printed);
        if (doc.page_count() == pages && !engine::was_repaired(doc))
            return;
    } catch (const mu::Error&) {
    }
    // Reached by a wrong page count, by a repaired file, and by one MuPDF cannot open at all, as
    // the catch above swallows that error.
    throw Failure("Yazıcının çıktısı eksik kaldı; geçici klasörde yer kalmamış olabilir.");
}

void copy_to(const std::string& printed, const std::filesystem::path& target) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(printed.c_str(), "rb"), std::fclose);
    if (!in)
        throw Failure("Yazıcının çıktısı okunamadı.");
    AtomicFile out(target);
    char chunk[1 << 16];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;)
        out.write(chunk, n);
    // fread gives 0 at the end and on an error alike; this tells them apart before commit() would
    // put a half-read file in place.
    if (std::ferror(in.get()))
        throw Failure("Yazıcının çıktısı okunamadı.");
    out.commit();
}

}  // namespace

void print_to_pdf_file(QPrinter& printer, const mu::Document& doc, const std::filesystem::path& target) {
    const int pages = doc.page_count();
    if (pages == 0)
        throw Failure("Belgede sayfa yok.");
    check_write_target(target);
    // Deletes itself and the printed file when the function returns, so the copy must be finished
    // by then.
    const QTemporaryDir folder;  // only the user may enter it
    if (!folder.isValid())
        throw Failure("Geçici klasör oluşturulamadı.", folder.errorString().toStdString());
    const QString printed = folder.filePath("baski.pdf");
    // The caller's printer keeps the PDF format and the temporary file name after this call.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    print_document(printer, doc);
    const std::string file = printed.toStdString();
    check_whole(file, pages);
    copy_to(file, target);
}

}  // namespace velumo::print
