#include "document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "equal_objects.h"
#include "error.h"
#include "file_version.h"
#include "memory_output.h"
#include "object_headers.h"
#include "object_trees.h"
#include "page_tree.h"
#include "unreadable_objects.h"

namespace velumo::mu {

namespace {

// Every update appended to a snapshot is one more cross-reference section for MuPDF to search;
// past this many, a snapshot is written whole again.
constexpr int kMaxSections = 256;

std::uint64_t next_document_id() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Clears memory that held a password; volatile so the compiler cannot skip it.
void wipe(void* memory, std::size_t size) noexcept {
    auto* p = static_cast<volatile unsigned char*>(memory);
    while (size--)
        *p++ = 0;
}

// The write options hold the passwords in clear; they are wiped however the write ends.
struct WipedOptions {
    pdf_write_options opts = pdf_default_write_options;
    WipedOptions() = default;
    WipedOptions(const WipedOptions&) = delete;
    WipedOptions& operator=(const WipedOptions&) = delete;
    ~WipedOptions() { wipe(&opts, sizeof opts); }
};

void copy_password(char (&target)[128], const std::string& password) {
    if (password.size() >= sizeof target)
        throw std::invalid_argument("Parola çok uzun.");
    std::memcpy(target, password.c_str(), password.size() + 1);
}

}  // namespace

Document::Document(pdf_document* doc, std::optional<PdfBytes> source)
    : ctx_(current_context()), doc_(doc), id_(next_document_id()), source_(std::move(source)) {}

Document::Document(Document&& other) noexcept
    : ctx_(other.ctx_),
      doc_(std::exchange(other.doc_, nullptr)),
      id_(std::exchange(other.id_, 0)),
      page_tree_mended_(other.page_tree_mended_),
      source_(std::move(other.source_)),
      objects_read_(other.objects_read_) {}

Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        drop();
        ctx_ = other.ctx_;
        doc_ = std::exchange(other.doc_, nullptr);
        id_ = std::exchange(other.id_, 0);
        page_tree_mended_ = other.page_tree_mended_;
        source_ = std::move(other.source_);
        objects_read_ = other.objects_read_;
    }
    return *this;
}

Document::~Document() { drop(); }

void Document::drop() noexcept {
    if (pdf_document* d = std::exchange(doc_, nullptr))
        call_quietly_in(ctx_, [d](fz_context* c) noexcept { pdf_drop_document(c, d); });
}

Document Document::open_from(fz_stream* stream, std::optional<PdfBytes> source) {
    Document doc(call([&](fz_context* ctx) noexcept { return pdf_open_document_with_stream(ctx, stream); }),
                 std::move(source));
    keep_header_version(doc.doc_);
    // An encrypted document is settled once the password is known (authenticate).
    if (!doc.needs_password()) {
        keep_catalog_version(doc.doc_);
        doc.settle();
    }
    return doc;
}

namespace {

// A regular file within the size kept in memory, read whole in large pieces; nothing for anything
// else (a pipe, a folder, a file that cannot be opened, or larger), which MuPDF then opens itself.
std::optional<Bytes> whole_file(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > Document::kMaxFileInMemory)
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    Bytes data(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw Error("cannot read file '" + path + "': " + std::strerror(error), FZ_ERROR_SYSTEM);
        }
        if (n == 0)
            break;  // it shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    data.resize(done);
    return data;
}

}  // namespace

// Read whole, the file is read once: MuPDF need not go back to it for every object and stream,
// and a file changed on disk meanwhile cannot change the open document.
Document Document::open_file(const std::string& path) {
    // Opening a pipe would wait for a writer for ever; a folder or a device is no document either.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw Error("not a regular file: " + path, FZ_ERROR_ARGUMENT);
    if (std::optional<Bytes> whole = whole_file(path)) {
        const PdfBytes bytes(std::move(*whole));
        return open_from(bytes.open_stream().get(), bytes);
    }
    const char* name = path.c_str();
    auto file = StreamHolder::adopt(call([&](fz_context* ctx) noexcept { return fz_open_file(ctx, name); }));
    return open_from(file.get(), std::nullopt);
}

Document Document::open_bytes(const Bytes& data) {
    const PdfBytes bytes{Bytes(data)};
    return open_from(bytes.open_stream().get(), bytes);
}

Document Document::open_snapshot(const PdfBytes& data) {
    StreamHolder stream = data.open_stream();
    fz_stream* stm = stream.get();
    Document doc(call([&](fz_context* ctx) noexcept { return pdf_open_document_with_stream(ctx, stm); }), data);
    keep_catalog_version(doc.doc_);
    return doc;
}

