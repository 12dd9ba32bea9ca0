#include "session.h"

#include <numeric>

namespace velumo {

namespace {
const char* const kNoDocument = "Açık belge yok.";
const char* const kUndoOff = "Belge çok büyük olduğu için geri alma kapatıldı.";
const char* const kNothingToUndo = "Geri alınacak işlem yok.";
const char* const kNothingToRedo = "Yinelenecek işlem yok.";
}  // namespace

void Session::adopt(mu::Document doc, std::optional<std::string> path, const std::string& password) {
    // Read before the first snapshot, which takes the encryption off the document.
    std::optional<mu::KeptEncryption> kept = mu::encryption_of(doc.pdf(), password);
    // A password that opened the document gives it rights; no key's rights are none at all.
    const engine::DocumentRights rights =
        kept ? engine::rights_with(*kept, password).value_or(engine::DocumentRights{false, false, false, false, false})
             : engine::DocumentRights{};
    doc_ = std::move(doc);  // the previous document, if any, is closed here
    path_ = std::move(path);
    dirty_ = false;
    undo_stack_.clear();
    redo_stack_.clear();
    undo_note_.clear();
    protect_.reset();
    kept_ = std::move(kept);
    rights_ = rights;
}

void Session::set_protect(std::optional<Protection> protect) {
    if (!rights_.owner)
        throw Failure(kOwnerPasswordNeeded);
    protect_ = std::move(protect);
    kept_.reset();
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
// as before.
mu::Bytes Session::snapshot() const {
    mu::WriteOptions options;
    options.keep_id = true;
    return doc().write(options);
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
void Session::replace_bytes(const mu::Bytes& data) {
    doc();
    if (!allows(Change::edit))
        throw Failure(kRestrictedByOwner);
    mu::Document fresh = mu::Document::open_bytes(data);
    _push_undo(snapshot());
    doc_ = std::move(fresh);
    dirty_ = true;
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
void Session::step_through_history(std::vector<mu::Bytes>& from, std::vector<mu::Bytes>& to) {
    mu::Bytes current = snapshot();
    mu::Bytes target = std::move(from.back());
    from.pop_back();
    to.push_back(std::move(current));
    try {
        _swap(target);
    } catch (...) {
        from.push_back(std::move(target));
        to.pop_back();
        throw;
    }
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
}

void Session::_swap(const mu::Bytes& data) {
    mu::Document fresh = mu::Document::open_bytes(data);
    doc_ = std::move(fresh);
}

void Session::_push_undo(mu::Bytes snapshot) {
    redo_stack_.clear();
    if (snapshot.size() > limits_.max_single_bytes) {
        undo_stack_.clear();
        undo_note_ = kUndoOff;
        return;
    }
    undo_note_.clear();
    undo_stack_.push_back(std::move(snapshot));
    auto total = [this] {
        return std::accumulate(undo_stack_.begin(), undo_stack_.end(), std::size_t{0},
                               [](std::size_t sum, const mu::Bytes& s) { return sum + s.size(); });
    };
    while (!undo_stack_.empty() && (undo_stack_.size() > limits_.max_count || total() > limits_.max_total_bytes))
        undo_stack_.erase(undo_stack_.begin());
}

}  // namespace velumo
