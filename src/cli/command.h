#pragma once
// One velumo-cli command: its name, usage line, options and handler. Commands are listed in
// commands.cpp; each lives in its own file.

#include <string_view>
#include <vector>

#include "cli_args.h"

namespace velumo::cli {

struct Command {
    std::string_view name;
    std::string_view usage;        // shown after "velumo-cli "
    std::size_t positionals = 1;   // FILE, usually
    OptionSpec options;            // --password-stdin is added to every command
    int (*run)(const Args& args);  // returns the exit status; throws on failure
    bool more_positionals = false; // positionals is the least number
};

const std::vector<Command>& commands();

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

}  // namespace velumo::cli
