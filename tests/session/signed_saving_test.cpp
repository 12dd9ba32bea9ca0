#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "core/file_bytes.h"
#include "engine/annotations/annotations_markup.h"
#include "engine/pages/pages.h"
#include "engine/saving/incremental_update.h"
#include "engine/saving/object_changes.h"
#include "engine/signing/certificate_signing.h"
#include "engine/signing/signature_check.h"
#include "session/saving.h"
#include "session/session.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo {
namespace {

mu::Bytes shared_file(const std::string& name) { return read_file((test::shared_dir() / name).string()); }

// A three-page document signed on its first page by the fixtures' certificate.
mu::Bytes signed_document() {
    std::vector<test::PageSpec> pages;
    for (int i = 1; i <= 3; ++i)
        pages.push_back({595, 842, "BT /F1 24 Tf 72 700 Td (Sayfa " + std::to_string(i) + ") Tj ET"});
    return engine::sign_pdf_bytes(test::bytes_of(test::make_document(pages)),
                                  shared_file("fixtures-tr/certs/imza-selfsigned-sifre123.p12"), "sifre123", 0);
}

Session opened(const mu::Bytes& file, const std::string& password = {}) {
    Session session;
    mu::Document doc = mu::Document::open_bytes(file);
    if (doc.needs_password()) {
        EXPECT_TRUE(doc.authenticate(password));
    }
    session.adopt(std::move(doc), std::nullopt, password);
    return session;
}

void add_note_on(Session& session, int page) {
    session.mutate([page](mu::Document& doc) { engine::add_note(doc, page, {100, 100}, "Not"); });
}

bool starts_with(const mu::Bytes& whole, const mu::Bytes& prefix) {
    return whole.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

// The numbers of the objects written after `prefix`: each "N 0 obj" there.
std::set<int> appended_objects(const mu::Bytes& whole, const mu::Bytes& prefix) {
    const std::string tail(whole.begin() + long(prefix.size()), whole.end());
    std::set<int> numbers;
    for (std::size_t at = tail.find(" 0 obj"); at != std::string::npos; at = tail.find(" 0 obj", at + 1)) {
        std::size_t start = at;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(tail[start - 1])))
            --start;
        if (start < at)
            numbers.insert(std::stoi(tail.substr(start, at - start)));
    }
    return numbers;
}

int page_object(const mu::Bytes& file, int page) {
    const mu::Document doc = mu::Document::open_bytes(file);
    return mu::call(
        [&](fz_context* ctx) noexcept { return pdf_to_num(ctx, pdf_lookup_page_obj(ctx, doc.pdf(), page)); });
}

bool all_valid(const mu::Bytes& file, const std::string& password = {}) {
    const auto checks = engine::check_signatures(file, password);
    return !checks.empty() && std::all_of(checks.begin(), checks.end(), [](const auto& c) { return c.valid(); });
}

// A copy of a document as the session keeps it compares equal to the file, object by object:
// nothing renumbered, nothing merged, whole reals that come back as integers equal still.
TEST(SignedSaving, SnapshotsReadAsTheFileTheyCameFrom) {
    for (const char* name : {"corpus/signed/lo-signed-valid.pdf", "corpus/signed/acrobat-sign-aes-restricted.pdf",
                             "corpus/incremental/acrobat-acroform-9rev.pdf", "fixtures-tr/latex-makale.pdf"}) {
        SCOPED_TRACE(name);
        const mu::Bytes file = shared_file(name);
        const Session session = opened(file);
        const engine::ObjectChanges changes =
            engine::object_changes(mu::Document::open_bytes(file), mu::Document::open_bytes(session.snapshot()));
        EXPECT_TRUE(changes.changed.empty())
            << changes.changed.size() << " changed, the first " << changes.changed.front();
        EXPECT_TRUE(changes.added.empty());
    }
}

// The edited page and the new note follow the signed bytes; the pages left alone are not written
// again.
TEST(SignedSaving, AnEditIsAppendedToTheSignedFileWhichKeepsItsSignature) {
    const mu::Bytes original = signed_document();
    Session session = opened(original);
    ASSERT_TRUE(session.signed_file());
    add_note_on(session, 1);
    const mu::Bytes saved = saved_bytes(session);
    ASSERT_TRUE(starts_with(saved, original));
    const std::set<int> appended = appended_objects(saved, original);
    EXPECT_TRUE(appended.count(page_object(original, 1)));
    EXPECT_FALSE(appended.count(page_object(original, 0)));
    EXPECT_FALSE(appended.count(page_object(original, 2)));
    const auto checks = engine::check_signatures(saved);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].valid());
    EXPECT_EQ(checks[0].later, engine::LaterChanges::annotations);
    EXPECT_EQ(mu::Document::open_bytes(saved).page_count(), 3);
}

