/*
 * Measures, shrinks and measures again, all inside one job that owns its copy of the document and
 * save options. Both sizes come from engine::serialise() with the same options, which makes them
 * comparable. Errors while measuring become a ShrinkResult with size_error set, while errors from
 * opening or shrinking leave the job as exceptions.
 */
#include "compress_operations.h"

#include <QVariant>

#include <exception>

#include "controller/document_controller.h"
#include "core/error_text.h"
#include "engine/compress/compress.h"
#include "session/saving.h"
#include "session/session.h"

namespace velumo::app {

namespace {

// STEPS is the number of steps, so progress runs 0 of 3, 1 of 3, 2 of 3 and ends at 3 of 3.
enum Step { MEASURE_BEFORE, SHRINK, MEASURE_AFTER, STEPS };

// Starts from a fresh result, so a failed second measure does not pass on the `before` size
// already stored.
ShrinkResult size_unknown(const std::exception& e) {
    ShrinkResult result;
    result.size_error = QString::fromStdString(user_message(e));
    return result;
}

}  // namespace

BackgroundJobs::Job shrink_job(DocumentController& controller, const ShrinkLevel& level) {
    engine::SaveJob job = save_job(controller.session());
    const engine::ShrinkTarget target{level.max_edge, level.quality, level.ppi};
    return [job = std::move(job), target](const std::function<void(int, int)>& report) {
        ShrinkResult result;
        report(MEASURE_BEFORE, STEPS);
        try {
            result.before = engine::serialise(job).size();
        } catch (const std::exception& e) {
            return QVariant::fromValue(size_unknown(e));
        }
        report(SHRINK, STEPS);
        mu::Document doc = mu::Document::open_bytes(job.document);
        const engine::ShrinkReport shrinking = engine::shrink_document(doc, target);
        mu::WriteOptions plain;  // as the session keeps its snapshots
        plain.keep_id = true;
        engine::SaveJob shrunk{doc.write(plain), job.options, nullptr};
        report(MEASURE_AFTER, STEPS);
        try {
            result.after = engine::serialise(shrunk).size();
        } catch (const std::exception& e) {
            // A document that cannot be written as saving writes it is not put in place.
            return QVariant::fromValue(size_unknown(e));
        }
        report(STEPS, STEPS);
        // The bytes handed back are the shrunk document before serialise(); the serialised form
        // was needed only for its size.
        result.document =
            QByteArray(reinterpret_cast<const char*>(shrunk.document.data()), qsizetype(shrunk.document.size()));
        result.count = shrinking.images;
        result.summary = QString::fromStdString(engine::shrink_summary(result.before, result.after, result.count));
        result.removed = QString::fromStdString(engine::removed_data_line(result.before, result.after, shrinking));
        return QVariant::fromValue(result);
    };
}

}  // namespace velumo::app
