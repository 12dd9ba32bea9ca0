/*
 * Runs the recognition engine as a child process and turns its outcome into PDF bytes or a
 * Failure. The constructor starts the program and registers its process id with the scratch folder
 * without waiting for a result. finish() then blocks until the program ends, unregisters the id
 * and reads the output file. The program's messages go through a log file, whose last lines become
 * the detail of a failure.
 */
#include "ocr_process.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>

#include "core/child_environment.h"
#include "core/errors.h"

namespace velumo::engine {

namespace {

namespace fs = std::filesystem;

QString qt_path(const fs::path& path) { return QString::fromStdU16String(path.u16string()); }

// The end of what the program wrote about its trouble: its last few lines.
std::string complaint(const fs::path& messages) {
    QFile file(qt_path(messages));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    // A line of blanks or a lone carriage return becomes empty only by trimming, after
    // SkipEmptyParts has done its work.
    lines.removeAll(QString());
    // Of five lines, mid(2) keeps the last three; with two lines the lower bound of 0 keeps both.
    return lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(' ').toStdString();
}

Failure page_failure(int page_number, const std::string& detail) {
    std::string message = "Sayfa " + std::to_string(page_number) + " tanınamadı.";
    if (!detail.empty())
        message += " " + detail;
    return Failure(message);
}

}  // namespace

// concat() appends to the whole name where replace_extension() would cut it: "page.1" gives
// "page.1.pdf".
PageRecognition::PageRecognition(ScratchFolder& folder, const fs::path& engine, const fs::path& image,
                                 const fs::path& output_base, const std::string& language, int dpi)
    : folder_(folder), output_(fs::path(output_base).concat(".pdf")), messages_(fs::path(output_base).concat(".log")) {
    QProcessEnvironment environment = child_environment();
    environment.insert("OMP_THREAD_LIMIT", "1");
    process_.setProcessEnvironment(environment);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(qt_path(messages_));
    process_.start(qt_path(engine), {qt_path(image), qt_path(output_base), "-l", QString::fromStdString(language),
                                     "--dpi", QString::number(dpi), "-c", "textonly_pdf=1", "pdf"});
    pid_ = process_.processId();
    folder_.track(pid_);
}

PageRecognition::~PageRecognition() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(-1);
    }
    ended();
}

void PageRecognition::ended() {
    folder_.untrack(pid_);
    pid_ = 0;
}

mu::Bytes PageRecognition::finish(int page_number) {
    const bool finished = process_.waitForFinished(-1);
    ended();
    // waitForFinished() also returns false for a process that had already ended, so only the error
    // tells that it never started.
    if (!finished && process_.error() == QProcess::FailedToStart)
        throw page_failure(page_number, "Metin tanıma motoru çalıştırılamadı.");
    // After a crash the exit code means nothing, so this comes before the code is looked at.
    if (process_.exitStatus() != QProcess::NormalExit)
        throw page_failure(page_number, "Metin tanıma motoru yarıda kesildi.");
    if (process_.exitCode() != 0)
        throw page_failure(page_number, complaint(messages_));
    QFile output(qt_path(output_));
    if (!output.open(QIODevice::ReadOnly))
        throw page_failure(page_number, complaint(messages_));
    const QByteArray data = output.readAll();
    return mu::Bytes(data.begin(), data.end());
}

}  // namespace velumo::engine
