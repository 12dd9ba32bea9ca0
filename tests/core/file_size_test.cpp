#include <gtest/gtest.h>

#include "core/file_size.h"

namespace velumo {
namespace {

TEST(FileSize, KilobytesThenMegabytesWithADecimalComma) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {1'024'000, "1000 KB"}, {1'048'576, "1,0 MB"},
        {2'516'582, "2,4 MB"},  {512, "0 KB"},  // half a kilobyte rounds to the even neighbour
        {900'000, "879 KB"},    {3'500'000, "3,3 MB"},
    };
    for (auto [size, text] : cases)
        EXPECT_EQ(_file_size(size), text) << size;
}

}  // namespace
}  // namespace velumo
