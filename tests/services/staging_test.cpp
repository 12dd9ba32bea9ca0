#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>

#include "services/staging.h"

namespace velumo::services {
namespace {

TEST(CleanFileName, KeepsLettersDigitsAndFourMarksOnly) {
    const std::pair<QString, QString> cases[] = {
        {"Teklif: Mart 2024?.pdf", "Teklif_ Mart 2024_.pdf"},
        {"rapor", "rapor.pdf"},
        {"???", "___.pdf"},
        {"", "belge.pdf"},
        {"   ", "belge.pdf"},
        {"  Özet çalışma-1_İğdır.PDF ", "Özet çalışma-1_İğdır.PDF"},
        {"S\u0327irket", "Şirket.pdf"},  // decomposed, as macOS writes names
        {"../../etc/passwd", ".._.._etc_passwd.pdf"},
        {"..", "...pdf"},
        {"a\\b\tc\nd", "a_b_c_d.pdf"},
        {"rapor.pdf.exe", "rapor.pdf.exe.pdf"},
    };
    for (const auto& [name, cleaned] : cases)
        EXPECT_EQ(clean_file_name(name), cleaned) << name.toStdString();
}

TEST(StagePdf, WritesIntoTheStagingFolderAndReplacesAFileOfTheSameName) {
    const auto folder = staging_dir();
    EXPECT_EQ(folder, std::filesystem::temp_directory_path() / "VelumoPro-posta");
    const auto first = stage_pdf({'%', 'P', 'D', 'F', '1'}, "Teklif: Mart");
    EXPECT_EQ(first, folder / "Teklif_ Mart.pdf");
    const auto second = stage_pdf({'2'}, "Teklif: Mart");
    EXPECT_EQ(second, first);
    QFile file(QString::fromStdString(second.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "2");
    EXPECT_EQ(stage_pdf({'3'}).filename(), "belge.pdf");
}

TEST(StagePdf, MakesTheFolderAgainWhenItWasRemoved) {
    std::filesystem::remove_all(staging_dir());
    EXPECT_TRUE(std::filesystem::is_regular_file(stage_pdf({'x'}, "yeni")));
}

}  // namespace
}  // namespace velumo::services
