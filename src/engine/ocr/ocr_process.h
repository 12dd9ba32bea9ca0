#pragma once
// One run of the text recognition engine program on one page image. The program is started with
// an argument list (never through a shell), the program's environment without its secrets, one
// OpenMP thread (several threads per process only fight over the cores), its output in files
// next to the image and its messages in a file there.

#include <QProcess>

#include <filesystem>
#include <string>

#include "core/scratch_folder.h"
#include "mupdf/bytes.h"

namespace velumo::engine {

class PageRecognition {
public:
    // Starts `engine` on `image` (a 8-bit grey or RGB picture of `dpi` dots per inch) with the
    // language code. Its output, a one-page PDF holding only the invisible text layer over the
    // image's area, goes to `output_base` + ".pdf"; its files are in `folder`, which tracks the
    // process while it runs.
    PageRecognition(ScratchFolder& folder, const std::filesystem::path& engine, const std::filesystem::path& image,
                    const std::filesystem::path& output_base, const std::string& language, int dpi);
    // A program still running is killed and waited for.
    ~PageRecognition();
    PageRecognition(const PageRecognition&) = delete;
    PageRecognition& operator=(const PageRecognition&) = delete;

    // Waits for the end and returns the PDF's bytes. Throws Failure naming the page (counted from
    // 1) with what the program said when it could not start, failed or wrote nothing.
    mu::Bytes finish(int page_number);

private:
    void ended();

    ScratchFolder& folder_;
    long long pid_ = 0;
    std::filesystem::path output_;
    std::filesystem::path messages_;
    QProcess process_;
};

}  // namespace velumo::engine
