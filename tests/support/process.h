#pragma once
// Runs another program as a separate process: velumo-cli as scripts use it, and independent
// readers (qpdf, poppler) that check what the program wrote.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace velumo::test {

struct ProcessResult {
    int exit_code = -1;
    bool crashed = false;  // ended by a signal or did not finish in time
    std::string out;
    std::string err;
};

// `env` adds to this process's environment; `working_dir`, when given, is where the program starts;
// `stack_bytes`, when given, limits the program's stack (a shallow recursion then shows where a
// deep one would overflow the usual 8 MB).
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& stdin_text = {}, const std::map<std::string, std::string>& env = {},
                          const std::string& working_dir = {}, std::size_t stack_bytes = 0);

}  // namespace velumo::test
