/*
 * Tests the dialog that asks the user to accept the terms of use, and the record of that
 * acceptance. The accepted version is stored in QSettings, and ask_terms_acceptance shows the
 * dialog only while the current version is not the one stored.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSettings>

#include "dialogs/terms_dialogs.h"
#include "services/terms.h"
#include "support/modal.h"

namespace velumo::app {
namespace {

using test::when_modal;

QPushButton* button(QWidget* dialog, const QString& text) {
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    // Null means that no button has this caption.
    return nullptr;
}

class Terms : public testing::Test {
protected:
    // The settings outlive a test, so a version accepted in one would keep the dialog from opening
    // in the next.
    void SetUp() override { QSettings().remove("terms_accepted_version"); }
};

TEST_F(Terms, AcceptingNeedsTheTickAndStoresTheVersion) {
    when_modal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Velumo Pro — Kullanım koşulları");
        QPushButton* accept = button(dialog, "Kabul et ve devam");
        QCheckBox* tick = dialog->findChild<QCheckBox*>();
        ASSERT_TRUE(accept && tick);
        EXPECT_EQ(tick->text(), "Kullanım koşullarını (sürüm 3) okudum ve kabul ediyorum.");
        EXPECT_FALSE(accept->isEnabled());
        tick->setChecked(true);
        EXPECT_TRUE(accept->isEnabled());
        // Unticking must disable the button again, so it follows the box both ways.
        tick->setChecked(false);
        EXPECT_FALSE(accept->isEnabled());
        tick->setChecked(true);
        accept->click();
    });
    EXPECT_TRUE(ask_terms_acceptance(nullptr));
    EXPECT_EQ(QSettings().value("terms_accepted_version").toString(), "3");
    EXPECT_TRUE(ask_terms_acceptance(nullptr));  // no dialog the second time: nothing answers it
}

TEST_F(Terms, RefusingOrAnOlderVersionAsksAgain) {
    // The current version is 3, so a stored "2" does not count as accepted.
    QSettings().setValue("terms_accepted_version", "2");
    EXPECT_FALSE(services::is_accepted(QSettings()));
    when_modal([](QWidget* dialog) { button(dialog, "Vazgeç")->click(); });
    EXPECT_FALSE(ask_terms_acceptance(nullptr));
    // Refusing leaves the stored version as it was.
    EXPECT_EQ(QSettings().value("terms_accepted_version").toString(), "2");
}

TEST_F(Terms, TheTextComesFromTheShippedFile) { EXPECT_TRUE(services::terms_text().contains("Kullanım Koşulları")); }

}  // namespace
}  // namespace velumo::app
