#include "export_commands.h"

namespace velumo::app {

void ExportCommands::export_png() {}
void ExportCommands::export_png_all() {}
void ExportCommands::export_text() {}
void ExportCommands::export_docx() {}
void ExportCommands::print_doc() {}

}  // namespace velumo::app
