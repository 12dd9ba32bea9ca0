#include "protection_commands.h"

namespace velumo::app {

void ProtectionCommands::set_password() {}
void ProtectionCommands::clear_password() {}
void ProtectionCommands::edit_metadata() {}

}  // namespace velumo::app
