// Test entry: a MuPDF context for the test thread and the C numeric locale, as the program has.

#include <gtest/gtest.h>

#include <clocale>

#include "mupdf/context.h"

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    velumo::mu::Context context;
    return RUN_ALL_TESTS();
}
