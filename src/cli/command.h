#pragma once
// One velumo-cli command: its name, usage line, options and handler. Commands are listed in
// commands.cpp; each lives in its own file.

#include <optional>
#include <string_view>
#include <vector>

#include "cli_args.h"

namespace velumo::cli {

struct Command {
    std::string_view name;
    std::string_view usage;         // shown after "velumo-cli "
    std::size_t positionals = 1;    // FILE, usually
    OptionSpec options;             // --password-stdin is added to every command
    int (*run)(const Args& args);   // returns the exit status; throws on failure
    bool more_positionals = false;  // positionals is the least number
};

// The commands this program takes: all of them in velumo-cli-all (commands.cpp); in velumo-cli
// (light_commands.cpp) those that need neither the image library nor printing, the network or
// signing, so that it starts without loading them.
const std::vector<Command>& commands();
// velumo-cli hands a command line it does not take (or a call for help) to velumo-cli-all and
// returns its status when that cannot be started; nothing otherwise, and always in velumo-cli-all.
std::optional<int> run_elsewhere(int argc, char** argv);
// The commands velumo-cli takes itself.
const std::vector<Command>& light_command_list();

// Declared here, defined in each command's file.
Command info_command();
Command rotate_command();
Command delete_pages_command();
Command insert_blank_command();
Command duplicate_command();
Command reorder_command();
Command crop_command();
Command extract_command();
Command merge_command();
Command from_images_command();
Command new_blank_command();
Command paragraph_command();
Command replace_paragraph_command();
Command words_command();
Command search_command();
Command highlight_command();
Command underline_command();
Command strike_command();
Command note_command();
Command text_box_command();
Command update_text_box_command();
Command image_command();
Command rect_command();
Command ink_command();
Command redact_command();
Command redact_search_command();
Command sanitize_command();
Command move_annot_command();
Command delete_annot_command();
Command add_field_command();
Command add_checkbox_command();
Command add_radio_command();
Command add_combo_command();
Command fields_command();
Command set_field_command();
Command move_field_command();
Command delete_field_command();
Command export_png_command();
Command export_png_all_command();
Command export_text_command();
Command export_docx_command();
Command print_pdf_command();
Command compress_command();
Command ocr_command();
Command compare_command();
Command open_target_command();
Command check_update_command();
Command watermark_command();
Command header_footer_command();
Command protect_command();
Command unprotect_command();
Command set_metadata_command();
Command sign_command();
Command signatures_command();

}  // namespace velumo::cli
