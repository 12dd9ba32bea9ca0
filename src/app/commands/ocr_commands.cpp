#include "ocr_commands.h"

namespace velumo::app {

void OcrCommands::run_ocr() {}

}  // namespace velumo::app
