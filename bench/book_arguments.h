#pragma once
// The command line of the benchmarks that read a real book: [--runs N] [PDF], by default three
// runs of the corpus's 352-page book.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velumo::bench {

struct BookArguments {
    int runs = 3;
    std::string book = std::string(VELUMO_SHARED_DIR) + "/corpus/large/freeculture-352p.pdf";
};

inline BookArguments book_arguments(int argc, char** argv) {
    BookArguments arguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            arguments.runs = std::max(1, std::atoi(argv[++i]));
        else
            arguments.book = argv[i];
    }
    return arguments;
}

}  // namespace velumo::bench
