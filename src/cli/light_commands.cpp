/*
 * Runs a listed command in this process and passes everything else, a bare call and --help
 * included, to the full program with the same arguments.
 */
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "command.h"

namespace velumo::cli {

namespace fs = std::filesystem;

const std::vector<Command>& commands() { return light_command_list(); }

namespace {

// Beside this program in the build, in its private folder once installed.
fs::path full_program() {
    // With an error_code a failed lookup does not throw. Installed as /usr/bin/velumo-cli, this
    // leads to /usr/libexec/velumo-pro/velumo-cli-all.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path beside = self.parent_path() / "velumo-cli-all";
    if (fs::exists(beside, error))
        return beside;
    return self.parent_path().parent_path() / "libexec" / "velumo-pro" / "velumo-cli-all";
}

}  // namespace

std::optional<int> run_elsewhere(int argc, char** argv) {
    if (argc >= 2)
        for (const Command& command : commands())
            if (command.name == argv[1])
                return std::nullopt;
    // execv returns only when it fails; on success the other program's exit status becomes this
    // one's.
    const fs::path program = full_program();
    ::execv(program.c_str(), argv);
    std::cerr << "Velumo Pro'nun komut satırı programı eksik: " << program.string() << "\n";
    return 1;
}

}  // namespace velumo::cli
