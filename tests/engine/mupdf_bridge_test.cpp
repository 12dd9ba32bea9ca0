/*
 * Checks the layer between MuPDF's C interface and the C++ code: errors, document identity,
 * threads, warnings and written numbers. MuPDF leaves a failing function by a long jump, which
 * mu::call has to catch and turn into a mu::Error.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "mupdf/context.h"
#include "mupdf/error.h"
#include "mupdf/guard.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

namespace velumo {
namespace {

TEST(MuPdfBridge, MuPdfErrorsBecomeExceptionsWithMessageAndCode) {
    try {
        mu::call([](fz_context* ctx) noexcept { fz_throw(ctx, FZ_ERROR_FORMAT, "bozuk %d", 7); });
        FAIL() << "no exception";
    } catch (const mu::Error& e) {
        EXPECT_STREQ(e.what(), "bozuk 7");
        EXPECT_EQ(e.code(), FZ_ERROR_FORMAT);
    }
}

TEST(MuPdfBridge, ManyErrorsInARowDoNotExhaustMuPdfsTryStack) {
    // MuPDF's stack of open tries has a fixed depth. If each failed call left its entry behind,
    // the stack would run out before the loop ends, and the plain call after it would fail.
    for (int i = 0; i < 1000; ++i)
        EXPECT_THROW(mu::call([](fz_context* ctx) noexcept { fz_throw(ctx, FZ_ERROR_GENERIC, "x"); }), mu::Error);
    EXPECT_EQ(mu::call([](fz_context*) noexcept { return 42; }), 42);
}

TEST(MuPdfBridge, OpeningGarbageFailsCleanly) {
    mu::Bytes garbage(4096, 0x7f);
    EXPECT_THROW(mu::Document::open_bytes(garbage), mu::Error);
    EXPECT_THROW(mu::Document::open_file("/yok/böyle/bir/dosya.pdf"), mu::Error);
}

TEST(MuPdfBridge, DocumentIdentityNeverRepeats) {
    std::set<std::uint64_t> ids;
    mu::Bytes bytes = test::bytes_of(test::blank_document(1));
    for (int i = 0; i < 50; ++i) {
        mu::Document doc = mu::Document::open_bytes(bytes);  // may reuse the last one's memory
        // The flag from insert is false for an id that is already in the set.
        EXPECT_TRUE(ids.insert(doc.id()).second);
    }
}

TEST(MuPdfBridge, AWorkerThreadUsesAClonedContext) {
    mu::Bytes bytes = test::bytes_of(test::blank_document(3));
    // Cloned before the worker starts, because two threads may not use one MuPDF context at the
    // same time.
    auto worker_context = mu::Context::current().clone();
    int pages = 0;
    std::thread worker([&] {
        worker_context->make_current();
        mu::Document doc = mu::Document::open_bytes(bytes);  // documents never cross threads
        pages = doc.page_count();
    });
    // The count is read only after the join, so it needs no lock.
    worker.join();
    EXPECT_EQ(pages, 3);
}

TEST(MuPdfBridge, WarningsAreCollectedNotPrinted) {
    auto& context = mu::Context::current();
    // Empties what earlier calls left behind, so the first message below is this test's own.
    context.take_messages();
    mu::call([](fz_context* ctx) noexcept { fz_warn(ctx, "dikkat"); });
    // MuPDF counts repeats of its last warning; flushing closes that count, so nothing is pending
    // when the messages are taken.
    mu::call([](fz_context* ctx) noexcept { fz_flush_warnings(ctx); });
    auto messages = context.take_messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "dikkat");
}

TEST(MuPdfBridge, WrittenNumbersIgnoreATurkishLocale) {
    // Under this locale the C library prints 595.5 as 595,5, which is no number in PDF syntax.
    if (!std::setlocale(LC_NUMERIC, "tr_TR.UTF-8"))
        FAIL() << "the tr_TR.UTF-8 locale is missing (scripts/setup.sh generates it)";
    mu::Document doc = test::make_document({{595.5, 842.25, "", 0}});
    mu::WriteOptions plain;
    mu::Bytes bytes = doc.write(plain);
    // The locale holds for the whole process, so it goes back to C for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("595.5"), std::string::npos);
    EXPECT_EQ(text.find("595,5"), std::string::npos);
}

}  // namespace
}  // namespace velumo
