#pragma once
// One open document with its path, protection record, unsaved-changes mark and whole-document
// undo history of byte snapshots. Used from the user-interface thread only.
//
// A snapshot is the document's bytes as mu::Document::snapshot gives them: after a change, the
// bytes it was opened from with the change appended as an update, sharing their pieces. The
// document is reopened from that snapshot after every change, so the next change starts from bytes
// already taken, an undo step costs what its change wrote, and undo and redo only reopen.

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "engine/document/protection.h"
#include "mupdf/bytes.h"
#include "mupdf/document.h"
#include "mupdf/pdf_bytes.h"

namespace velumo {

// Encryption applied when the document is written; named as MuPDF's save options are.
struct Protection {
    std::string encryption = "aes-256";
    std::string user_pw;
    std::string owner_pw;
    int permissions = 4095;
};

// What a change needs of the document's rights: to change it, or only to fill its form fields.
enum class Change { edit, fill };

// Refused changes say so: what the owner's permissions keep the user from doing.
inline constexpr const char* kRestrictedByOwner =
    "Belge sahibinin izinleri değişikliği kısıtlıyor. Düzenlemek için sahip parolasını girin.";
inline constexpr const char* kOwnerPasswordNeeded = "Parolayı değiştirmek için belgenin sahip parolası gerekir.";

// What the history may hold, counted in the bytes its snapshots keep that the open document does
// not read from anyway. No step limit by default: memory decides how far undo reaches.
struct SnapshotLimits {
    std::size_t max_count = std::numeric_limits<std::size_t>::max();
    std::size_t max_total_bytes = 200'000'000;
    std::size_t max_single_bytes = 80'000'000;  // a step keeping more switches undo off
};

class Session {
public:
    explicit Session(SnapshotLimits limits = {}) : limits_(limits) {}

    // Takes over an opened document, opened with `password` (empty when none was asked for). An
    // encrypted document is saved with its own encryption (the same passwords, permissions and
    // method) until the user sets or removes a password; it has no protection record meanwhile.
    // Its rights are those the password gives (engine::DocumentRights). A document that holds
    // signatures keeps the file it was opened from: saving appends the changes to it
    // (signed_file). Throws mu::Error when that encryption or the file cannot be read.
    void adopt(mu::Document doc, std::optional<std::string> path, const std::string& password);

    // Runs op(document) as one undoable change and returns its result; the document is then a
    // new object reopened from the changed bytes (pages and annotations of the old one are
    // stale). When op throws (Cancelled included), the document is restored from the snapshot,
    // the histories and the mark stay as they were, and the same exception reaches the caller. A
    // change the document's rights do not allow is refused with Failure(kRestrictedByOwner)
    // before op runs.
    template <class Op>
    std::invoke_result_t<Op&, mu::Document&> mutate(Op&& op, Change kind = Change::edit);
    // As mutate, for an edit that cannot be appended to a signed file without leaving inside the
    // signed bytes what it removes or moves (deleting or reordering pages, redaction, removing
    // hidden data): while the change stays in the history (until it is undone), saving rewrites
    // the whole file, which breaks the signatures.
    template <class Op>
    std::invoke_result_t<Op&, mu::Document&> mutate_breaking_signatures(Op&& op);

    // Replaces the whole document by a PDF file's bytes, as one undoable change (an edit); one
    // that breaks the signatures as mutate_breaking_signatures says when `breaks_signatures`.
    void replace_bytes(const mu::Bytes& data, bool breaks_signatures = false);

    // What the owner allows (everything for an unprotected document or its owner).
    const engine::DocumentRights& rights() const { return rights_; }
    // True when the owner's permissions allow the change.
    bool allows(Change kind) const { return kind == Change::fill ? rights_.fill : rights_.change; }
    // The owner password typed: when it is the document's, every right is given and true returned.
    // Throws mu::Error.
    bool grant_owner(const std::string& typed);
    void undo();
    void redo();
    // The document serialised plainly: no encryption, no compression, in one piece. What a save
    // job or a second open copy receives.
    mu::Bytes snapshot() const;
    // The same bytes as undo keeps them, shared, for work on another thread: reopen them with
    // mu::Document::open_snapshot.
    mu::PdfBytes current_pdf() const;
    void close();

    bool has_document() const { return doc_.has_value(); }
    // The open document; throws Failure("Açık belge yok.") when there is none.
    mu::Document& doc();
    const mu::Document& doc() const;

