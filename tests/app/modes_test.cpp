/*
 * Runs the editing modes of the window as a user would: pick a mode, click or drag on the first
 * page of an open file, answer the dialog, then look at the status line, the undo count and the
 * document itself. Positions are given in page coordinates and turned into canvas points by
 * on_canvas, so they do not depend on the zoom. Results are read back from the session's document
 * and not from the screen. Dialog answers must be armed before the click or drag that opens the
 * dialog, as that call returns only once it is closed.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/atomic_write.h"
#include "dialogs/signature_dialog.h"
#include "dialogs/text_box_dialog.h"
#include "engine/annotations/annotation_lookup.h"
#include "engine/annotations/object_info.h"
#include "engine/text/plain_text.h"
#include "support/modal.h"
#include "support/process.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"
#include "viewer/document_canvas.h"
#include "viewer/pointer_events.h"
#include "viewer/viewer.h"
#include "window_fixture.h"

namespace velumo::app {
namespace {

using test::when_modal;

// Each test begins with the same report open, and the helpers all work on its first page, index 0.
// Fixed points such as (300, 165), inside a paragraph, and (30, 30), in the margin, depend on that
// file's layout.
class Modes : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        open(test::fixture("lo-rapor.pdf"));
    }
    // Clicks the first button of the mode, so the mode is entered by the same path as a user's and
    // must have at least one button.
    void choose(const QString& mode) { window->mode_buttons(mode).front()->click(); }
    void click_at(double x, double y) {
        const QPointF p = on_canvas(0, x, y);
        test::press(canvas(), p);
        test::release(canvas(), p);
    }
    void drag_on_page(double x0, double y0, double x1, double y1) {
        test::drag(canvas(), on_canvas(0, x0, y0), on_canvas(0, x1, y1));
    }
    // The page is loaded afresh on each call, so the answer reflects the latest edit. The info is
    // taken while page and annotation are still held, because both are let go on return.
    std::optional<engine::AnnotInfo> annot_at(double x, double y) {
        mu::PageHolder page = window->controller().session().doc().load_page(0);
        auto annot = engine::annot_at(page.get(), {x, y});
        if (!annot)
            return std::nullopt;
        return engine::annot_info(annot.get());
    }
    // Form fields are found by a lookup of their own, so checks for fields go through here and not
    // through annot_at.
    std::optional<engine::WidgetInfo> widget_at(double x, double y) {
        mu::PageHolder page = window->controller().session().doc().load_page(0);
        auto widget = engine::widget_at(page.get(), {x, y});
        if (!widget)
            return std::nullopt;
        return engine::widget_info(widget.get());
    }
    std::string page_text() { return engine::page_plain_text(window->controller().session().doc(), 0); }
    bool is_stamp_at(double x, double y) {
        auto annot = annot_at(x, y);
        return annot && annot->type == "Stamp";
    }
};

TEST_F(Modes, ChoosingAModeChecksItsButtonsOnEverySurface) {
    const auto& text_buttons = window->mode_buttons("text");
    ASSERT_EQ(text_buttons.size(), 2);  // ribbon "Metni düzenle" and quick bar "Düzenle"
    // Only the first button is clicked; the second has to follow, and the button of the former
    // mode has to come up.
    text_buttons[0]->click();
    EXPECT_TRUE(text_buttons[1]->isChecked());
    EXPECT_FALSE(window->mode_buttons("select").front()->isChecked());
    EXPECT_EQ(mode_help()->text(),
              "Metni düzenle: paragrafa tıklayın, tamamını yerinde değiştirin. Enter kaydeder, Esc vazgeçer.");
}

TEST_F(Modes, AParagraphIsRewrittenInPlaceAndUndone) {
    const std::string old_start = "Çamlıköy Belediyesi Halk Kütüphanesi";
    // Checked first, so that its absence after the edit proves something.
    ASSERT_NE(page_text().find(old_start), std::string::npos);
    choose("text");
    click_at(300, 165);
    // The editor is a child of the canvas, placed over the page, and not a dialog; that is why no
    // when_modal is needed here.
    auto* editor = canvas()->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(status(), "Paragrafı yerinde düzenleyin. Enter kaydeder, Esc vazgeçer.");
    editor->selectAll();
    editor->insertPlainText("Iğdır ve Şanlıurfa'da İZMİR ışığı");  // as typed: keyClicks knows only ASCII
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(status(), "Metin güncellendi");
    EXPECT_NE(page_text().find("Iğdır ve Şanlıurfa'da İZMİR ışığı"), std::string::npos);
    EXPECT_EQ(page_text().find(old_start), std::string::npos);

    window->undo();
    EXPECT_NE(page_text().find(old_start), std::string::npos);
    window->redo();
    EXPECT_NE(page_text().find("Iğdır ve Şanlıurfa'da İZMİR ışığı"), std::string::npos);

    auto file = test::scratch_dir() / "duzenlendi.pdf";
    ASSERT_TRUE(window->files()._write(QString::fromStdString(file.string())));
    // The saved file is read by a separate program, so the text has to be right in the file and
    // not only for the engine that wrote it. The "-" sends the text to standard output.
    auto text = test::run_process("pdftotext", {"-f", "1", "-l", "1", file.string(), "-"});
    EXPECT_NE(text.out.find("Iğdır ve Şanlıurfa'da İZMİR ışığı"), std::string::npos) << text.out;
}

TEST_F(Modes, UnchangedTextOrEmptySpaceChangesNothing) {
    choose("text");
    click_at(300, 165);
    auto* editor = canvas()->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter on unchanged text must not add a step, or undo would seem to do nothing.
    EXPECT_EQ(window->controller().session().undo_count(), 0u);
    click_at(30, 30);  // the page margin
    EXPECT_EQ(status(),
              "Bu noktada düzenlenebilir yazı yok. Sayfa taranmışsa Araçlar menüsünden Metin tanıma kullanın.");
}

// The modes run one after another on one document, each with its own gesture: a drag for areas and
// strokes, a click for objects placed at a point. The status message confirms each step, and some
// objects are looked up at a point inside them as well.
TEST_F(Modes, EveryModeAddsItsObject) {
    choose("rect");
    drag_on_page(60, 60, 120, 100);
    EXPECT_EQ(status(), "Dikdörtgen eklendi");
    ASSERT_TRUE(annot_at(90, 80));
    EXPECT_EQ(annot_at(90, 80)->type, "Square");

    choose("ink");
    drag_on_page(60, 780, 200, 800);
    EXPECT_EQ(status(), "Çizim eklendi");

    choose("highlight");
    drag_on_page(300, 160, 320, 168);
    EXPECT_EQ(status(), "İşaret eklendi");

    choose("note");
    when_modal([](QWidget* d) {
        static_cast<QInputDialog*>(d)->setTextValue("Bir not");
        static_cast<QInputDialog*>(d)->accept();
    });
    click_at(500, 60);
    EXPECT_EQ(status(), "Not eklendi");

    choose("add_text");
    when_modal([](QWidget* d) {
        auto* box = static_cast<TextBoxDialog*>(d);
        box->text_edit()->setText("Iğdır, Şanlıurfa, İzmir");
        box->accept();
    });
    click_at(100, 700);
    EXPECT_EQ(status(), "Metin eklendi. Seç aracıyla taşıyabilirsiniz.");
    ASSERT_TRUE(annot_at(150, 710));
    EXPECT_EQ(annot_at(150, 710)->type, "FreeText");

    choose("field");
    // The dialog is accepted untouched, so the field gets the proposed name, checked below as
    // "alan1".
    when_modal([](QWidget* d) { static_cast<QInputDialog*>(d)->accept(); });  // the proposed name
    click_at(300, 790);
    EXPECT_EQ(status(), "Form alanı eklendi");
    ASSERT_TRUE(widget_at(310, 800));
    EXPECT_EQ(widget_at(310, 800)->name, "alan1");

    choose("check");
    when_modal([](QWidget* d) { static_cast<QInputDialog*>(d)->accept(); });
    click_at(520, 790);
    EXPECT_EQ(status(), "Onay kutusu eklendi");

    choose("redact");
    // Redaction asks before it acts; the real Yes button is clicked, since accept() alone would
    // not say which button was chosen.
    when_modal([](QWidget* d) { static_cast<QMessageBox*>(d)->button(QMessageBox::Yes)->click(); });
    drag_on_page(290, 150, 560, 175);
    EXPECT_EQ(status(), "İçerik karartıldı");

    // Crop stands last, so nothing has to be placed on the page once its box has changed.
    choose("crop");
    when_modal([](QWidget* d) { static_cast<QMessageBox*>(d)->button(QMessageBox::Yes)->click(); });
    drag_on_page(20, 20, 575, 822);
    EXPECT_EQ(status(), "Sayfa kırpıldı");
    EXPECT_GE(window->controller().session().undo_count(), 8u);
}

TEST_F(Modes, TheSelectToolMovesObjectsByDragging) {
    choose("rect");
    drag_on_page(60, 60, 120, 100);
    choose("add_text");
    when_modal([](QWidget* d) {
        static_cast<TextBoxDialog*>(d)->text_edit()->setText("Taşınacak kutu");
        static_cast<TextBoxDialog*>(d)->accept();
    });
    click_at(100, 700);
    choose("field");
    when_modal([](QWidget* d) { static_cast<QInputDialog*>(d)->accept(); });
    click_at(300, 790);

    choose("select");
    // Counted after the three objects are in place, so that the final comparison covers the moves
    // alone, one undo step each.
    const std::size_t steps = window->controller().session().undo_count();
    // The rectangle goes from (60, 60)-(120, 100) to (110, 100)-(170, 140). So (65, 65) must now
    // be empty and (160, 120) lies inside.
    drag_on_page(90, 80, 140, 120);  // the rectangle, by (50, 40)
    EXPECT_EQ(status(), "Nesne taşındı");
    EXPECT_FALSE(annot_at(65, 65));
    ASSERT_TRUE(annot_at(160, 120));
    drag_on_page(150, 710, 150, 600);  // the text box, up by 110
    ASSERT_TRUE(annot_at(150, 600));
    EXPECT_EQ(annot_at(150, 600)->type, "FreeText");
    drag_on_page(310, 800, 310, 500);  // the field
    ASSERT_TRUE(widget_at(310, 500));
    EXPECT_EQ(window->controller().session().undo_count(), steps + 3);

    // Less than a point in each direction, though five pixels on screen, moves nothing.
    window->views().set_zoom(5);
    // Computed after the zoom change, because the same page point lands elsewhere on the canvas at
    // another zoom.
    const QPointF from = on_canvas(0, 160, 120);
    test::drag(canvas(), from, from + QPointF(4, 1));
    EXPECT_EQ(window->controller().session().undo_count(), steps + 3);
}

TEST_F(Modes, AClickInSelectModeShowsTheObjectInTheSelectionBox) {
    choose("add_text");
    when_modal([](QWidget* d) {
        static_cast<TextBoxDialog*>(d)->text_edit()->setText("Eski metin");
        static_cast<TextBoxDialog*>(d)->accept();
    });
    click_at(100, 700);
    choose("select");
    click_at(150, 710);
    ASSERT_TRUE(selection_box()->isVisible());
    // The box at the side and the outline on the page are separate, so both are checked, here and
    // again after the click on empty space.
    const auto outline = viewer()->canvas()->selection_outline();
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->page, 0);
    EXPECT_TRUE(outline->rect.contains(QPointF(150, 710)));
    EXPECT_EQ(selection_name()->text(), "Yazı kutusu — sürükleyerek taşıyın");
    EXPECT_EQ(selection_value()->text(), "Eski metin");
    selection_value()->setText("Yeni metin");
    // Applying the box writes to the annotation itself, and its contents are read back from the
    // document.
    selection_apply()->click();
    EXPECT_EQ(status(), "Yazı güncellendi");
    EXPECT_EQ(annot_at(150, 710)->contents, "Yeni metin");

    click_at(30, 30);
    EXPECT_FALSE(selection_box()->isVisible());
    EXPECT_FALSE(viewer()->canvas()->selection_outline());
}

// Objects without a text of their own are named by their kind, in Turkish.
TEST_F(Modes, TheSelectionBoxNamesEachKindInTurkish) {
    choose("rect");
    drag_on_page(60, 60, 120, 100);
    choose("ink");
    drag_on_page(60, 780, 200, 800);
    choose("highlight");
    drag_on_page(300, 160, 320, 168);
    // Makes sure the highlight really exists at this point, so that a wrong name further down is
    // not mistaken for a failed setup.
    const auto highlight = annot_at(310, 164);
    ASSERT_TRUE(highlight);
    ASSERT_EQ(highlight->type, "Highlight");
    const struct {
        double x, y;
        const char* name;
    } cases[] = {{90, 80, "Dikdörtgen"}, {130, 790, "Mürekkep"}, {310, 164, "Vurgu"}};
    // The points are the middles of what was drawn: the stroke from (60, 780) to (200, 800), for
    // one, passes through (130, 790).
    choose("select");
    for (const auto& c : cases) {
        click_at(c.x, c.y);
        ASSERT_TRUE(selection_box()->isVisible()) << c.name;
        EXPECT_EQ(selection_name()->text(), QString(c.name) + " — sürükleyerek taşıyın");
    }
}

TEST_F(Modes, APlacementThatDoesNotFitIsRefusedBeforeAnyDialog) {
    // Stays false if no dialog opens at all, so the last check catches a placement that is refused
    // in silence as well as one that goes ahead.
    bool warned = false;
    when_modal([&](QWidget* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        ASSERT_TRUE(box) << "a dialog other than the warning opened";
        warned = box->text() == "İşlem tamamlanamadı.\n\nİşaretlenen alan sayfaya sığmıyor.";
        box->accept();
    });
    // Clipped to a page only 3 points high, no placement is 4 points high.
    auto dir = test::scratch_dir();
    std::vector<test::PageSpec> thin = {{595, 3, ""}};
    write_file_atomically(dir / "ince.pdf", test::bytes_of(test::make_document(thin)));
    open(dir / "ince.pdf");
    choose("image");
    click_at(10, 1.5);
    EXPECT_TRUE(warned);
}

const QString kPlaced = "İmza yerleştirildi. Seç aracıyla taşıyabilirsiniz.";

// Clicks the dialog's own OK button instead of calling accept(), so whatever the dialog ties to
// that button runs too.
void press_ok(QWidget* dialog) { dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }

// Answers every signature dialog that opens, for as long as it lives: a stroke on the pad, or
// the name on the typing tab when one is set.
class SignatureAnswers {
public:
    // The timer keeps firing inside the dialog's own event loop, which is how it can answer while
    // the test is blocked in the call that opened it. Ticks without a signature dialog do nothing.
    SignatureAnswers() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<SignatureDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Counted per answer, so a dialog asked for a second time, or one that stayed open
            // after OK, shows up as a higher number.
            ++asked;
            if (typed.isEmpty()) {
                SignCanvas* pad = dialog->canvas();
                test::press(pad, {20, 120});
                test::move_to(pad, {140, 30});
                test::release(pad, {300, 110});
            } else {
                dialog->tabs()->setCurrentIndex(1);
                dialog->name_edit()->setText(typed);
            }
            press_ok(dialog);
        });
        timer_.start(10);
    }
    int asked = 0;
    QString typed;

private:
    // The connection ends with the timer, and as the last member it is destroyed first, so the
    // lambda cannot run on members already gone.
    QTimer timer_;
};

TEST_F(Modes, AVisibleSignatureIsAskedForOnceWhileTheModeStaysSign) {
    SignatureAnswers answers;
    choose("sign");
    drag_on_page(60, 60, 260, 140);
    EXPECT_EQ(status(), kPlaced);
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(window->controller().session().undo_count(), 1u);
    EXPECT_TRUE(is_stamp_at(160, 100));

    // The signature given for the first area is still pending, so only the undo count rises and
    // asked stays at 1.
    drag_on_page(60, 600, 260, 680);  // the same signature again, without a dialog
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(window->controller().session().undo_count(), 2u);
    click_at(400, 400);  // a stray click: nothing placed again
    EXPECT_EQ(window->controller().session().undo_count(), 2u);
    EXPECT_EQ(status(), "İmzayı bir kez daha koymak için alanı sürükleyin.");
    EXPECT_TRUE(is_stamp_at(160, 640));
    window->undo();  // one step takes the second one away, the first stays
    EXPECT_FALSE(is_stamp_at(160, 640));
    EXPECT_TRUE(is_stamp_at(160, 100));

    choose("select");
    // Moves the first stamp by (200, 300), from a middle of (160, 100) to (360, 400); its old
    // corner near (80, 70) must be empty.
    drag_on_page(160, 100, 360, 400);
    EXPECT_FALSE(is_stamp_at(80, 70));
    EXPECT_TRUE(is_stamp_at(360, 400));

    // Entering the mode again asks again; a click places the smallest box.
    answers.typed = "Ayşe Işıkoğlu";
    choose("sign");
    const QPointF p = on_canvas(0, 300, 700);
    test::press(canvas(), p);
    test::release(canvas(), p);
    EXPECT_EQ(answers.asked, 2);
    EXPECT_EQ(status(), kPlaced);
    // The click at (300, 700) is the box's top left corner, so its middle is (300 + 60, 700 + 24).
    EXPECT_TRUE(is_stamp_at(360, 724));  // the middle of the 120 x 48 box
}

TEST_F(Modes, AFailedPlacementKeepsTheDocumentAndThePendingSignature) {
    choose("sign");
    const auto gone = test::scratch_dir() / "silinmis-imza.png";
    // Set after the mode is chosen, because entering it asks for a signature anew. The file named
    // here does not exist, so the placement fails without any signature dialog.
    window->modes().pending_sign = SignatureChoice{"file", QFile::encodeName(QString::fromStdString(gone.string()))};
    QString warning;
    when_modal([&](QWidget* box) {
        warning = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    drag_on_page(60, 60, 260, 140);
    EXPECT_TRUE(warning.startsWith("İşlem tamamlanamadı.\n\n")) << warning.toStdString();
    EXPECT_EQ(window->controller().session().undo_count(), 0u);
    EXPECT_FALSE(annot_at(160, 100));
    // The choice survives the failure, so the user can try again without giving the signature a
    // second time.
    EXPECT_TRUE(window->modes().pending_sign);

    // Cancelling the dialog places nothing.
    window->modes().pending_sign.reset();
    when_modal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    drag_on_page(60, 60, 260, 140);
    EXPECT_EQ(window->controller().session().undo_count(), 0u);
    EXPECT_FALSE(window->modes().pending_sign);
}

}  // namespace
}  // namespace velumo::app
