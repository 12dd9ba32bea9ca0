#include "signature_commands.h"

namespace velumo::app {

void SignatureCommands::sign_certificate() {}

}  // namespace velumo::app
