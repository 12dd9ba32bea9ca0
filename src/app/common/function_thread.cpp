/*
 * Runs the stored job on the new thread and turns its return value or its exception into a signal.
 * An exception leaving run() would end the program.
 */
#include "function_thread.h"

#include <exception>

#include "barrier.h"

namespace velumo::app {

FunctionThread::FunctionThread(Job fn, QObject* parent) : QThread(parent), fn_(std::move(fn)) {}

void FunctionThread::run() {
    try {
        QVariant result = fn_([this](int value, int total) { emit progress(value, total); });
        emit succeeded(result);
    } catch (const std::exception& e) {
        emit failed(message_of(e, kFailedLead));
    } catch (...) {
        emit failed("Bilinmeyen hata.");
    }
}

}  // namespace velumo::app
