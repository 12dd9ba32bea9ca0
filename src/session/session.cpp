#include "session.h"

#include <unordered_set>

#include "engine/saving/incremental_update.h"
#include "engine/signing/signature_fields.h"

namespace velumo {

namespace {
const char* const kNoDocument = "Açık belge yok.";
const char* const kUndoOff = "Belge çok büyük olduğu için geri alma kapatıldı.";
const char* const kNothingToUndo = "Geri alınacak işlem yok.";
const char* const kNothingToRedo = "Yinelenecek işlem yok.";

// A snapshot holding the bytes `source` (and maybe more after them).
bool reads_on_from(const mu::PdfBytes& snapshot, const std::optional<mu::PdfBytes>& source) {
    return source && snapshot.starts_with(*source);
}
}  // namespace

void Session::adopt(mu::Document doc, std::optional<std::string> path, const std::string& password) {
    // Read before the first snapshot, which takes the encryption off the document.
    std::optional<mu::KeptEncryption> kept = mu::encryption_of(doc.pdf(), password);
    // A password that opened the document gives it rights; no key's rights are none at all.
    const engine::DocumentRights rights =
        kept ? engine::rights_with(*kept, password).value_or(engine::DocumentRights{false, false, false, false, false})
             : engine::DocumentRights{};
    std::shared_ptr<const mu::Bytes> signed_file;
    if (engine::has_signatures(doc) && engine::takes_updates(doc))
        signed_file = std::make_shared<const mu::Bytes>(engine::file_bytes(doc));
    doc_ = std::move(doc);  // the previous document, if any, is closed here
    path_ = std::move(path);
    dirty_ = false;
    undo_stack_.clear();
    redo_stack_.clear();
    undo_note_.clear();
    dropped_ = drop_untold_ = false;
    protect_.reset();
    kept_ = std::move(kept);
    rights_ = rights;
    signed_file_ = std::move(signed_file);
    breaks_signatures_ = false;
    protection_changed_ = false;
}

void Session::set_protect(std::optional<Protection> protect) {
    if (!rights_.owner)
        throw Failure(kOwnerPasswordNeeded);
    // Removing the password of a file that has none leaves the file as it was.
    protection_changed_ = protection_changed_ || protect || saves_encrypted();
    protect_ = std::move(protect);
    kept_.reset();
}

std::shared_ptr<const mu::Bytes> Session::signed_file() const {
    return breaks_signatures_ || protection_changed_ ? nullptr : signed_file_;
}

bool Session::grant_owner(const std::string& typed) {
    if (rights_.owner)
        return true;
    const std::optional<engine::DocumentRights> given = kept_ ? engine::rights_with(*kept_, typed) : std::nullopt;
    if (!given || !given->owner)
        return false;
    rights_ = *given;
    return true;
}

std::string Session::saved_password() const {
    if (protect_)
        return protect_->user_pw;
    return kept_ ? kept_->password : std::string();
}

mu::Document& Session::doc() {
    if (!doc_)
        throw Failure(kNoDocument);
    return *doc_;
}

const mu::Document& Session::doc() const {
    if (!doc_)
        throw Failure(kNoDocument);
    return *doc_;
}

// Snapshots are reopened without a password, so they are never encrypted; no compression keeps
// taking them cheap, and the kept identifier makes a restored document serialise byte for byte
// as before (mu::Document::snapshot). Objects keep their numbers, which a signed document's save
// compares with the signed file's.
mu::PdfBytes Session::current_pdf() const { return doc().snapshot(); }

mu::Bytes Session::snapshot() const { return current_pdf().flattened(); }

bool Session::take_first_drop() { return std::exchange(drop_untold_, false); }

// The snapshot a change starts from. When it had to be written whole (a document made here,
// rebuilt or encrypted, or with many updates), the document is reopened from it first, so that
// the change is appended to these bytes instead of being written whole once more.
mu::PdfBytes Session::snapshot_to_change() {
    mu::PdfBytes before = doc().snapshot();
    if (!reads_on_from(before, doc_->source()))
        _swap(before);
    return before;
}

void Session::reopen_changed() {
    mu::Document fresh = mu::Document::open_snapshot(doc_->snapshot());
    doc_ = std::move(fresh);
}

mu::WriteOptions Session::save_options() const {
    mu::WriteOptions options;
    options.garbage = 4;
    options.compress = true;
    if (protect_)
        options.aes256 = mu::WriteOptions::Encryption{protect_->user_pw, protect_->owner_pw, protect_->permissions};
    else
        options.kept = kept_;
    return options;
}

// The new bytes are opened before anything is recorded, so bytes that do not open leave the
// document and both histories as they were.
void Session::replace_bytes(const mu::Bytes& data, bool breaks_signatures) {
    doc();
    if (!allows(Change::edit))
        throw Failure(kRestrictedByOwner);
    mu::Document fresh = mu::Document::open_bytes(data);
    mu::PdfBytes before = current_pdf();
    doc_ = std::move(fresh);
    _push_undo(std::move(before));
    dirty_ = true;
    breaks_signatures_ = breaks_signatures_ || breaks_signatures;
}

void Session::undo() {
    doc();
    if (undo_stack_.empty())
        throw Failure(undo_note_.empty() ? kNothingToUndo : undo_note_);
    step_through_history(undo_stack_, redo_stack_);
}

// Redo appends to the undo stack directly: the limits are not applied and the rest of the redo
// stack stays.
void Session::redo() {
    doc();
    if (redo_stack_.empty())
        throw Failure(kNothingToRedo);
    step_through_history(redo_stack_, undo_stack_);
}

// Moves the current document onto `to` and opens the newest snapshot of `from`; a snapshot that
// fails to open leaves both stacks as they were.
void Session::step_through_history(std::vector<Step>& from, std::vector<Step>& to) {
    Step current{current_pdf(), breaks_signatures_};
    Step target = std::move(from.back());
    from.pop_back();
    to.push_back(std::move(current));
    try {
        _swap(target.snapshot);
    } catch (...) {
        from.push_back(std::move(target));
        to.pop_back();
        throw;
    }
    breaks_signatures_ = target.breaks_signatures;
    dirty_ = true;
}

void Session::close() {
    doc_.reset();
    path_.reset();
    protect_.reset();
    kept_.reset();
    rights_ = {};
    dirty_ = false;
    undo_stack_.clear();
    redo_stack_.clear();
    undo_note_.clear();
    signed_file_.reset();
    breaks_signatures_ = false;
    protection_changed_ = false;
    dropped_ = drop_untold_ = false;
}

void Session::_swap(const mu::PdfBytes& data) {
    mu::Document fresh = mu::Document::open_snapshot(data);
    doc_ = std::move(fresh);
}

// What snapshots cost: the bytes of their pieces that the open document does not read from, each
// piece counted once however many snapshots share it.
std::size_t Session::kept_beyond_document(const std::vector<const mu::PdfBytes*>& snapshots) const {
    std::unordered_set<const mu::Bytes*> counted;
    if (doc_ && doc_->source())
        for (const mu::PdfBytes::Piece& piece : doc_->source()->pieces())
            counted.insert(piece.get());
    std::size_t total = 0;
    for (const mu::PdfBytes* snapshot : snapshots)
        for (const mu::PdfBytes::Piece& piece : snapshot->pieces())
            if (counted.insert(piece.get()).second)
                total += piece->size();
    return total;
}

std::size_t Session::history_bytes() const {
    std::vector<const mu::PdfBytes*> all;
    for (const auto* stack : {&undo_stack_, &redo_stack_})
        for (const Step& step : *stack)
            all.push_back(&step.snapshot);
    return kept_beyond_document(all);
}

void Session::_push_undo(mu::PdfBytes snapshot) {
    redo_stack_.clear();
    if (kept_beyond_document({&snapshot}) > limits_.max_single_bytes) {
        undo_stack_.clear();
        undo_note_ = kUndoOff;
        return;
    }
    undo_note_.clear();
    undo_stack_.push_back({std::move(snapshot), breaks_signatures_});
    while (!undo_stack_.empty() &&
           (undo_stack_.size() > limits_.max_count || history_bytes() > limits_.max_total_bytes)) {
        undo_stack_.erase(undo_stack_.begin());
        if (!dropped_)
            dropped_ = drop_untold_ = true;
    }
}

}  // namespace velumo
