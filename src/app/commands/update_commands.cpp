#include "update_commands.h"

namespace velumo::app {

void UpdateCommands::check_updates(bool) {}

}  // namespace velumo::app
