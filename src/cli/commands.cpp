#include "command.h"

namespace velumo::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        info_command(),         paragraph_command(), replace_paragraph_command(), words_command(), search_command(),
        rotate_command(),       delete_pages_command(), insert_blank_command(),  duplicate_command(),
        reorder_command(),      crop_command(),         extract_command(),       from_images_command(),
        new_blank_command(),
    };
    return all;
}

}  // namespace velumo::cli
