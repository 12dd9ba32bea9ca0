/*
 * Tests the ways a signature image is obtained: strokes drawn on a SignCanvas, a typed name
 * rendered to PNG, and an image file picked by the user. The first tests call the canvas and the
 * rendering functions directly. The later ones run ask_signature, with handlers registered
 * beforehand that work the modal dialog and the boxes it opens. Its result pairs a kind with a
 * payload: "bytes" comes with PNG data, "file" with the encoded path of the chosen file.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <functional>

#include "../viewer/pointer_events.h"
#include "dialogs/signature_dialog.h"
#include "support/modal.h"
#include "support/test_paths.h"

namespace velumo::app {
namespace {

using test::when_modal;

// Data that is not a PNG gives a null image of size 0 by 0, so the size checks of the callers fail
// on it.
QImage image_of(const QByteArray& png) { return QImage::fromData(png, "PNG"); }

// Two slanted segments, (20, 20) to (120, 90) to (300, 40), give the export sloping edges to
// smooth. The last move and the release share a point.
void draw_a_stroke(SignCanvas* canvas) {
    test::press(canvas, {20, 20});
    test::move_to(canvas, {120, 90});
    test::move_to(canvas, {300, 40});
    test::release(canvas, {300, 40});
}

TEST(SignCanvas, OnlyAStrokeOfTwoPointsCountsAsDrawn) {
    struct Case {
        const char* what;
        std::function<void(SignCanvas*)> input;
        bool drawn;
    };
    const Case cases[] = {
        {"nothing", [](SignCanvas*) {}, false},
        {"a click",
         [](SignCanvas* c) {
             test::press(c, {50, 50});
             test::release(c, {50, 50});
         },
         false},
        {"a right-button drag",
         [](SignCanvas* c) {
             test::press(c, {50, 50}, Qt::RightButton);
             test::move_to(c, {90, 90});
             test::release(c, {90, 90}, Qt::RightButton);
         },
         false},
        {"a moved stroke after a click",
         [](SignCanvas* c) {
             // The leading click must neither count as a drawing nor spoil the stroke that follows
             // it.
             test::press(c, {5, 5});
             test::release(c, {5, 5});
             draw_a_stroke(c);
         },
         true},
        {"a stroke, then Temizle",
         [](SignCanvas* c) {
             draw_a_stroke(c);
             c->clear();
         },
         false},
    };
    for (const Case& c : cases) {
        // Each case gets a new canvas, so strokes from one case cannot make the next one count as
        // drawn.
        SignCanvas canvas;
        c.input(&canvas);
        EXPECT_EQ(canvas.png_bytes().has_value(), c.drawn) << c.what;
    }
}

TEST(SignCanvas, ThePadIsHardEdgedAndTheExportSmoothOnTransparency) {
    SignCanvas canvas;
    EXPECT_EQ(canvas.size(), QSize(460, 170));
    draw_a_stroke(&canvas);

    // Collects each distinct colour of the widget. The set must equal white and ink exactly, so
    // one blended edge pixel fails the test, and so does a pad on which no ink shows.
    QSet<QRgb> on_pad;
    const QImage pad = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pad.height(); ++y)
        for (int x = 0; x < pad.width(); ++x)
            on_pad.insert(pad.pixel(x, y));
    EXPECT_EQ(on_pad, (QSet<QRgb>{qRgb(255, 255, 255), SIGNATURE_INK}));

    const QImage drawing = image_of(*canvas.png_bytes());
    EXPECT_EQ(drawing.size(), QSize(460, 170));
    EXPECT_EQ(qAlpha(drawing.pixel(0, 0)), 0);
    int solid = 0, partial = 0;
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x) {
            const QRgb p = drawing.pixel(x, y);
            // The mask 0xffffff drops the alpha byte: a pixel is solid when it is fully opaque and
            // its red, green and blue match the ink. Pixels with an alpha from 1 to 254 are
            // counted separately as partial.
            solid += qAlpha(p) == 255 && (p & 0xffffff) == (SIGNATURE_INK & 0xffffff);
            partial += qAlpha(p) > 0 && qAlpha(p) < 255;
        }
    EXPECT_GT(solid, 100);
    EXPECT_GT(partial, 100);  // antialiased edges
}

TEST(TypedSignature, UsesTheFirstInstalledHandwritingFamilyElseTheDefault) {
    // The order of preference belongs to the function, not to the list: Brush Script MT wins
    // although Comic Sans MS stands before it.
    EXPECT_EQ(signature_font_family({"DejaVu Sans", "Comic Sans MS", "Brush Script MT"}), "Brush Script MT");
    // Matching ignores case, and the result has the function's own spelling rather than that of
    // the list.
    EXPECT_EQ(signature_font_family({"comic sans ms"}), "Comic Sans MS");
    EXPECT_EQ(signature_font_family({"DejaVu Sans", "Comic Sans MS", "Kaushan Script"}), "Kaushan Script");
    // With no handwriting family in the list, the application's default font family is returned.
    EXPECT_EQ(signature_font_family({"DejaVu Sans"}), QGuiApplication::font().family());
}

// A Turkish name is written whole in the family chosen here, never partly in a fallback font.
TEST(TypedSignature, TheChosenFamilyHasTheTurkishLetters) {
    // The family is picked from the fonts installed where the test runs, so the outcome depends on
    // that machine as well as on the code.
    const QFont font(signature_font_family(QFontDatabase::families()));
    const QFontMetrics metrics(font);
    for (char32_t letter : U"ğĞşŞıİçÇöÖüÜ")
        EXPECT_TRUE(metrics.inFontUcs4(letter))
            << font.family().toStdString() << " lacks U+" << std::hex << static_cast<unsigned>(letter);
}

TEST(TypedSignature, RendersTheNameInInkOnTransparencyAtLeast80Wide) {
    const QImage letter = image_of(render_signature_text("i"));
    const QImage name = image_of(render_signature_text("Ayşe Işıkoğlu"));
    // The single narrow letter is held at the minimum width of 80, while the full name grows past
    // it.
    EXPECT_EQ(letter.width(), 80);
    EXPECT_GT(name.width(), 300);
    EXPECT_GT(letter.height(), 46 + 24);  // 46 points are more than 46 pixels
    for (const QImage& image : {letter, name}) {
        // Two opposite corners have to be clear, which shows that the background is left
        // transparent.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        // Counts pixels equal to the ink in all four channels. Blended edge pixels do not match,
        // so the letters need a fully opaque core.
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += image.pixel(x, y) == SIGNATURE_INK;
        EXPECT_GT(ink, 10);
    }
}

// Answers the next message box (the dialog's refusal) and keeps its title and text.
void expect_message_box(QString* title, QString* text) {
    // The pointers are captured by value because the handler runs after this function has
    // returned. The strings they point to must live until the box has been answered.
    when_modal([=](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_TRUE(message);
        *title = message->windowTitle();
        *text = message->text();
        message->accept();
    });
}

void press_ok(QWidget* dialog) { dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }

TEST(SignatureDialog, AnEmptyTabGivesNothingAndSaysWhatIsMissing) {
    const std::pair<int, QString> cases[] = {
        {0, "Önce bir imza çizin."}, {1, "İmzada görünecek adı yazın."}, {2, "Bir resim seçin."}};
    for (const auto& [tab, expected] : cases) {
        QString title, text;
        when_modal([&, tab = tab](QWidget* dialog) {
            auto* signature = static_cast<SignatureDialog*>(dialog);
            EXPECT_EQ(signature->windowTitle(), "İmza");
            // Three spaces on the name tab must count as no name. On the other tabs a name is
            // filled in, and it must not stand in for the missing drawing or image.
            signature->name_edit()->setText(tab == 1 ? "   " : "Ayşe");  // only the showing tab counts
            signature->tabs()->setCurrentIndex(tab);
            // The answer is registered before OK is pressed, because the refusal box opens during
            // that click and has to be closed for the click to finish.
            expect_message_box(&title, &text);
            press_ok(dialog);
        });
        // The call must come back empty after the refusal, although the handler does nothing more
        // to the dialog.
        EXPECT_FALSE(ask_signature(nullptr)) << tab;
        EXPECT_EQ(title, "İmza");
        EXPECT_EQ(text, expected);
    }
    when_modal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    EXPECT_FALSE(ask_signature(nullptr));
}

TEST(SignatureDialog, ReturnsTheDrawingOrTheTypedNameAsPng) {
    when_modal([](QWidget* dialog) {
        // No tab is selected here, so the drawing tab has to be the one showing when the dialog
        // opens.
        draw_a_stroke(static_cast<SignatureDialog*>(dialog)->canvas());
        press_ok(dialog);
    });
    auto drawn = ask_signature(nullptr);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->kind, "bytes");
    EXPECT_EQ(image_of(drawn->payload).size(), QSize(460, 170));

    when_modal([](QWidget* dialog) {
        auto* signature = static_cast<SignatureDialog*>(dialog);
        EXPECT_EQ(signature->name_edit()->placeholderText(), "Adınız");
        signature->name_edit()->setText("  Ayşe Işıkoğlu ");
        signature->tabs()->setCurrentIndex(1);
        press_ok(dialog);
    });
    auto typed = ask_signature(nullptr);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->kind, "bytes");
    // The spaces around the typed name must be trimmed, since the payload is compared byte for
    // byte with the rendering of the bare name. This also relies on equal text giving equal PNG
    // bytes.
    EXPECT_EQ(typed->payload, render_signature_text("Ayşe Işıkoğlu"));
}

TEST(SignatureDialog, TheImageTabKeepsTheLastChosenFile) {
    // The label and the payload are compared with this path literally, so links and relative parts
    // are resolved first.
    const QString image = QString::fromStdString(
        std::filesystem::canonical(test::shared_dir() / "fixtures-tr/images/imza-seffaf.png").string());
    auto answer_file_dialog = [](std::function<void(QFileDialog*)> answer) {
        // The callback is copied into the handler because it is called only when the file dialog
        // opens, after answer_file_dialog has returned. One registration answers one opening, so
        // it is repeated before each click.
        when_modal([answer](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_TRUE(files);
            EXPECT_EQ(files->windowTitle(), "İmza resmi");
            EXPECT_EQ(files->nameFilters(), QStringList{"Resimler (*.png *.jpg *.jpeg *.webp)"});
            answer(files);
        });
    };
    when_modal([&](QWidget* dialog) {
        auto* signature = static_cast<SignatureDialog*>(dialog);
        signature->tabs()->setCurrentIndex(2);
        EXPECT_EQ(signature->image_label()->text(), "Resim seçilmedi");
        QPushButton* choose = nullptr;
        // The dialog has more than one push button, so the chooser is found by its caption.
        for (auto* button : signature->findChildren<QPushButton*>())
            if (button->text() == "Resim seç")
                choose = button;
        ASSERT_TRUE(choose);
        answer_file_dialog([&](QFileDialog* files) { test::accept_path(files, image); });
        choose->click();
        EXPECT_EQ(signature->image_label()->text(), image);
        // Cancelling the second file dialog must leave the first choice in place.
        answer_file_dialog([](QFileDialog* files) { files->reject(); });
        choose->click();
        EXPECT_EQ(signature->image_label()->text(), image);
        QTest::keyClick(choose, Qt::Key_Return);  // where the click left the focus: OK, not the chooser again
    });
    auto chosen = ask_signature(nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->kind, "file");
    // The payload is the path in the file system's encoding, not the content of the image.
    EXPECT_EQ(chosen->payload, QFile::encodeName(image));
}

}  // namespace
}  // namespace velumo::app
