#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/export_commands.h"
#include "support/modal.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

namespace fs = std::filesystem;
using test::when_modal;

QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Export : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        dir = test::scratch_dir();
    }
    // Answers the next file dialog: checks what it offers, then picks `name` in the scratch folder
    // (nothing: cancels).
    void save_as(const QString& title, const QString& proposed, const QString& filter, std::optional<QString> name) {
        when_modal([=, this](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(files) << "not a file dialog";
            EXPECT_EQ(files->windowTitle(), title);
            EXPECT_EQ(QFileInfo(files->selectedFiles().value(0)).fileName(), proposed);
            EXPECT_EQ(files->nameFilters(), QStringList{filter});
            if (!name)
                return static_cast<QDialog*>(files)->reject();
            files->selectFile(q(dir / name->toStdString()));
            static_cast<QDialog*>(files)->accept();
        });
    }
    void choose_folder(const fs::path& folder) {
        when_modal([=](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(files) << "not a file dialog";
            EXPECT_EQ(files->windowTitle(), "PNG klasörü");
            files->setDirectory(q(folder));
            files->selectFile(q(folder));
            static_cast<QDialog*>(files)->accept();
        });
    }
    // Answers the next warning box and returns its text through `text`.
    void expect_warning(QString& text) {
        when_modal([&text](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box) << "not a message box";
            text = box->text();
            box->accept();
        });
    }
    // A menu entry triggered as the user does, through the window's exception barrier.
    void trigger(const QString& label) {
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == label)
                return action->trigger();
        ADD_FAILURE() << "no action " << label.toStdString();
    }

    fs::path dir;
};

TEST_F(Export, TheCurrentPageBecomesAPngWithItsExtensionAdded) {
    open(test::pdf_file(dir, "uc.pdf", 3));
    window->continuous_action->trigger();  // one page at a time: the page asked for is the current one
    window->render->go_page(1);
    save_as("PNG", "sayfa-2.png", "PNG (*.png)", "kapak");
    window->exports->export_png();
    const QImage image(q(dir / "kapak.png"));
    EXPECT_NEAR(image.width(), 1191, 1);  // A4 at 144 dpi
    EXPECT_NEAR(image.height(), 1684, 1);
    EXPECT_EQ(status(), "PNG kaydedildi");
    EXPECT_FALSE(window->controller().dirty());
}
}  // namespace
}  // namespace velumo::app
