/*
 * Turns a caught exception into text on standard error and a warning box, or into nothing for a
 * Cancelled. report_failure rethrows the exception to learn its type; message_of writes the
 * details to the stream and returns the user's line for the box.
 */
#include "barrier.h"

#include <QMessageBox>
#include <QWidget>

#include <iostream>

#include "core/brand.h"
#include "core/error_text.h"
#include "core/errors.h"

namespace velumo::app {

QString message_of(const std::exception& error, const QString& lead) {
    const std::string message = user_message(error);
    const std::string detail = failure_detail(error);
    std::cerr << lead.toStdString() << " " << message << (detail.empty() ? "" : "\n  " + detail) << std::endl;
    return QString::fromStdString(message);
}

void report_failure(QWidget* parent, const QString& lead, std::exception_ptr error) {
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        return;
    } catch (const std::exception& e) {
        message = message_of(e, lead);
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to show.
        message = "Bilinmeyen hata.";
        std::cerr << lead.toStdString() << " " << message.toStdString() << std::endl;
    }
    try {
        QMessageBox::warning(parent, brand::APP_NAME, lead + "\n\n" + message);
    } catch (...) {
        // Showing the box failed too (memory ran out): standard error already has the failure.
    }
}

}  // namespace velumo::app