// Undo takes the change back out of what is saved; redo brings it back, appended again.
TEST(SignedSaving, UndoAndRedoStayOnTheSignedFile) {
    const mu::Bytes original = signed_document();
    Session session = opened(original);
    add_note_on(session, 0);
    session.undo();
    EXPECT_EQ(saved_bytes(session), original);  // nothing changed, nothing appended
    session.redo();
    const mu::Bytes saved = saved_bytes(session);
    EXPECT_TRUE(starts_with(saved, original));
    EXPECT_GT(saved.size(), original.size());
    EXPECT_TRUE(all_valid(saved));
}

// Deleting a page, a replaced document and a new password cannot be appended without leaving what
// they take away inside the signed bytes: the file is written anew, and the signature no longer
// holds. Undoing the change (a password is no undo step) brings the signed file back.
TEST(SignedSaving, ChangesThatBreakSignaturesRewriteTheFileUntilTheyAreUndone) {
    const mu::Bytes original = signed_document();
    struct Case {
        const char* name;
        std::function<void(Session&)> change;
        bool undoable;
    };
    const Case cases[] = {
        {"page deleted",
         [](Session& s) { s.mutate_breaking_signatures([](mu::Document& d) { engine::delete_pages(d, {2}); }); }, true},
        {"replaced", [&](Session& s) { s.replace_bytes(s.snapshot(), true); }, true},
        {"password",
         [](Session& s) {
             s.set_protect(Protection{"aes-256", "gizli", "gizli", 4095});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = opened(original);
        add_note_on(session, 0);
        c.change(session);
        EXPECT_FALSE(session.signed_file());
        const mu::Bytes broken = saved_bytes(session);
        EXPECT_FALSE(starts_with(broken, original));
        EXPECT_FALSE(all_valid(broken, "gizli"));
        if (!c.undoable)
            continue;
        session.undo();
        EXPECT_TRUE(session.signed_file());
        EXPECT_TRUE(all_valid(saved_bytes(session)));
    }
}

// A document written elsewhere (as text recognition writes its result) numbers its objects anew:
// the update still makes the file read as it, and the signed bytes stay.
TEST(SignedSaving, AReplacementNumberedAfreshIsAppendedWhole) {
    const mu::Bytes original = signed_document();
    Session session = opened(original);
    const mu::Bytes elsewhere = shared_file("fixtures-tr/lo-rapor.pdf");  // its catalog is another number
    session.replace_bytes(elsewhere);
    const mu::Bytes saved = saved_bytes(session);
    EXPECT_TRUE(starts_with(saved, original));
    const mu::Document reopened = mu::Document::open_bytes(saved);
    EXPECT_EQ(test::page_texts(reopened), test::page_texts(mu::Document::open_bytes(elsewhere)));
}

// An encrypted signed file takes an update encrypted as it is; its signature holds. (Its owner
// allows no changes to the session, which the update does not ask.)
TEST(SignedSaving, AnEncryptedSignedFileTakesAnEncryptedUpdate) {
    const mu::Bytes original = shared_file("corpus/signed/acrobat-sign-aes-restricted.pdf");
    const Session session = opened(original);
    ASSERT_TRUE(session.keeps_encryption());
    mu::Document changed = mu::Document::open_bytes(session.snapshot());
    engine::add_note(changed, 0, {100, 100}, "Not");
    const mu::Bytes saved =
        engine::append_changes(original, "", mu::Document::open_bytes(test::bytes_of(changed)), true);
    EXPECT_TRUE(starts_with(saved, original));
    EXPECT_TRUE(all_valid(saved));
    const mu::Document reopened = mu::Document::open_bytes(saved);
    EXPECT_TRUE(mu::call([&](fz_context* ctx) noexcept {
        return pdf_dict_get(ctx, pdf_trailer(ctx, reopened.pdf()), PDF_NAME(Encrypt));
    }));
    const std::string tail(saved.begin() + long(original.size()), saved.end());
    EXPECT_EQ(tail.find("(Not)"), std::string::npos) << "the note's text is encrypted";
}

}  // namespace
}  // namespace velumo
