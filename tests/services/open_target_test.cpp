/*
 * Checks how an address handed to the program becomes the path or web address to open, and which
 * results have to be fetched first. Both tests call plain functions with fixed strings and share
 * no state.
 */
#include <gtest/gtest.h>

#include "services/open_target.h"

namespace velumo::services {
namespace {

TEST(ParseOpenTarget, EveryFormOfAddress) {
    // In the program's own scheme, "open" is dropped whether it stands as host or as first folder,
    // and doubled slashes after it shrink to one. A path without it, such as /home/ayşe/özet.pdf,
    // is kept whole after percent decoding, and a fragment is cut off.
    const std::pair<QString, QString> cases[] = {
        {"velumo:?url=https%3A%2F%2Fornek.com.tr%2Fa.pdf", "https://ornek.com.tr/a.pdf"},
        {"velumo://open?path=%2FUsers%2Fkullanici%2Fa.pdf", "/Users/kullanici/a.pdf"},
        {"velumo:///open/Users/kullanici/a.pdf", "/Users/kullanici/a.pdf"},
        {"velumo:/open//Users/kullanici/a.pdf", "/Users/kullanici/a.pdf"},
        {"velumo://open/Users/kullanici/a.pdf", "/Users/kullanici/a.pdf"},
        {"/Users/kullanici/a.pdf", "/Users/kullanici/a.pdf"},
        // url wins over path; an empty value counts as missing; "+" is a space in the query
        {"velumo:?path=%2Fb.pdf&url=http%3A%2F%2Fh%2Fa.pdf", "http://h/a.pdf"},
        {"velumo:?url=&path=%2FBelgeler%2Fyeni+rapor.pdf", "/Belgeler/yeni rapor.pdf"},
        {"velumo:?url=", ""},
        {"velumo:", ""},
        {"velumo:///home/ay%C5%9Fe/%C3%B6zet.pdf", "/home/ayşe/özet.pdf"},
        {"velumo:///open/a.pdf#sayfa=2", "/a.pdf"},
        // only the lower-case scheme is ours; other values pass trimmed
        {"VELUMO:///open/a.pdf", "VELUMO:///open/a.pdf"},
        {"  ~/Belgeler/a.pdf \n", "~/Belgeler/a.pdf"},
        {"https://ornek.com.tr/a.pdf", "https://ornek.com.tr/a.pdf"},
        {"   ", ""},
    };
    for (const auto& [value, target] : cases)
        EXPECT_EQ(parse_open_target(value), target) << value.toStdString();
}

TEST(ParseOpenTarget, FetchedTargetsAreWebAndFileAddresses) {
    EXPECT_TRUE(is_fetched_target("http://h/a.pdf"));
    EXPECT_TRUE(is_fetched_target("https://h/a.pdf"));
    EXPECT_TRUE(is_fetched_target("file:///tmp/a.pdf"));
    // A plain path is opened directly, and an unlisted scheme such as ftp does not count as
    // fetched.
    EXPECT_FALSE(is_fetched_target("/tmp/a.pdf"));
    EXPECT_FALSE(is_fetched_target("ftp://h/a.pdf"));
}

}  // namespace
}  // namespace velumo::services
