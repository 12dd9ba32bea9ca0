/*
 * Drives velumo-cli from outside as a child process and compares exit code, stdout and stderr with
 * what a user would see. The update tests start a local HTTP server with canned bodies per path
 * and hand its address over through --base or a settings file. The remaining tests feed in unusual
 * arguments, where exit code 2 marks a command line that was not accepted. Files that a test
 * writes go into a scratch directory.
 */
#include <gtest/gtest.h>

#include <QJsonObject>

#include <filesystem>
#include <fstream>

#include "support/local_http_server.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace velumo {
namespace {

test::ProcessResult run_cli(const std::vector<std::string>& args, const std::string& working_dir = {}) {
    // The loopback address bypasses proxies and http_proxy is emptied, so a proxy set on the
    // machine can't catch requests meant for the local server.
    return test::run_process(VELUMO_CLI, args, {}, {{"no_proxy", "127.0.0.1"}, {"http_proxy", ""}}, working_dir);
}

TEST(OpenTargetCommand, PrintsTheTargetOnOneLineAndNothingForNothing) {
    const std::pair<std::string, std::string> cases[] = {
        {"velumo:?url=https%3A%2F%2Fornek.com.tr%2Fa.pdf", "https://ornek.com.tr/a.pdf\n"},
        {"velumo://open?path=%2FUsers%2Fkullanici%2Fa.pdf", "/Users/kullanici/a.pdf\n"},
        {"velumo:///open/Users/kullanici/a.pdf", "/Users/kullanici/a.pdf\n"},
        {"velumo:/open//Users/kullanici/a.pdf", "/Users/kullanici/a.pdf\n"},
        {"velumo://open/Users/kullanici/a.pdf", "/Users/kullanici/a.pdf\n"},
        {"/Users/kullanici/a.pdf", "/Users/kullanici/a.pdf\n"},
        {"velumo:?url=", ""},
    };
    for (const auto& [value, printed] : cases) {
        auto r = run_cli({"open-target", value});
        EXPECT_EQ(r.exit_code, 0) << value << ": " << r.err;
        EXPECT_EQ(r.out, printed) << value;
    }
    // The bare "--" ends the options; without it the leading dash would make the file name look
    // like one.
    EXPECT_EQ(run_cli({"open-target", "--", "-tire.pdf"}).out, "-tire.pdf\n");
}

TEST(CheckUpdateCommand, PrintsTheFirstNewerVersionOrGuncel) {
    // The 2.2.0 at /v1/update is not what gets printed; the 2.3.0 at /update.json is. The expected
    // line needs a build older than 2.3.0, so the numbers here must grow along with the program's
    // version.
    test::LocalHttpServer server(
        {{"/v1/update", QJsonObject{{"body", R"({"version": "2.2.0", "url": "https://ornek.com/eski"})"}}},
         {"/update.json", QJsonObject{{"body", R"({"version": "2.3.0", "url": "https://ornek.com/indir"})"}}}});
    auto found = run_cli({"check-update", "--base", server.url().toStdString()});
    EXPECT_EQ(found.exit_code, 0) << found.err;
    EXPECT_EQ(found.out, "2.3.0 https://ornek.com/indir\n");

    // "ok": false outweighs the version beside it: 2.3.0 was printed as newer above, yet here the
    // result is "güncel".
    test::LocalHttpServer refusing({{"/v1/update", QJsonObject{{"body", R"({"ok": false, "version": "2.3.0"})"}}}});
    EXPECT_EQ(run_cli({"check-update", "--base", refusing.url().toStdString()}).out, "güncel\n");

    // Nobody answering is no "up to date".
    auto nowhere = run_cli({"check-update", "--base", "http://127.0.0.1:" + std::to_string(test::closed_port())});
    EXPECT_EQ(nowhere.exit_code, 1) << nowhere.err;
    // A failed check keeps stdout empty, so a script reading it can't take the failure for
    // "güncel".
    EXPECT_EQ(nowhere.out, "");
    EXPECT_EQ(nowhere.err, "Güncellemeler denetlenemedi. İnternet bağlantınızı kontrol edin.\n");

    auto wrong = run_cli({"check-update", "--base", "ftp://ornek.com"});
    EXPECT_EQ(wrong.exit_code, 1);
    EXPECT_NE(wrong.err.find("--base"), std::string::npos) << wrong.err;
}

// Without --base the address the editor is set to ask is asked.
TEST(CheckUpdateCommand, WithoutABaseAsksTheConfiguredService) {
    test::LocalHttpServer server(
        {{"/v1/update", QJsonObject{{"body", R"({"version": "2.4.0", "url": "https://ornek.com/yeni"})"}}}});
    // XDG_CONFIG_HOME points into a scratch directory, so the command reads this server's address
    // and not the settings of whoever runs the tests.
    const auto home = test::scratch_dir();
    std::filesystem::create_directories(home / "VelumoPro");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the command starts.
    std::ofstream(home / "VelumoPro/Velumo Pro.conf")
        << "[General]\nupdate_base_url=" << server.url().toStdString() << "\n";
    const std::map<std::string, std::string> env = {
        {"no_proxy", "127.0.0.1"}, {"http_proxy", ""}, {"XDG_CONFIG_HOME", home.string()}};
    // run_cli has a fixed environment without XDG_CONFIG_HOME, so the process is started directly.
    const auto r = test::run_process(VELUMO_CLI, {"check-update"}, {}, env);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "2.4.0 https://ornek.com/yeni\n");
    EXPECT_EQ(server.requests().value(0), "/v1/update");
}

TEST(CommandLine, AWrongCommandGetsOneLineAndWhereHelpIs) {
    const auto r = run_cli({"sil", "belge.pdf"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "Bilinmeyen komut: sil\nYardım için: velumo-cli --help\n");
    EXPECT_EQ(r.out, "");
}

TEST(CommandLine, APageNumberMayBeWrittenWithAPlus) {
    const auto dir = test::scratch_dir();
    const std::string input = (test::shared_dir() / "fixtures-tr/lo-rapor.pdf").string();
    const std::string out = (dir / "sayfa.png").string();
    const auto plus = run_cli({"export-png", input, "--page", "+2", "-o", out});
    EXPECT_EQ(plus.exit_code, 0) << plus.err;
    EXPECT_TRUE(std::filesystem::exists(out));
    // The picture from the accepted run is still at this path, so these cases are judged by exit
    // code alone.
    for (const char* wrong : {"+-2", "+", "++2", "2+"})
        EXPECT_EQ(run_cli({"export-png", input, "--page", wrong, "-o", out}).exit_code, 2) << wrong;
}

TEST(EndOfOptions, AFileNamedLikeAnOptionIsAFile) {
    const auto dir = test::scratch_dir();
    std::filesystem::copy_file(test::shared_dir() / "fixtures-tr/lo-rapor.pdf", dir / "-o");
    // The scratch directory is the working directory so that the file can be given as a bare "-o";
    // with a full path the argument would not start with a dash.
    auto r = run_cli({"info", "--", "-o"}, dir.string());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Sayfa sayısı: 2"), std::string::npos) << r.out;
    // without "--" the same name is an option
    EXPECT_EQ(run_cli({"info", "-o"}, dir.string()).exit_code, 2);
    // and "--" itself can be a file after the first one
    std::filesystem::copy_file(dir / "-o", dir / "--");
    // The first "--" ends the options and the second is the input file. The "-o" stands before
    // both, so it still names the output.
    EXPECT_EQ(run_cli({"rotate", "--delta", "90", "-o", "out.pdf", "--", "--"}, dir.string()).exit_code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "out.pdf"));
}

}  // namespace
}  // namespace velumo
