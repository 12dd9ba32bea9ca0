// Commands whose work arrives with later parts of the program. Each is already wired to its menu
// entry and buttons, so the surfaces are complete; until then it does nothing.

#include "main_window.h"

namespace velumo::app {

void MainWindow::header_footer() {}
void MainWindow::watermark() {}
void MainWindow::run_ocr() {}
void MainWindow::compare_pdf() {}
void MainWindow::compress() {}
void MainWindow::set_password() {}
void MainWindow::clear_password() {}
void MainWindow::edit_metadata() {}
void MainWindow::sign_certificate() {}
void MainWindow::email_document() {}
void MainWindow::print_doc() {}
void MainWindow::export_png() {}
void MainWindow::export_png_all() {}
void MainWindow::export_text() {}
void MainWindow::export_docx() {}
void MainWindow::check_updates(bool) {}


}  // namespace velumo::app
