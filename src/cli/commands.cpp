#include "command.h"

namespace velumo::cli {

// The light ones first, then those that need the image library, printing, the network or signing.
const std::vector<Command>& commands() {
    static const std::vector<Command> all = [] {
        std::vector<Command> list = light_command_list();
        for (Command command :
             {from_images_command(), image_command(), redact_search_command(), sanitize_command(),
              open_target_command(), check_update_command(), sign_command(), signatures_command(),
              export_docx_command(), print_pdf_command(), compress_command(), ocr_command(), compare_command()})
            list.push_back(std::move(command));
        return list;
    }();
    return all;
}

std::optional<int> run_elsewhere(int, char**) { return std::nullopt; }

}  // namespace velumo::cli
