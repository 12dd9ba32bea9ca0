#include "command.h"

namespace velumo::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        info_command(),
    };
    return all;
}

}  // namespace velumo::cli
