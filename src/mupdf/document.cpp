#include "document.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "equal_objects.h"
#include "error.h"
#include "file_version.h"
#include "page_tree.h"
#include "unreadable_objects.h"

namespace velumo::mu {

namespace {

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

Document::Document(pdf_document* doc) : ctx_(current_context()), doc_(doc), id_(next_document_id()) {}

Document::Document(Document&& other) noexcept
    : ctx_(other.ctx_),
      doc_(std::exchange(other.doc_, nullptr)),
      id_(std::exchange(other.id_, 0)),
      page_tree_mended_(other.page_tree_mended_) {}

Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        drop();
        ctx_ = other.ctx_;
        doc_ = std::exchange(other.doc_, nullptr);
        id_ = std::exchange(other.id_, 0);
        page_tree_mended_ = other.page_tree_mended_;
    }
    return *this;
}

Document::~Document() { drop(); }

void Document::drop() noexcept {
    if (pdf_document* d = std::exchange(doc_, nullptr))
        call_quietly_in(ctx_, [d](fz_context* c) noexcept { pdf_drop_document(c, d); });
}

Document Document::open_file(const std::string& path) {
    const char* name = path.c_str();
    Document doc(call([&](fz_context* ctx) noexcept { return pdf_open_document(ctx, name); }));
    keep_header_version(doc.doc_);
    // An encrypted document's objects are read once the password is known (authenticate).
    if (!doc.needs_password())
        doc.settle();
    return doc;
}

Document Document::open_bytes(const Bytes& data) {
    auto buffer = BufferHolder::adopt(call([&](fz_context* ctx) noexcept {
        return fz_new_buffer_from_copied_data(ctx, data.data(), data.size());
    }));
    auto stream = StreamHolder::adopt(call([&](fz_context* ctx) noexcept { return fz_open_buffer(ctx, buffer.get()); }));
    Document doc(call([&](fz_context* ctx) noexcept { return pdf_open_document_with_stream(ctx, stream.get()); }));
    keep_header_version(doc.doc_);
    if (!doc.needs_password())
        doc.settle();
    return doc;
}

void Document::settle() {
    // Every object is read once before the page tree, so that the document shown is the one saved:
    // an object whose header is wrong makes MuPDF rebuild the whole cross-reference table when it is
    // first read, which can lose pages, and in a repaired file an object that failed to load can
    // read as something else the next time (its object stream broke after filling it in). Such
    // objects are made null.
    const std::unordered_set<int> unreadable = null_unreadable_objects(doc_);
    page_tree_mended_ = mend_page_tree(doc_, unreadable) || page_tree_mended_;
}

Document Document::create() {
    return Document(call([](fz_context* ctx) noexcept { return pdf_create_document(ctx); }));
}

bool Document::needs_password() const {
    return call([&](fz_context* ctx) noexcept { return pdf_needs_password(ctx, doc_); }) != 0;
}

bool Document::authenticate(const std::string& password) {
    const char* pw = password.c_str();
    if (call([&](fz_context* ctx) noexcept { return pdf_authenticate_password(ctx, doc_, pw); }) == 0)
        return false;
    settle();
    return true;
}

int Document::page_count() const {
    return call([&](fz_context* ctx) noexcept { return pdf_count_pages(ctx, doc_); });
}

PageHolder Document::load_page(int index) const {
    return PageHolder::adopt(call([&](fz_context* ctx) noexcept { return pdf_load_page(ctx, doc_, index); }));
}

Bytes Document::write(const WriteOptions& options) const {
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

    // Objects beyond MuPDF's parser, which would stop the writer, were made null at open (settle).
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
