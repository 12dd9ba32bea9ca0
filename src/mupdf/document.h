#pragma once
// An open PDF document. Owns its pdf_document reference; has a program-wide identity that is
// never reused during a run, so caches can key on it instead of on an address.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "bytes.h"
#include "encryption.h"
#include "holders.h"
#include "pdf_bytes.h"

namespace velumo::mu {

// How a document is serialised.
struct WriteOptions {
    struct Encryption {
        std::string user_password;
        std::string owner_password;
        int permissions = 0;
    };
    // MuPDF's garbage collection levels: 1 drops unused objects, 2 also renumbers the rest, 3 also
    // merges equal objects, 4 equal streams too. Levels 3 and 4 merge as equal_objects.h says:
    // by hashing, never merging pages or annotations.
    int garbage = 0;
    bool compress = false;
    bool object_streams = false;       // objects other than streams packed into compressed object streams
    bool keep_id = false;              // keep the file identifier instead of refreshing its second half
    std::optional<Encryption> aes256;  // new AES-256 encryption
    // Without aes256: the encryption the document was opened with, written again unchanged.
    // Neither: written unencrypted.
    std::optional<KeptEncryption> kept;
};

class Document {
public:
    // All of these throw mu::Error when MuPDF cannot open or make the document; open_file also
    // when the path names no regular file (FZ_ERROR_ARGUMENT). A file or bytes from elsewhere are
    // settled before any page is read, or once the password is given: objects whose damage would
    // make MuPDF rebuild the cross-reference table later are read or made null (object_headers.h),
    // a file MuPDF had to rebuild at open has every object read once with the unreadable ones made
    // null (unreadable_objects.h), and the page tree and the other trees MuPDF walks are mended in
    // memory (page_tree.h, object_trees.h). A file is read into memory whole unless it is larger
    // than kMaxFileInMemory.
    static Document open_file(const std::string& path);
    static Document open_bytes(const Bytes& data);
    // Bytes this program wrote itself (a snapshot): nothing to settle, and they are read in place.
    static Document open_snapshot(const PdfBytes& data);
    static Document create();

    static constexpr std::size_t kMaxFileInMemory = 512u << 20;

    Document(Document&& other) noexcept;
    Document& operator=(Document&& other) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();

    std::uint64_t id() const noexcept { return id_; }
    pdf_document* pdf() const noexcept { return doc_; }
    fz_document* fz() const noexcept { return reinterpret_cast<fz_document*>(doc_); }

    bool needs_password() const;
    // True when MuPDF accepts the password as user or owner password.
    bool authenticate(const std::string& password);
    // True when opening had to mend the page tree: the file's page count was not what it holds.
    bool page_tree_mended() const noexcept { return page_tree_mended_; }
    int page_count() const;
    PageHolder load_page(int index) const;
    // The bytes the document reads from, when it was opened from memory (every file within
    // kMaxFileInMemory, bytes, snapshots).
    const std::optional<PdfBytes>& source() const noexcept { return source_; }
    // The document as it reads now, as bytes open_snapshot reopens: the bytes it was opened from
    // while nothing has changed, those bytes with the changes appended as an update (sharing their
    // pieces), or a plain full rewrite where no update can be appended (a document made here,
    // opened from a file larger than kMaxFileInMemory, rebuilt by MuPDF, encrypted, or carrying
    // many updates already). Never encrypted. Throws mu::Error.
    PdfBytes snapshot() const;
    // Writes a full rewrite of the document. Throws mu::Error, and std::invalid_argument for a
    // password that does not fit MuPDF's 127-byte limit. Objects MuPDF cannot parse are written
    // as null. Garbage collection renumbers and merges
    // the objects of this document as it writes it (MuPDF's own collection changes the document it
    // writes too); what the document reads as stays the same. Writing with kept encryption first
    // reads the whole document into memory and leaves it encrypted (see install_encryption): write
    // a copy that is dropped afterwards.
    Bytes write(const WriteOptions& options) const;

private:
    Document(pdf_document* doc, std::optional<PdfBytes> source);
    static Document open_from(fz_stream* stream, std::optional<PdfBytes> source);
    void settle();
    bool takes_update() const;
    void drop() noexcept;
    fz_context* ctx_ = nullptr;
    pdf_document* doc_ = nullptr;
    std::uint64_t id_ = 0;
    bool page_tree_mended_ = false;
    // The bytes the document reads from, when it was opened from memory.
    std::optional<PdfBytes> source_;
    // Every object was read once, those MuPDF cannot parse made null: a full write can copy them.
    mutable bool objects_read_ = false;
};

}  // namespace velumo::mu
