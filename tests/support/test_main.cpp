// Test entry: a MuPDF context for the test thread, the image library and the C numeric locale, as
// the program has.

#include <gtest/gtest.h>

#include <clocale>

#include "engine/images/images.h"
#include "mupdf/context.h"

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    velumo::mu::Context context;
    velumo::engine::images::start_library();
    return RUN_ALL_TESTS();
}
