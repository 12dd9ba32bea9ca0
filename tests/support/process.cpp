/*
 * Starts a program through QProcess, feeds it all of its input, waits for it to end and collects
 * exit code, output and errors. The stack limit, folder and environment are set before the start,
 * as they have no effect on a program already running.
 */
#include "process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <sys/resource.h>

namespace velumo::test {

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::string& stdin_text, const std::map<std::string, std::string>& env,
                          const std::string& working_dir, std::size_t stack_bytes) {
    QProcess process;
    if (stack_bytes > 0)
        process.setChildProcessModifier([stack_bytes] {
            // Runs in the child before the program is loaded, so the test process keeps its own
            // stack limit.
            const rlimit limit{stack_bytes, stack_bytes};
            ::setrlimit(RLIMIT_STACK, &limit);
        });
    if (!working_dir.empty())
        process.setWorkingDirectory(QString::fromStdString(working_dir));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Passwords set in the developer's shell must not reach the program; env is applied
    // afterwards, so a test can still pass one.
    environment.remove("VELUMO_PASSWORD");
    environment.remove("VELUMO_CERT_PASSWORD");
    for (const auto& [key, value] : env)
        environment.insert(QString::fromStdString(key), QString::fromStdString(value));
    process.setProcessEnvironment(environment);
    QStringList arguments;
    for (const auto& a : args)
        arguments << QString::fromStdString(a);
    process.start(QString::fromStdString(program), arguments);
    process.write(stdin_text.data(), static_cast<qint64>(stdin_text.size()));
    // Without end of input, a program reading stdin to its end would wait until the timeout.
    process.closeWriteChannel();
    ProcessResult result;
    // Also false when the program could not be started, which then counts as crashed.
    if (!process.waitForFinished(120'000)) {
        process.kill();
        process.waitForFinished();
        result.crashed = true;
    }
    result.crashed = result.crashed || process.exitStatus() != QProcess::NormalExit;
    result.exit_code = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

}  // namespace velumo::test
