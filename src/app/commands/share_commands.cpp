#include "share_commands.h"

namespace velumo::app {

void ShareCommands::email_document() {}

}  // namespace velumo::app
