/*
 * Keeps the open tabs and sends changes to their documents along one path. run_op(), run_fill()
 * and replace_document() each wrap their work in a closure for change(), which refuses it while a
 * job runs, applies it, drops the tab's search and reports the outcome. Undo and redo take a
 * shorter path through step_history(). Opening has two stages: adopt() stores what was noticed
 * about the file, and report_opening() later tells the user and forgets it. The tab list is
 * refilled whenever it empties, because the index clamping needs at least one tab.
 */
#include "document_controller.h"

#include <QMessageBox>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "common/barrier.h"
#include "common/file_names.h"
#include "common/wait_cursor.h"
#include "controller/background_jobs.h"
#include "controller/background_search.h"
#include "controller/opened_pdf.h"
#include "controller/page_images.h"
#include "controller/signature_reports.h"
#include "core/brand.h"
#include "core/error_text.h"
#include "engine/document/document_info.h"
#include "engine/signing/signature_texts.h"
#include "mupdf/context.h"
#include "mupdf/document.h"
#include "session/docstate.h"

namespace velumo::app {

DocumentController::DocumentController(QWidget* window)
    : window_(window),
      images_(std::make_unique<PageImages>(*this)),
      jobs_(std::make_unique<BackgroundJobs>(window)),
      search_(std::make_unique<BackgroundSearch>()) {
    // Without a first tab, doc_index() would clamp to an upper bound of -1, below its lower bound,
    // which std::clamp does not allow.
    push_tab();
}

// Defined here because the unique_ptr members point to types the header only declares, and
// deleting them needs the full types.
DocumentController::~DocumentController() = default;

// --- tabs --------------------------------------------------------------------------------------------

int DocumentController::doc_index() {
    // The clamped value is stored, not just returned: with three tabs, an index of 7 becomes 2 and
    // stays 2.
    doc_index_ = std::clamp(doc_index_, 0, doc_count() - 1);
    return doc_index_;
}

void DocumentController::set_doc_index(int index) { doc_index_ = std::clamp(index, 0, doc_count() - 1); }

DocState& DocumentController::current() { return *docs_[static_cast<std::size_t>(doc_index())].state; }
// at() throws std::out_of_range for a bad index, while current() can index directly because
// doc_index() has clamped its value.
DocState& DocumentController::doc_at(int index) { return *docs_.at(static_cast<std::size_t>(index)).state; }
Session& DocumentController::session() { return current().session; }
TabView& DocumentController::view() { return current(); }
TabView& DocumentController::view_at(int index) { return doc_at(index); }

TabId DocumentController::tab_id(int index) const { return docs_.at(static_cast<std::size_t>(index)).id; }

// An id stays with its tab when tabs are moved or others are removed, whereas an index does not.
// Work that ends later therefore keeps the id and looks the index up again; nullopt means the tab
// has been closed.
std::optional<int> DocumentController::tab_index(TabId id) const {
    const auto found = std::find_if(docs_.begin(), docs_.end(), [id](const Tab& tab) { return tab.id == id; });
    return found == docs_.end() ? std::nullopt : std::optional<int>(int(found - docs_.begin()));
}

QString DocumentController::tab_title(int index) const {
    return QString::fromStdString(docs_.at(static_cast<std::size_t>(index)).state->title());
}

bool DocumentController::tab_is_empty(int index) const {
    return docs_.at(static_cast<std::size_t>(index)).state->is_empty();
}

// The counter only goes up, so the id of a closed tab does not come to name a newer one.
void DocumentController::push_tab() { docs_.push_back({++last_tab_id_, std::make_unique<DocState>(), {}}); }

DocumentController::Tab& DocumentController::current_tab() { return docs_[static_cast<std::size_t>(doc_index())]; }

bool DocumentController::tab_is_dirty(int index) const {
    const Session& session = docs_.at(static_cast<std::size_t>(index)).state->session;
    return session.has_document() && session.dirty();
}

void DocumentController::add_tab() {
    push_tab();
    doc_index_ = doc_count() - 1;
}

void DocumentController::remove_tab(int index) {
    if (index < 0 || index >= doc_count())
        return;
    // The search knows its tab by the address of this state. It has to stop while the state still
    // exists, since stop() emits ended() and receivers may look the owner up.
    if (search_->owner() == docs_[static_cast<std::size_t>(index)].state.get())
        search_->stop();
    docs_[static_cast<std::size_t>(index)].state->session.close();
    docs_.erase(docs_.begin() + index);
    if (docs_.empty())
        push_tab();
    // After the erase, `index` names the right-hand neighbour, which becomes current. Of four
    // tabs, removing 1 selects the former 2; removing 3 gives min(3, 2), the tab to its left.
    doc_index_ = std::min(index, doc_count() - 1);
}

void DocumentController::move_tab(int from, int to) {
    if (from == to || from < 0 || from >= doc_count())
        return;
    auto moved = std::move(docs_[static_cast<std::size_t>(from)]);
    docs_.erase(docs_.begin() + from);
    // `to` counts positions in the list without the moved tab: in A B C, moving 0 to 2 leaves B C
    // and inserts at 2, giving B C A. Only the owning pointer moves, so the address of the state,
    // and with it the search's owner, stays valid.
    docs_.insert(docs_.begin() + std::clamp(to, 0, doc_count()), std::move(moved));
}

// `owner` is only compared, not dereferenced, so it may be null or belong to a tab already
// removed; both give nullptr.
TabView* DocumentController::view_of(const void* owner) {
    for (const Tab& tab : docs_)
        if (tab.state.get() == owner)
            return tab.state.get();
    return nullptr;
}

std::optional<int> DocumentController::tab_with_file(const QString& path) {
    const QString wanted = canonical(path);
    for (int i = 0; i < doc_count(); ++i) {
        const auto& other = docs_[static_cast<std::size_t>(i)].state->session.path();
        // Both paths go through canonical(), so a link matches its target. A document without a
        // path is skipped.
        if (other && canonical(QString::fromStdString(*other)) == wanted)
            return i;
    }
    return std::nullopt;
}

// --- facts ---------------------------------------------------------------------------------------------

bool DocumentController::has_document() { return session().has_document(); }

bool DocumentController::has_pages() { return has_document() && page_count() > 0; }

int DocumentController::page_count() { return has_document() ? session().doc().page_count() : 0; }

// Goes straight to the session's document without the has_document() check that page_count()
// makes, so the caller has to make it. The same holds for page_size().
std::vector<PageSize> DocumentController::page_sizes() {
    std::vector<PageSize> sizes;
    for (const auto& page : engine::page_geometry(session().doc()))
        sizes.push_back({page.width, page.height});
    return sizes;
}

PageSize DocumentController::page_size(int index) {
    const auto page = engine::page_geometry(session().doc(), index);
    return {page.width, page.height};
}

std::optional<QString> DocumentController::path() {
    const auto& p = session().path();
    return p ? std::optional<QString>(QString::fromStdString(*p)) : std::nullopt;
}

QString DocumentController::file_name() {
    const auto& p = session().path();
    return p ? QString::fromStdString(std::filesystem::path(*p).filename().string()) : QString("Adsız");
}

bool DocumentController::dirty() { return session().dirty(); }
void DocumentController::set_dirty(bool dirty) { session().set_dirty(dirty); }
QString DocumentController::undo_note() { return QString::fromStdString(session().undo_note()); }
quint64 DocumentController::document_id() { return has_document() ? session().doc().id() : 0; }

const SignatureReport& DocumentController::signature_report() const {
    // A const method cannot call doc_index(), which stores the clamped index, so the clamping is
    // repeated here without storing it.
    return docs_[static_cast<std::size_t>(std::clamp(doc_index_, 0, doc_count() - 1))].signatures;
}

void DocumentController::set_signature_report(TabId tab, SignatureReport report) {
    // A report for a tab closed in the meantime is dropped silently.
    if (const auto index = tab_index(tab))
        docs_[static_cast<std::size_t>(*index)].signatures = std::move(report);
}

bool DocumentController::keeps_signatures() { return has_document() && session().signed_file() != nullptr; }

QString DocumentController::breaks_signatures_question() {
    return QString::fromUtf8(engine::BREAKS_SIGNATURES) + " Devam edilsin mi?";
}

// --- the operation contract ---------------------------------------------------------------------------

bool DocumentController::require_doc() {
    if (has_document())
        return true;
    QMessageBox::information(window_, brand::APP_NAME, "Önce bir PDF açın.");
    return false;
}

bool DocumentController::run_op(const QString& success, const Operation& operation, bool structural,
                                SignatureEffect effect) {
    return change(
        current(), success,
        [&] {
            // The effect decides which session call applies the operation; the string it returns
            // goes back to change(), which words the status message by it.
            return effect == SignatureEffect::breaks ? session().mutate_breaking_signatures(operation)
                                                     : session().mutate(operation);
        },
        structural);
}

bool DocumentController::run_fill(const QString& success, const Operation& operation) {
    return change(
        current(), success, [&] { return session().mutate(operation, Change::fill); }, false);
}

bool DocumentController::replace_document(TabId tab, const QString& success, const QByteArray& data,
                                          const QString& lead, int status_ms, SignatureEffect effect) {
    // The user may have moved or closed tabs while the work ran, so the tab is found by its id
    // now. If it is gone, the result is discarded without a message.
    const auto index = tab_index(tab);
    if (!index)
        return false;
    Session& target = doc_at(*index).session;
    return change(
        doc_at(*index), success,
        [&] {
            target.replace_bytes(mu::Bytes(data.begin(), data.end()), effect == SignatureEffect::breaks);
            // An empty result adds no layout remark to the success message.
            return std::string();
        },
        true, lead, status_ms);
}

bool DocumentController::change(DocState& tab, const QString& success, const std::function<std::string()>& apply,
                                bool structural, const QString& lead, int status_ms) {
    // Checked before anything is touched, so a refused change leaves the document, the search and
    // the hits as they were.
    if (refuse_while_busy())
        return false;
    std::string result;
    try {
        // Lives inside the try block so that unwinding restores the normal cursor before a handler
        // opens its message box.
        WaitCursor waiting;
        result = apply();
    } catch (const Cancelled&) {
        return false;
    } catch (const std::exception& e) {
        QMessageBox::warning(window_, brand::APP_NAME, lead + "\n\n" + message_of(e, lead));
        return false;
    }
    // The worker searches a snapshot from before this change, so its hits may no longer fit.
    // Stopping comes before the clearing below: hits already queued are then dropped and cannot
    // refill the list.
    if (search_->owner() == &tab)
        search_->stop();
    tab.hits.clear();
    tab.hit_index = -1;
    tab.query.clear();
    // A tab in the background (work that ended after the user switched tabs) is drawn afresh
    // when it is shown.
    if (&tab == &current()) {
        // The images go before the signals, so that a redraw started by a receiver cannot pick up
        // a picture of the old page.
        images_->clear();
        emit edited();
        emit changed(structural);
    }

    QString message = success;
    if (result == "overflow")
        message += " Paragraf sonraki bloğun üstüne taştı.";
    else if (result == "squeezed")
        message += " Satır aralığı sonraki bloğa sığacak şekilde sıkıştırıldı.";
    // The undo note takes precedence: take_first_drop() is asked only when there is none, so at
    // most one of these two sentences follows the layout remark.
    if (!tab.session.undo_note().empty())
        message += " " + QString::fromStdString(tab.session.undo_note());
    else if (tab.session.take_first_drop())
        message += " En eski değişiklik artık geri alınamaz.";
    emit status(message, status_ms);
    return true;
}

void DocumentController::undo() { step_history(true); }
void DocumentController::redo() { step_history(false); }

void DocumentController::step_history(bool back) {
    if (!has_document() || refuse_while_busy())
        return;
    try {
        back ? session().undo() : session().redo();
    } catch (const std::exception& e) {
        // A step that fails, as when there is nothing to undo, gets three seconds in the status
        // bar instead of a box, and the return leaves the running search alone.
        emit status(QString::fromStdString(user_message(e)), 3000);
        return;
    }
    if (is_current(search_->owner()))
        search_->stop();
    // The kind of change being stepped over is not asked for, so each step is reported as
    // structural.
    emit changed(true);
}

// True means refused, with the notice already shown, so callers simply return. During a job's
// completion accepts_changes() lets changes through, which is how a finished job can replace the
// document.
bool DocumentController::refuse_while_busy() {
    if (jobs_->accepts_changes())
        return false;
    QMessageBox::information(window_, brand::APP_NAME, "Süren iş bitmeden belge değiştirilemez.");
    return true;
}

// --- opening -------------------------------------------------------------------------------------------

void DocumentController::adopt(OpenedPdf pdf, const std::optional<QString>& path, const QString& password) {
    // Everything read from `pdf`, including the signature check on its document, comes before
    // take() hands the document to the session.
    opened_repaired_ = pdf.repaired();
    opened_warnings_ = pdf.warnings();
    current_tab().signatures = report_signatures(pdf.document(), password.toStdString());
    DocState& tab = current();
    // The owner is the tab, not its document, so a search of the previous document would still
    // count as this tab's and deliver its hits to the new one.
    if (is_current(search_->owner()))
        search_->stop();
    tab.session.adopt(pdf.take(), path ? std::optional<std::string>(path->toStdString()) : std::nullopt,
                      password.toStdString());
    tab.reset_view();
    // Asked after the session has adopted the document, so the answer concerns the new file.
    tab.file_encrypted = tab.session.saves_encrypted();
    images_->clear();
}

void DocumentController::report_opening() {
    // Adds the messages MuPDF gathered while the first pages were drawn to those adopt() kept from
    // opening.
    for (const std::string& message : mu::Context::current().take_messages())
        opened_warnings_ << QString::fromStdString(message);
    // Our MuPDF is built without colour management; that is no fault of the file.
    opened_warnings_.removeIf([](const QString& warning) { return warning.contains("ICC support is not available"); });
    for (const QString& warning : opened_warnings_)
        std::cerr << "MuPDF: " << warning.toStdString() << std::endl;
    // Repair outranks unreadable parts, so one message appears even if both apply. The warnings
    // were filtered above, so a file whose only warning was about ICC support shows none.
    if (opened_repaired_)
        emit status("Dosya bozuktu; onarılarak açıldı. Kaydetmeden önce içeriğini denetleyin.", 10000);
    else if (!opened_warnings_.isEmpty())
        emit status("Dosyanın bazı bölümleri okunamadı; bazı öğeler eksik görünebilir.", 10000);
    // Cleared so that a second call does not repeat the notice for the same file.
    opened_repaired_ = false;
    opened_warnings_.clear();
}

}  // namespace velumo::app
