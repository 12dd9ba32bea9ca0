#include <gtest/gtest.h>

#include "engine/document/protection.h"
#include "session/saving.h"
#include "session/session.h"
#include "support/test_pdf.h"

namespace velumo::engine {
namespace {

TEST(BuildPermissions, EachSwitchAddsItsBits) {
    struct Case {
        bool print, copy, edit;
        int value;
    };
    const Case cases[] = {{false, false, false, 512}, {true, true, false, 2580}, {true, true, true, 3900},
                          {true, false, false, 2564}, {false, true, false, 528}, {false, false, true, 1832}};
    for (const Case& c : cases)
        EXPECT_EQ(build_permissions(c.print, c.copy, c.edit), c.value) << c.print << c.copy << c.edit;
}

TEST(SaslPrep, MapsAndNormalisesLikeTheProfile) {
    struct Case {
        const char* typed;
        const char* prepared;
    };
    const Case cases[] = {
        {"şifreĞİ", "şifreĞİ"},            // composed Turkish letters stay
        {"s\u0327ifre", "şifre"},          // a decomposed letter is composed
        {"gizli\u00A0söz", "gizli söz"},   // a no-break space is a space
        {"par\u00ADola\u200D", "parola"},  // soft hyphen and zero-width joiner go
        {"\uFB01ne", "fine"},              // compatibility forms are unfolded
        {"  boşluk  ", "  boşluk  "},      // ordinary spaces count
    };
    for (const Case& c : cases)
        EXPECT_EQ(sasl_prepared(c.typed).value_or("(refused)"), c.prepared) << c.typed;
    EXPECT_FALSE(sasl_prepared("a\x01z"));      // control character
    EXPECT_FALSE(sasl_prepared("elma\uF8FF"));  // private use
}

// The saved file holds the prepared password: a reader that hashes the bytes as given opens it
// with the prepared form, and unlock opens it with the password as the user typed it.
TEST(SaslPrep, SavedPasswordsArePreparedAndUnlockTakesTheTypedForm) {
    struct Case {
        std::string user, owner, prepared_user;
    };
    const Case cases[] = {{"şifreĞİ", "sahipŞ", "şifreĞİ"}, {"gizli\u00A0s\u0327ifre", "sahip", "gizli şifre"}};
    for (const Case& c : cases) {
        Session session;
        session.adopt(test::blank_document(1), std::nullopt, "");
        session.set_protect(Protection{"aes-256", c.user, c.owner, build_permissions(true, true, false)});
        const mu::Bytes saved = saved_bytes(session);

        mu::Document raw = mu::Document::open_bytes(saved);
        ASSERT_TRUE(raw.needs_password());
        EXPECT_TRUE(raw.authenticate(c.prepared_user)) << c.user;
        mu::Document typed = mu::Document::open_bytes(saved);
        EXPECT_TRUE(unlock(typed, c.user)) << c.user;
        mu::Document owner = mu::Document::open_bytes(saved);
        EXPECT_TRUE(unlock(owner, c.owner)) << c.owner;
        mu::Document wrong = mu::Document::open_bytes(saved);
        EXPECT_FALSE(unlock(wrong, c.user + "x"));
    }
    // A file whose writer hashed a password unprepared still opens with it.
    Session session;
    session.adopt(test::blank_document(1), std::nullopt, "");
    mu::WriteOptions raw_options = session.save_options();
    raw_options.aes256 = mu::WriteOptions::Encryption{"s\u0327ifre", "s\u0327ifre", 2580};
    mu::Document unprepared = mu::Document::open_bytes(session.doc().write(raw_options));
    EXPECT_TRUE(unlock(unprepared, "s\u0327ifre"));
}

}  // namespace
}  // namespace velumo::engine
