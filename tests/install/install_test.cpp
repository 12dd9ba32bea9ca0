/*
 * Installs the build into a scratch prefix with cmake and checks the result from outside, as files
 * on disk and as programs that are run. The tests share one installation, made by whichever of
 * them first calls installed(), so none of them depends on the order and none may change the
 * prefix.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/test_paths.h"

namespace velumo {
namespace {

namespace fs = std::filesystem;

// One installation into an empty prefix, shared by the tests of this program.
const fs::path& installed() {
    // The static is filled once per process, so the install runs on the first call only. Clearing
    // the folder first keeps leftovers of an earlier process with the same id from hiding a file
    // that is no longer installed.
    static const fs::path prefix = [] {
        // One prefix per test program: ctest runs this program's tests side by side.
        const fs::path dir = fs::path(VELUMO_BUILD_DIR) / "test-scratch" / ("kurulum-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        auto r = test::run_process(VELUMO_CMAKE, {"--install", VELUMO_BUILD_DIR, "--prefix", dir.string()});
        // ASSERT needs a function returning void, so a failed install is only recorded here and
        // the caller still gets the path.
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        return dir;
    }();
    return prefix;
}

// A missing file gives a text that none of the searches match, so it shows as failed expectations.
std::string read(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(missing)");
}

TEST(Install, ProgramsResourcesDesktopEntryAndIcons) {
    const fs::path& prefix = installed();
    for (const char* file :
         {"bin/velumo", "bin/velumo-cli", "libexec/velumo-pro/velumo-cli-all", "share/velumo-pro/KOSULLAR.txt",
          "share/velumo-pro/LISANS.txt", "share/velumo-pro/assets/fonts/NotoSans-Regular.ttf",
          "share/velumo-pro/assets/icon.png", "share/velumo-pro/src/app/main.cpp"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

    const fs::path entry = prefix / "share/applications" / (VELUMO_DESKTOP_ID ".desktop");
    const std::string text = read(entry);
    // The line break at the end pins the whole value: "Name=Velumo Pro" followed by more text
    // would not match.
    for (const char* line : {"Name=Velumo Pro\n", "Exec=velumo %U\n", "Icon=" VELUMO_DESKTOP_ID "\n",
                             "MimeType=application/pdf;x-scheme-handler/velumo;\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_NE(text.find("\nComment="), std::string::npos);
    auto validate = test::run_process("desktop-file-validate", {entry.string()});
    EXPECT_EQ(validate.exit_code, 0) << validate.out << validate.err;
    // The validator can print hints or warnings and still exit with zero, so its output must be
    // empty too.
    EXPECT_EQ(validate.out + validate.err, "");

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const auto icon = prefix / "share/icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) /
                          "apps" / (VELUMO_DESKTOP_ID ".png");
        const QImage image(QString::fromStdString(icon.string()));
        // An icon that is missing or cannot be read loads as a null image of size 0x0, so this one
        // check covers presence and dimensions.
        EXPECT_EQ(image.size(), QSize(size, size)) << icon;
    }
}

// velumo-cli hands what it does not take itself (help, the commands that read images, print,
// sign or go online) to the program installed beside it.
TEST(Install, TheCommandLineFindsTheProgramItHandsCommandsTo) {
    auto r = test::run_process((installed() / "bin/velumo-cli").string(), {"--help"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("velumo-cli from-images"), std::string::npos) << r.out;
}

TEST(Install, TheInstalledProgramFindsItsFontFromAnotherFolder) {
    const fs::path& prefix = installed();
    const fs::path elsewhere = test::scratch_dir();
    const std::string out = (elsewhere / "yazili.pdf").string();
    // The program is started with the scratch folder as its working directory, so a font path
    // relative to the source tree would not resolve.
    auto r = test::run_process((prefix / "bin/velumo-cli").string(),
                               {"text-box", (test::shared_dir() / "fixtures-tr/lo-rapor.pdf").string(), "--page", "1",
                                "--rect", "50,50,300,100", "--text", "Kurulumdan yazı: ğüşıöç", "-o", out},
                               {}, {{"VELUMO_ROOT", ""}}, elsewhere.string());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // pdffonts reads the written PDF, which shows that the font was really used and not just that
    // the command succeeded.
    auto fonts = test::run_process("pdffonts", {out});
    EXPECT_NE(fonts.out.find("NotoSans"), std::string::npos) << fonts.out;
}

}  // namespace
}  // namespace velumo
