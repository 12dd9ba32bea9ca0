#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace velumo {
namespace {

// velumo-cli starts in a few milliseconds because it loads MuPDF and Qt Core only: a command that
// needs the image library, printing, the network or signing runs in velumo-cli-all. A reference
// to any of them from the commands it takes would bring that library back to every start.
TEST(Startup, TheCommandLineLoadsNoneOfTheLibrariesItsCommandsDoNotNeed) {
    const auto r = test::run_process("readelf", {"--dynamic", VELUMO_CLI});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* library : {"libvips", "libQt6Gui", "libQt6PrintSupport", "libcurl", "libcrypto", "libzip"})
        EXPECT_EQ(r.out.find(library), std::string::npos) << library;
    EXPECT_NE(r.out.find("libQt6Core"), std::string::npos);
}

// What it does not take, it hands over with the same arguments.
TEST(Startup, OtherCommandsAndHelpRunInTheFullProgram) {
    const auto help = test::run_process(VELUMO_CLI, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("velumo-cli sign FILE"), std::string::npos) << help.out;
    const auto unknown = test::run_process(VELUMO_CLI, {"bilinmeyen"});
    EXPECT_EQ(unknown.exit_code, 2);
    const auto offline = test::run_process(VELUMO_CLI, {"open-target", "velumo:/tmp/belge.pdf"});
    EXPECT_EQ(offline.exit_code, 0) << offline.err;
    EXPECT_EQ(offline.out, "/tmp/belge.pdf\n");
}

}  // namespace
}  // namespace velumo
