// velumo-cli: the engine's operations without the window, for scripts and checks.
// Exit status: 0 done, 1 failed (a Turkish line on standard error, and a library's own words about
// the failure on a second line when there are any), 2 malformed command line.

#include <clocale>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "operations/failures.h"
#include "operations/main_context.h"

namespace {

using velumo::cli::Command;

void print_usage(std::ostream& out) {
    out << "Kullanım:\n";
    for (const Command& c : velumo::cli::commands())
        out << "  velumo-cli " << c.usage << "\n";
    out << "Parola korumalı belgelerde parola VELUMO_PASSWORD ortam değişkeninden ya da --password-stdin ile\n"
           "standart girdiden okunur. protect yeni parolaları VELUMO_NEW_PASSWORD ve VELUMO_NEW_OWNER_PASSWORD\n"
           "ortam değişkenlerinden alır.\n";
}

// A message on one line, whatever MuPDF put into it.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

void report(const std::string& message, const std::string& detail = {}) {
    std::cerr << one_line(message) << "\n";
    if (!detail.empty())
        std::cerr << one_line(detail) << "\n";
}

const Command* find_command(const std::string& name) {
    for (const Command& c : velumo::cli::commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

int run(int argc, char** argv) {
    if (const std::optional<int> status = velumo::cli::run_elsewhere(argc, argv))
        return *status;
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        print_usage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    const Command* command = find_command(argv[1]);
    if (!command) {
        std::cerr << "Bilinmeyen komut: " << one_line(argv[1]) << "\nYardım için: velumo-cli --help\n";
        return 2;
    }
    velumo::cli::OptionSpec options = command->options;
    options.flags.push_back("password-stdin");
    try {
        velumo::cli::Args args(std::vector<std::string>(argv + 2, argv + argc), options, command->positionals,
                               command->more_positionals);
        velumo::ops::MainContext context;
        return command->run(args);
    } catch (const velumo::cli::UsageError& e) {
        std::cerr << e.what() << "\nKullanım: velumo-cli " << command->usage << "\n";
        return 2;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Numbers in PDF syntax must never get a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        const velumo::ops::FailureReport failure = velumo::ops::report_of(e);
        report(failure.message, failure.detail);
    }
    return 1;
}