    const std::optional<std::string>& path() const { return path_; }
    void set_path(std::optional<std::string> path) { path_ = std::move(path); }
    // The password the user set; nothing when none was set, or when the user removed it.
    const std::optional<Protection>& protect() const { return protect_; }
    // The user set a password (a record) or removed it (nothing); either way the encryption the
    // document was opened with is no longer kept. Refused with Failure(kOwnerPasswordNeeded) when
    // the document is encrypted and was not opened with its owner password.
    void set_protect(std::optional<Protection> protect);
    // True while saving keeps the encryption the document was opened with.
    bool keeps_encryption() const { return kept_.has_value(); }
    // True when what saving writes is encrypted: a password set, or the document's own kept.
    bool saves_encrypted() const { return protect_.has_value() || kept_.has_value(); }
    // The password that opens what saving writes: the record's user password, the password the
    // document was opened with while its encryption is kept, or empty.
    std::string saved_password() const;
    bool dirty() const { return dirty_; }
    void set_dirty(bool dirty) { dirty_ = dirty; }
    const std::string& undo_note() const { return undo_note_; }
    std::size_t undo_count() const { return undo_stack_.size(); }
    std::size_t redo_count() const { return redo_stack_.size(); }
    // True once after the change that first made the history let go of its oldest step, so that
    // the user is told once that it can no longer be undone.
    bool take_first_drop();

    // The save options: garbage collection 4, compressed streams, AES-256 with the record or the
    // kept encryption. What saving writes is engine::saved_bytes (the document passes through a
    // snapshot on its way).
    mu::WriteOptions save_options() const;
    // The signed file as opened, which saving appends the changes to, so that its signatures
    // stay valid; nothing for a document without signatures, and while a change in the history
    // breaks them or a password was set or removed (the whole file is then written anew).
    std::shared_ptr<const mu::Bytes> signed_file() const;

    // Internal steps, named as the session's rules name them.
    void _swap(const mu::PdfBytes& data);
    void _push_undo(mu::PdfBytes snapshot);

private:
    // A state of the document in the history: its snapshot, and whether a change in it breaks
    // the signatures.
    struct Step {
        mu::PdfBytes snapshot;
        bool breaks_signatures = false;
    };

    mu::PdfBytes snapshot_to_change();
    void reopen_changed();
    void step_through_history(std::vector<Step>& from, std::vector<Step>& to);
    std::size_t kept_beyond_document(const std::vector<const mu::PdfBytes*>& snapshots) const;
    std::size_t history_bytes() const;

    SnapshotLimits limits_;
    std::optional<mu::Document> doc_;
    std::optional<std::string> path_;
    std::optional<Protection> protect_;
    std::optional<mu::KeptEncryption> kept_;
    engine::DocumentRights rights_;
    bool dirty_ = false;
    std::vector<Step> undo_stack_;
    std::vector<Step> redo_stack_;
    std::string undo_note_;
    std::shared_ptr<const mu::Bytes> signed_file_;
    bool breaks_signatures_ = false;   // the current document holds a change that breaks them
    bool protection_changed_ = false;  // a password set or removed: the file is encrypted anew
    bool dropped_ = false;             // the history has let go of a step since the document was adopted
    bool drop_untold_ = false;         // ... and nobody has been told yet
};

template <class Op>
std::invoke_result_t<Op&, mu::Document&> Session::mutate_breaking_signatures(Op&& op) {
    if constexpr (std::is_void_v<std::invoke_result_t<Op&, mu::Document&>>) {
        mutate(std::forward<Op>(op));
        breaks_signatures_ = true;
    } else {
        auto result = mutate(std::forward<Op>(op));
        breaks_signatures_ = true;
        return result;
    }
}

template <class Op>
std::invoke_result_t<Op&, mu::Document&> Session::mutate(Op&& op, Change kind) {
    doc();
    if (!allows(kind))
        throw Failure(kRestrictedByOwner);
    mu::PdfBytes before = snapshot_to_change();
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Op&, mu::Document&>>) {
            op(*doc_);
            reopen_changed();
            _push_undo(std::move(before));
            dirty_ = true;
        } else {
            auto result = op(*doc_);
            reopen_changed();
            _push_undo(std::move(before));
            dirty_ = true;
            return result;
        }
    } catch (...) {
        _swap(before);
        throw;
    }
}

}  // namespace velumo
