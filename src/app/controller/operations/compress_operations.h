#pragma once
// "PDF küçült" as background work: the document is measured as saving would write it, shrunk and
// measured again on the worker, from a copy of its bytes; the window applies the result.

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <cstdint>

#include "controller/background_jobs.h"
#include "core/shrink_levels.h"

namespace velumo::app {

class DocumentController;

// The job's result. A size that cannot be measured is a result of its own, not a failure of the
// job: the window words it differently, and the document stays as it was either way.
struct ShrinkResult {
    QString size_error;   // set when a measure failed; then nothing else is
    QByteArray document;  // the shrunk document, for replace_document
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    int count = 0;    // image objects re-encoded
    QString summary;  // "{before} → {after}. {count} resim yeniden sıkıştırıldı."
    QString removed;  // "Gereksiz veriler kaldırıldı: {size}.", or empty
};

// Takes the document and its save options (pending protection included) now; the job returns a
// ShrinkResult. A failure of the shrink itself fails the job.
BackgroundJobs::Job shrink_job(DocumentController& controller, const ShrinkLevel& level);

}  // namespace velumo::app

Q_DECLARE_METATYPE(velumo::app::ShrinkResult)
