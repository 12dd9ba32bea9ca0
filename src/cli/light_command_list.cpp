/*
 * Lists the commands this program runs itself. The list serves as lookup table and as help text:
 * run_elsewhere and find_command search it by name, and print_usage prints it in this order. A
 * command left out, such as image or ocr, is handed to the full program by run_elsewhere.
 */
#include "command.h"

namespace velumo::cli {

// Those that need MuPDF and Qt Core only.
const std::vector<Command>& light_command_list() {
    // Built on the first call and kept until the program ends, so the reference returned here and
    // the Command pointer find_command takes from it stay valid.
    static const std::vector<Command> light = {
        info_command(),
        paragraph_command(),
        replace_paragraph_command(),
        words_command(),
        search_command(),
        rotate_command(),
        delete_pages_command(),
        insert_blank_command(),
        duplicate_command(),
        reorder_command(),
        crop_command(),
        extract_command(),
        merge_command(),
        new_blank_command(),
        highlight_command(),
        underline_command(),
        strike_command(),
        note_command(),
        text_box_command(),
        update_text_box_command(),
        rect_command(),
        ink_command(),
        redact_command(),
        move_annot_command(),
        delete_annot_command(),
        add_field_command(),
        add_checkbox_command(),
        add_radio_command(),
        add_combo_command(),
        fields_command(),
        set_field_command(),
        move_field_command(),
        delete_field_command(),
        watermark_command(),
        header_footer_command(),
        protect_command(),
        unprotect_command(),
        set_metadata_command(),
        export_png_command(),
        export_png_all_command(),
        export_text_command(),
    };
    return light;
}

}  // namespace velumo::cli
