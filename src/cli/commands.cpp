#include "command.h"

namespace velumo::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        info_command(),
        paragraph_command(),
        replace_paragraph_command(),
        words_command(),
    };
    return all;
}

}  // namespace velumo::cli
