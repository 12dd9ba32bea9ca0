#include "compress_commands.h"

namespace velumo::app {

void CompressCommands::compress() {}

}  // namespace velumo::app
