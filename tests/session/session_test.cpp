/*
 * Checks the life of an open document: adopting it, changing it through mutate, stepping back and
 * forth, and saving it with the right encryption. Each change goes through the session, which
 * keeps a step for undo, marks the document changed and restores it when the operation throws. The
 * limits on steps and bytes are passed in small, so that dropping old steps can be seen after a
 * few changes. Page counts serve as the trace of which state is current. The encryption tests use
 * protected fixtures and let qpdf judge some of the saved files.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/atomic_write.h"
#include "mupdf/error.h"
#include "mupdf/guard.h"
#include "session/saving.h"
#include "session/session.h"
#include "support/failure_of.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo {
namespace {

using test::blank_document;

// Grows the document by one page of A4 size in points, which makes each change countable. The
// insert keeps its own reference to the page, so the one held here is dropped. MuPDF reports
// errors by a long jump that runs no destructors, so the lambda holds plain pointers only.
void add_page(mu::Document& doc) {
    pdf_document* d = doc.pdf();
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* page = pdf_add_page(ctx, d, fz_make_rect(0, 0, 595, 842), 0, nullptr, nullptr);
        pdf_insert_page(ctx, d, -1, page);
        pdf_drop_obj(ctx, page);
    });
}

void delete_first_page(mu::Document& doc) {
    pdf_document* d = doc.pdf();
    mu::call([&](fz_context* ctx) noexcept { pdf_delete_page(ctx, d, 0); });
}

// The path is just a name for the session; this helper neither reads nor writes that file.
Session session_with_pages(int pages, SnapshotLimits limits = {}) {
    Session session(limits);
    session.adopt(blank_document(pages), std::string("/tmp/belge.pdf"), "");
    return session;
}

// Gives the message of a standard exception, or a fixed phrase when the action succeeds, so a
// missing failure shows up as a text mismatch.
std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

TEST(Session, EveryOperationNeedsADocument) {
    Session session;
    EXPECT_EQ(message_of([&] { session.mutate([](mu::Document&) {}); }), "Açık belge yok.");
    EXPECT_EQ(message_of([&] { session.replace_bytes(test::bytes_of(blank_document(1))); }), "Açık belge yok.");
    EXPECT_EQ(message_of([&] { session.undo(); }), "Açık belge yok.");
    EXPECT_EQ(message_of([&] { session.redo(); }), "Açık belge yok.");
    EXPECT_EQ(message_of([&] { saved_bytes(session); }), "Açık belge yok.");
}

// Each step keeps only what its change appended to the document's bytes: a hundred changes of a
// document fit a history ten times its size, and all of them can be undone.
TEST(Session, AHundredChangesCanAllBeUndone) {
    const std::size_t size = test::bytes_of(blank_document(20)).size();
    // Ten whole copies would already fill this limit. Keeping a hundred steps without a drop is
    // possible only if each one stores little more than its own change.
    Session session = session_with_pages(20, {.max_total_bytes = 10 * size});
    for (int i = 0; i < 100; ++i)
        session.mutate(add_page);
    EXPECT_EQ(session.undo_count(), 100u);
    EXPECT_FALSE(session.take_first_drop());
    for (int i = 0; i < 100; ++i)
        session.undo();
    EXPECT_EQ(session.doc().page_count(), 20);
    // All hundred steps are used up, so one more has nothing left to undo.
    EXPECT_EQ(message_of([&] { session.undo(); }), "Geri alınacak işlem yok.");
    for (int i = 0; i < 100; ++i)
        session.redo();
    EXPECT_EQ(session.doc().page_count(), 120);
}

TEST(Session, TheFirstStepToGoIsToldOnce) {
    // Room for eight steps: the ninth change pushes out the first, and the tenth pushes out the
    // second.
    Session session = session_with_pages(1, {.max_count = 8});
    for (int i = 0; i < 8; ++i)
        session.mutate(add_page);
    EXPECT_FALSE(session.take_first_drop());
    session.mutate(add_page);
    EXPECT_EQ(session.undo_count(), 8u);
    EXPECT_TRUE(session.take_first_drop());
    EXPECT_FALSE(session.take_first_drop());
    session.mutate(add_page);  // another step goes, and nobody is told again
    EXPECT_FALSE(session.take_first_drop());
    for (int i = 0; i < 8; ++i)
        session.undo();
    // Ten changes made 11 pages, and eight undos take away eight, which leaves 3.
    EXPECT_EQ(session.doc().page_count(), 3);  // the first two changes can no longer be undone
    EXPECT_EQ(message_of([&] { session.undo(); }), "Geri alınacak işlem yok.");
}

TEST(Session, MutateReturnsTheOperationsResultAndMarksChanged) {
    Session session = session_with_pages(1);
    EXPECT_FALSE(session.dirty());
    // The operation's return value passes through mutate unchanged.
    std::string result = session.mutate([](mu::Document&) { return std::string("squeezed"); });
    EXPECT_EQ(result, "squeezed");
    EXPECT_TRUE(session.dirty());  // a change even though nothing was altered
    EXPECT_EQ(session.undo_count(), 1u);
}

TEST(Session, FailedOperationRestoresDocumentAndKeepsHistories) {
    Session session = session_with_pages(4);
    session.mutate(add_page);
    session.mutate(add_page);
    // Four pages, two added and one undone give 5, with one step on each side. Both histories are
    // filled so that losing either would be noticed.
    session.undo();  // one undo step and one redo step
    session.set_dirty(false);
    const mu::Bytes before = session.snapshot();
    const std::uint64_t id_before = session.doc().id();

    // The failure comes after two pages are already gone, so the session has to bring back the
    // earlier content and cannot simply leave the document as it is.
    EXPECT_THROW(session.mutate([](mu::Document& doc) {
        delete_first_page(doc);
        delete_first_page(doc);
        throw Failure("yarıda kaldı");
    }),
                 Failure);

    EXPECT_EQ(session.doc().page_count(), 5);
    // The restored document is the one the pre-operation bytes open to. (Writing bumps the
    // generation of free objects, so the comparison is between two documents opened from bytes.)
    EXPECT_EQ(test::bytes_of(session.doc()), test::bytes_of(mu::Document::open_bytes(before)));
    EXPECT_NE(session.doc().id(), id_before);  // a new object: caches of the old one must not apply
    EXPECT_EQ(session.undo_count(), 1u);
    EXPECT_EQ(session.redo_count(), 1u);
    EXPECT_FALSE(session.dirty());
    // A redo still works on the restored document, so the kept step fits its content and not just
    // the count.
    session.redo();
    EXPECT_EQ(session.doc().page_count(), 6);
}

TEST(Session, CancelledPassesThroughAsItsOwnType) {
    Session session = session_with_pages(2);
    // Cancelling undoes the half-done work like any failure, but callers must be able to tell it
    // from an error, so its type has to survive.
    EXPECT_THROW(session.mutate([](mu::Document& doc) {
        delete_first_page(doc);
        throw Cancelled();
    }),
                 Cancelled);
    EXPECT_EQ(session.doc().page_count(), 2);
    EXPECT_EQ(session.undo_count(), 0u);
}

TEST(Session, NewChangeAfterUndoEndsRedoHistory) {
    Session session = session_with_pages(1);
    session.mutate(add_page);
    session.undo();
    ASSERT_EQ(session.redo_count(), 1u);
    // The undone step belonged to a state that this change leaves behind, so it can no longer be
    // repeated.
    session.mutate(add_page);
    EXPECT_EQ(message_of([&] { session.redo(); }), "Yinelenecek işlem yok.");
}

TEST(Session, UndoAndRedoAlwaysMarkChanged) {
    Session session = session_with_pages(1);
    session.mutate(add_page);
    // The mark is cleared before each step, so the following check sees what undo or redo itself
    // set.
    session.set_dirty(false);  // as a save does
    session.undo();
    EXPECT_TRUE(session.dirty());
    session.set_dirty(false);
    session.redo();
    EXPECT_TRUE(session.dirty());
}

TEST(Session, RedoBypassesTheLimitsAndKeepsTheRestOfTheRedoStack) {
    Session session = session_with_pages(1, {.max_count = 2});
    session.mutate(add_page);
    session.mutate(add_page);
    session.undo();
    session.undo();
    ASSERT_EQ(session.redo_count(), 2u);
    // A redo moves one step from one history to the other. It must not clear what remains to be
    // redone, as a new change does.
    session.redo();
    EXPECT_EQ(session.redo_count(), 1u);
    EXPECT_EQ(session.undo_count(), 1u);
}

// A single-page document whose content stream is `bytes` long, uncompressed.
mu::Document document_of_size(std::size_t bytes) {
    mu::Document doc = blank_document(1);
    pdf_document* d = doc.pdf();
    // Spaces are valid content that draws nothing, so the page stays blank at any size.
    mu::Bytes filler(bytes, ' ');
    // The holder owns the buffer outside the MuPDF calls, so it is released even when the next
    // call fails.
    auto buffer = mu::BufferHolder::adopt(mu::call(
        [&](fz_context* ctx) noexcept { return fz_new_buffer_from_copied_data(ctx, filler.data(), filler.size()); }));
    mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* page = pdf_lookup_page_obj(ctx, d, 0);
        // The 0 says that the data is not compressed and is stored as it is, which keeps the
        // document at least as large as asked. The looked-up page is borrowed and not dropped,
        // while the new stream's reference passes to the page dictionary.
        pdf_obj* contents = pdf_add_stream(ctx, d, buffer.get(), nullptr, 0);
        pdf_dict_put_drop(ctx, page, PDF_NAME(Contents), contents);
    });
    return doc;
}

// Changes that replace the whole document leave snapshots that share nothing with it.
TEST(Session, OldestSnapshotsGoWhenTheirTotalSizeIsTooLarge) {
    const std::size_t one = 100'000;
    // The limit is 350,000 bytes and each snapshot takes a little over 100,000. Three fit, and a
    // fourth would pass 400,000, so five changes leave three steps.
    Session session(SnapshotLimits{.max_total_bytes = 3 * one + one / 2});
    session.adopt(document_of_size(one), std::string("a.pdf"), "");
    for (int i = 0; i < 5; ++i)
        session.mutate([&](mu::Document& doc) { doc = document_of_size(one); });
    EXPECT_EQ(session.undo_count(), 3u);
    EXPECT_TRUE(session.take_first_drop());
}

TEST(Session, OversizedSnapshotSwitchesUndoOffUntilTheNextSmallerChange) {
    Session session;
    // Under the default limits a document of this size is too large to be kept whole as a step,
    // although it can still be opened and edited.
    session.adopt(document_of_size(80'000'001), std::string("b.pdf"), "");
    // An edit of a large document keeps only the edit.
    session.mutate(add_page);
    EXPECT_EQ(session.undo_count(), 1u);
    EXPECT_EQ(session.undo_note(), "");

    // Replaced by a small one, the large document would be kept whole.
    session.mutate([](mu::Document& doc) { doc = document_of_size(10); });
    // The step from the earlier edit is gone too, since nothing could lead back to it past the
    // missing one.
    EXPECT_EQ(session.undo_count(), 0u);
    EXPECT_EQ(session.undo_note(), "Belge çok büyük olduğu için geri alma kapatıldı.");
    EXPECT_EQ(message_of([&] { session.undo(); }), "Belge çok büyük olduğu için geri alma kapatıldı.");
    // The document is small again, so its step fits, undo works from here on and the note
    // disappears.
    session.mutate(add_page);
    EXPECT_EQ(session.undo_note(), "");
    EXPECT_EQ(session.undo_count(), 1u);
}

TEST(Session, ReplaceBytesIsOneUndoableChange) {
    Session session = session_with_pages(1);
    // The bytes share nothing with the open document, yet they pass through the same history as an
    // ordinary change.
    session.replace_bytes(test::bytes_of(blank_document(3)));
    EXPECT_EQ(session.doc().page_count(), 3);
    EXPECT_TRUE(session.dirty());
    session.undo();
    EXPECT_EQ(session.doc().page_count(), 1);
}

TEST(Session, ReplaceBytesThatDoNotOpenChangeNothing) {
    Session session = session_with_pages(2);
    session.mutate(add_page);
    session.undo();
    session.set_dirty(false);
    mu::Bytes garbage(100, 'x');
    // The bytes have to be opened before anything else is touched. Otherwise the redo step or the
    // unchanged mark, both set up above, would be lost on failure.
    EXPECT_THROW(session.replace_bytes(garbage), mu::Error);
    EXPECT_EQ(session.doc().page_count(), 2);
    EXPECT_EQ(session.undo_count(), 0u);
    EXPECT_EQ(session.redo_count(), 1u);
    EXPECT_FALSE(session.dirty());
}

// The fixture protected with the user password "kullanici" and the owner password "sahip".
mu::Document locked_document() {
    mu::Document doc =
        mu::Document::open_file((test::shared_dir() / "fixtures-tr/enc-aes256-kullanici-sahip.pdf").string());
    // Authenticated here because the content cannot be used before that. What the session may do
    // depends on the password given to adopt.
    EXPECT_TRUE(doc.authenticate("kullanici"));
    return doc;
}

// Which of the passwords open what the session saves (nothing when it is not encrypted).
std::vector<std::string> opening(const Session& session, const std::vector<std::string>& passwords) {
    // Each try opens the saved bytes afresh, so a password that was accepted cannot help the next
    // one. The result keeps the order of the given list.
    mu::Document saved = mu::Document::open_bytes(saved_bytes(session));
    if (!saved.needs_password())
        return {};
    std::vector<std::string> open;
    for (const std::string& p : passwords)
        if (mu::Document::open_bytes(saved_bytes(session)).authenticate(p))
            open.push_back(p);
    return open;
}

TEST(Session, AnEncryptedDocumentKeepsItsOwnEncryptionUntilAPasswordIsSetOrRemoved) {
    const std::vector<std::string> passwords = {"kullanici", "sahip", "yeni", "yanlış"};
    Session session;
    session.adopt(locked_document(), std::string("x.pdf"), "kullanici");
    EXPECT_FALSE(session.protect());
    EXPECT_TRUE(session.keeps_encryption());
    EXPECT_EQ(session.saved_password(), "kullanici");
    // Also once the document has been reopened from a snapshot, which is never encrypted.
    session.mutate(add_page);
    // Undo reopens the document from an unencrypted snapshot, so the session itself must remember
    // the encryption to write it again on saving.
    session.undo();
    EXPECT_EQ(opening(session, passwords), (std::vector<std::string>{"kullanici", "sahip"}));

    // Setting or removing the password is the owner's: the user's password does not do.
    EXPECT_EQ(test::failure_of([&] { session.set_protect(std::nullopt); }), kOwnerPasswordNeeded);
    EXPECT_TRUE(session.keeps_encryption());
    EXPECT_FALSE(session.grant_owner("kullanici"));
    // The refused user password before it changes nothing; the owner's opens the way for the next
    // call.
    ASSERT_TRUE(session.grant_owner("sahip"));
    session.set_protect(Protection{"aes-256", "yeni", "yeni", 4095});
    EXPECT_FALSE(session.keeps_encryption());
    EXPECT_EQ(session.saved_password(), "yeni");
    EXPECT_EQ(opening(session, passwords), std::vector<std::string>{"yeni"});

    // The owner password is given to adopt this time, so the protection can be removed without a
    // separate grant.
    session.adopt(locked_document(), std::string("x.pdf"), "sahip");
    session.set_protect(std::nullopt);
    EXPECT_FALSE(session.keeps_encryption());
    EXPECT_EQ(opening(session, passwords), std::vector<std::string>{});

    // Adopting another document starts afresh: neither the old encryption nor the removal carries
    // over.
    session.adopt(blank_document(1), std::string("y.pdf"), "");
    EXPECT_FALSE(session.keeps_encryption());
    EXPECT_EQ(opening(session, passwords), std::vector<std::string>{});
}

TEST(Session, APasswordTheUserSetIsWrittenAsAes256WithItsPermissions) {
    Session session;
    session.adopt(blank_document(1), std::string("x.pdf"), "");
    session.set_protect(Protection{"aes-256", "gizli", "gizli", 4095});
    // qpdf reads files, so the saved bytes are written out first.
    auto file = test::scratch_dir() / "korumali.pdf";
    write_file_atomically(file, saved_bytes(session));
    auto qpdf = test::run_process("qpdf", {"--show-encryption", "--password=gizli", file.string()});
    // 4095 sets the twelve lowest bits, so everything is allowed. The PDF standard keeps the two
    // lowest at 0 and the upper ones at 1, which gives FFFFFFFC, or -4 as a signed number.
    EXPECT_NE(qpdf.out.find("P = -4"), std::string::npos) << qpdf.out;
    EXPECT_NE(qpdf.out.find("AESv3"), std::string::npos) << qpdf.out;  // AES-256
    EXPECT_EQ(test::run_process("qpdf", {"--check", "--password=gizli", file.string()}).exit_code, 0);
    EXPECT_NE(test::run_process("qpdf", {"--check", "--password=yanlis", file.string()}).exit_code, 0);
}

TEST(Session, AFileProtectedOnlyByAnOwnerPasswordStaysEncryptedWithItsRestrictions) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr/enc-aes256-sadece-sahip.pdf").string());
    ASSERT_FALSE(doc.needs_password());
    Session session;
    session.adopt(std::move(doc), std::string("sahip.pdf"), "");
    EXPECT_TRUE(session.keeps_encryption());
    // The saved file still opens without a password, so this check alone could not tell it from an
    // unprotected one. The qpdf output below shows that encryption and restrictions are still
    // there.
    EXPECT_FALSE(mu::Document::open_bytes(saved_bytes(session)).needs_password());
    auto file = test::scratch_dir() / "sahip.pdf";
    write_file_atomically(file, saved_bytes(session));
    auto qpdf = test::run_process("qpdf", {"--show-encryption", file.string()});
    EXPECT_NE(qpdf.out.find("P = -3392"), std::string::npos) << qpdf.out;
    EXPECT_NE(qpdf.out.find("AESv3"), std::string::npos) << qpdf.out;
}

// The owner's permissions are kept through snapshots and undo, until the owner password is given.
TEST(Session, WhatTheOwnerForbidsIsRefusedUntilTheOwnerPasswordIsGiven) {
    auto doc = mu::Document::open_file((test::shared_dir() / "fixtures-tr/enc-aes256-sadece-sahip.pdf").string());
    Session session;
    session.adopt(std::move(doc), std::string("sahip.pdf"), "");
    const engine::DocumentRights rights = session.rights();
    EXPECT_FALSE(rights.owner);
    EXPECT_FALSE(rights.change);
    EXPECT_FALSE(rights.fill);
    EXPECT_FALSE(rights.print);
    EXPECT_FALSE(rights.copy);
    // Refused before the operation runs, so there is no step and no changed mark afterwards.
    // Filling in a form is a separate kind of change and is checked on its own; replacing the
    // bytes is no way around the rule either.
    EXPECT_EQ(test::failure_of([&] { session.mutate(add_page); }), kRestrictedByOwner);
    EXPECT_EQ(test::failure_of([&] { session.mutate(add_page, Change::fill); }), kRestrictedByOwner);
    EXPECT_EQ(test::failure_of([&] { session.replace_bytes(session.snapshot()); }), kRestrictedByOwner);
    EXPECT_EQ(session.undo_count(), 0u);
    EXPECT_FALSE(session.dirty());
    EXPECT_FALSE(session.grant_owner("yanlis"));
    ASSERT_TRUE(session.grant_owner("sahip"));
    // A default DocumentRights allows everything, so equality means that no restriction is left.
    EXPECT_EQ(session.rights(), engine::DocumentRights{});
    session.mutate(add_page);
    // The fixture has two pages, and the refused attempts added none.
    EXPECT_EQ(session.doc().page_count(), 3);

    // A document whose owner allows everything still keeps its password the owner's.
    session.adopt(locked_document(), std::string("x.pdf"), "kullanici");
    // Being allowed to change the content is not the same as being the owner: setting or removing
    // the password still needs the owner password.
    EXPECT_TRUE(session.rights().change);
    EXPECT_FALSE(session.rights().owner);
    session.adopt(blank_document(1), std::nullopt, "");
    EXPECT_EQ(session.rights(), engine::DocumentRights{});
}

TEST(Session, SnapshotsOfAProtectedDocumentAreNotEncrypted) {
    Session session;
    session.adopt(locked_document(), std::string("x.pdf"), "kullanici");
    session.mutate(add_page);
    // An encrypted snapshot would need the password again at every undo, so the step below opens
    // it without one.
    EXPECT_FALSE(mu::Document::open_bytes(session.snapshot()).needs_password());
    session.undo();  // reopens the snapshot without a password
    EXPECT_EQ(session.doc().page_count(), 2);
}

TEST(Session, CloseReturnsToTheInitialState) {
    Session session;
    // A protected document with a change fills path, encryption, mark and history, so close has
    // something to clear in each of them.
    session.adopt(locked_document(), std::string("x.pdf"), "kullanici");
    session.mutate(add_page);
    session.close();
    EXPECT_FALSE(session.has_document());
    EXPECT_FALSE(session.path());
    EXPECT_FALSE(session.protect());
    EXPECT_FALSE(session.keeps_encryption());
    EXPECT_FALSE(session.dirty());
    EXPECT_EQ(session.undo_count(), 0u);
    EXPECT_EQ(session.redo_count(), 0u);
}

}  // namespace
}  // namespace velumo
