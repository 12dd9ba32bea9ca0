#include "barrier.h"

#include <QMessageBox>
#include <QWidget>

#include <iostream>

#include "core/brand.h"
#include "core/errors.h"

namespace velumo::app {

void report_failure(QWidget* parent, const QString& lead, std::exception_ptr error) {
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = "Bilinmeyen hata.";
    }
    std::cerr << lead.toStdString() << " " << message.toStdString() << std::endl;
    try {
        QMessageBox::warning(parent, brand::APP_NAME, lead + "\n\n" + message);
    } catch (...) {
        // Showing the box failed too (memory ran out): standard error already has the failure.
    }
}

}  // namespace velumo::app
