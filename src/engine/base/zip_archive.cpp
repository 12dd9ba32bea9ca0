#include "zip_archive.h"

#include <zip.h>

#include <memory>

#include "core/errors.h"

namespace velumo::engine {

namespace {

[[noreturn]] void fail(zip_error_t* error) { throw Failure("ZIP arşivi oluşturulamadı.", zip_error_strerror(error)); }

struct SourceUnref {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Source = std::unique_ptr<zip_source_t, SourceUnref>;

// Writes the entries into the archive that `target` holds; the archive is closed on success.
void fill(zip_source_t* target, const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_t, ArchiveDiscard> archive(zip_open_from_source(target, ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(target);  // not taken over when opening fails
        fail(&error);
    }
    for (const ZipEntry& entry : entries) {
        zip_source_t* data = zip_source_buffer(archive.get(), entry.data.data(), entry.data.size(), 0);
        if (!data)
            fail(zip_get_error(archive.get()));
        zip_int64_t index = zip_file_add(archive.get(), entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            fail(zip_get_error(archive.get()));
        }
        const auto at = static_cast<zip_uint64_t>(index);
        // A plain file readable by all, writable by its owner, for whoever unpacks the archive.
        if (zip_set_file_compression(archive.get(), at, entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_external_attributes(archive.get(), at, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0)
            fail(zip_get_error(archive.get()));
    }
    if (zip_close(archive.get()) != 0)
        fail(zip_get_error(archive.get()));
    archive.release();  // closed, and freed by zip_close
}

mu::Bytes contents(zip_source_t* source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        fail(zip_source_error(source));
    mu::Bytes bytes(stat.size);
    if (zip_source_open(source) != 0)
        fail(zip_source_error(source));
    zip_int64_t read = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
        fail(zip_source_error(source));
    return bytes;
}

}  // namespace

mu::Bytes zip_archive(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    Source target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target)
        fail(&error);
    // The archive takes one reference and drops it when closed; this one keeps the result.
    zip_source_keep(target.get());
    fill(target.get(), entries);
    return contents(target.get());
}

}  // namespace velumo::engine