void Document::settle() {
    // A file MuPDF had to rebuild at open has every object read once, before the page tree, so
    // that the document shown is the one saved: in a rebuilt table an object that failed to load
    // can read as something else the next time (its object stream broke after filling it in).
    // Any other file only has the headers checked that would make MuPDF rebuild the table later.
    const bool rebuilt = call([&](fz_context* ctx) noexcept { return pdf_was_repaired(ctx, doc_); }) != 0;
    const std::unordered_set<int> unreadable = rebuilt ? null_unreadable_objects(doc_) : mend_object_headers(doc_);
    objects_read_ = rebuilt;
    page_tree_mended_ = mend_page_tree(doc_, unreadable) || page_tree_mended_;
    mend_object_trees(doc_);
}

Document Document::create() {
    return Document(call([](fz_context* ctx) noexcept { return pdf_create_document(ctx); }), std::nullopt);
}

bool Document::needs_password() const {
    return call([&](fz_context* ctx) noexcept { return pdf_needs_password(ctx, doc_); }) != 0;
}

bool Document::authenticate(const std::string& password) {
    const char* pw = password.c_str();
    if (call([&](fz_context* ctx) noexcept { return pdf_authenticate_password(ctx, doc_, pw); }) == 0)
        return false;
    keep_catalog_version(doc_);
    settle();
    return true;
}

int Document::page_count() const {
    return call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc_); });
}

PageHolder Document::load_page(int index) const {
    return PageHolder::adopt(call([&](fz_context* ctx) noexcept { return pdf_load_page(ctx, doc_, index); }));
}

bool Document::takes_update() const {
    return source_ && call([&](fz_context* ctx) noexcept {
               return !pdf_was_repaired(ctx, doc_) && !doc_->crypt && !pdf_has_unsaved_sigs(ctx, doc_) &&
                      doc_->num_xref_sections < kMaxSections;
           });
}

PdfBytes Document::snapshot() const {
    if (takes_update()) {
        if (!call([&](fz_context* ctx) noexcept { return pdf_has_unsaved_changes(ctx, doc_); }))
            return *source_;
        MemoryOutput update(source_->size());
        fz_output* out = update.get();
        call([&](fz_context* ctx) noexcept { pdf_write_snapshot(ctx, doc_, out); });
        return source_->appended(update.finish());
    }
    WriteOptions plain;
    plain.keep_id = true;
    return PdfBytes(write(plain));
}

Bytes Document::write(const WriteOptions& options) const {
    if (!objects_read_) {
        null_unreadable_objects(doc_);
        objects_read_ = true;
    }
    if (options.kept && !options.aes256)
        install_encryption(doc_, *options.kept);
    WipedOptions wiped;
    pdf_write_options& opts = wiped.opts;
    // Levels 3 and 4 merge equal objects here; MuPDF then collects and compacts what is left.
    if (options.garbage >= 3)
        merge_equal_objects(doc_, options.garbage >= 4);
    opts.do_garbage = std::min(options.garbage, 2);
    opts.do_compress = options.compress ? 1 : 0;
    opts.do_compress_images = opts.do_compress;
    opts.do_compress_fonts = opts.do_compress;
    opts.do_use_objstms = options.object_streams ? 1 : 0;
    opts.dont_regenerate_id = options.keep_id ? 1 : 0;
    if (options.aes256) {
        opts.do_encrypt = PDF_ENCRYPT_AES_256;
        opts.permissions = options.aes256->permissions;
        copy_password(opts.upwd_utf8, options.aes256->user_password);
        copy_password(opts.opwd_utf8, options.aes256->owner_password);
    } else {
        opts.do_encrypt = options.kept ? PDF_ENCRYPT_KEEP : PDF_ENCRYPT_NONE;
    }

    // Objects beyond MuPDF's parser, which would stop the writer, are null by now.
    auto buffer = BufferHolder::adopt(call([](fz_context* ctx) noexcept { return fz_new_buffer(ctx, 64 * 1024); }));
    auto out = OutputHolder::adopt(
        call([&](fz_context* ctx) noexcept { return fz_new_output_with_buffer(ctx, buffer.get()); }));
    call([&](fz_context* ctx) noexcept {
        pdf_write_document(ctx, doc_, out.get(), &opts);
        fz_close_output(ctx, out.get());
    });
    unsigned char* data = nullptr;
    std::size_t size = call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, buffer.get(), &data); });
    return Bytes(data, data + size);
}

}  // namespace velumo::mu
