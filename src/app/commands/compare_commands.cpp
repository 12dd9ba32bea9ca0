#include "compare_commands.h"

namespace velumo::app {

void CompareCommands::compare_pdf() {}

}  // namespace velumo::app
