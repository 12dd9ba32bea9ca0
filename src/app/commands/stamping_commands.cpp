#include "stamping_commands.h"

namespace velumo::app {

void StampingCommands::watermark() {}
void StampingCommands::header_footer() {}

}  // namespace velumo::app
