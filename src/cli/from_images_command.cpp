// velumo-cli from-images IMAGE... -o OUT: one A4 page per image (BMP, GIF, JPEG, PNG, TIFF, WebP).

#include "command.h"
#include "engine/pages/new_documents.h"
#include "input.h"

namespace velumo::cli {

namespace {

int run(const Args& args) {
    args.require("o");
    return write_new_document(args, engine::pages_from_images(args.positionals()));
}

}  // namespace

Command from_images_command() { return {"from-images", "from-images IMAGE... -o OUT", 1, {{"o"}, {}}, run, true}; }

}  // namespace velumo::cli
