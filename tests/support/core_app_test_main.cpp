// Test entry for code on Qt Core: a QCoreApplication (for event loops and processes), the C numeric
// locale, a temporary folder of this test process's own (ctest runs tests side by side and the
// staging folder lives there, not in the desktop's runtime folder), and no proxy between the tests
// and their local servers.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>

int main(int argc, char** argv) {
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    for (const char* name :
         {"XDG_RUNTIME_DIR", "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        qunsetenv(name);
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
