/*
 * Draws the look of a certificate signature into its widget. draw_signature_appearance sizes and
 * places label, name and time from the font's metrics and the box, then passes them to a Drawing,
 * which collects operators and resources through a MuPDF device. The frame is written directly as
 * operators and goes before those of the text. The text() calls have to come before operators(),
 * which closes the device.
 */
#include "signature_appearance.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>

#include "engine/annotations/annotations_common.h"
#include "engine/base/unicode_text.h"
#include "engine/fonts/program_font.h"
#include "engine/fonts/text_writer.h"

namespace velumo::engine {

namespace {

using PathHolder = mu::Holder<const fz_path, nullptr, fz_drop_path>;

const Rgb INK{0x1a / 255.0, 0x27 / 255.0, 0x44 / 255.0};
const Rgb LABEL_GREY{0.35, 0.38, 0.45};
constexpr double PAD = 6;
constexpr double SMALL = 7;
constexpr double LARGEST_NAME = 16;
constexpr double FRAME_WIDTH = 0.8;

// A stroke lies half on each side of its path, so the rectangle is set in by half the line width
// to stay inside the box: 220 by 76 gives "0.4 0.4 219.2 75.2 re". q and Q keep colour and width
// from the operators that follow.
std::string frame(double w, double h) {
    const double half = FRAME_WIDTH / 2;
    return "q\n" + pdf_number(INK[0]) + ' ' + pdf_number(INK[1]) + ' ' + pdf_number(INK[2]) + " RG\n" +
           pdf_number(FRAME_WIDTH) + " w\n" + pdf_number(half) + ' ' + pdf_number(half) + ' ' +
           pdf_number(w - FRAME_WIDTH) + ' ' + pdf_number(h - FRAME_WIDTH) + " re S\nQ\n";
}

struct Line {
    std::string text;
    double x;         // form space (y up)
    double baseline;  // form space
    double size;
    Rgb color;
};

// Glyph outlines filled in a form XObject's space (y up), through MuPDF's PDF-writing device.
class Drawing {
public:
    Drawing(pdf_document* doc, const ProgramFont& font)
        : font_(font),
          resources_(
              mu::ObjHolder::adopt(mu::call([&](fz_context* ctx) noexcept { return pdf_new_dict(ctx, doc, 1); }))),
          contents_(
              mu::BufferHolder::adopt(mu::call([](fz_context* ctx) noexcept { return fz_new_buffer(ctx, 4096); }))) {
        pdf_obj* res = resources_.get();
        fz_buffer* buf = contents_.get();
        device_ = mu::DeviceHolder::adopt(
            mu::call([&](fz_context* ctx) noexcept { return pdf_new_pdf_device(ctx, doc, fz_identity, res, buf); }));
    }

    void text(const Line& line) {
        const std::u32string characters = code_points(line.text);
        const std::vector<int> glyphs = font_.glyphs(line.text);
        const float color[3] = {float(line.color[0]), float(line.color[1]), float(line.color[2])};
        fz_device* dev = device_.get();
        fz_font* font = font_.raw();
        double x = line.x;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            // The matrix holds both size and pen position, so the outline comes out in form space
            // and is filled with the identity matrix.
            const fz_matrix trm{float(line.size), 0, 0, float(line.size), float(x), float(line.baseline)};
            const int gid = glyphs[i];
            auto outline = PathHolder::adopt(
                mu::call([&](fz_context* ctx) noexcept { return fz_outline_glyph(ctx, font, gid, trm); }));
            // A glyph without an outline draws nothing, but the pen still moves on by its advance.
            if (outline)
                mu::call([&](fz_context* ctx) noexcept {
                    fz_fill_path(ctx, dev, outline.get(), 0, fz_identity, fz_device_rgb(ctx), color, 1,
                                 fz_default_color_params);
                });
            x += font_.advance(characters[i], line.size);
        }
    }

    // Ends the drawing; its operators and resources.
    std::string operators() {
        mu::call([&](fz_context* ctx) noexcept { fz_close_device(ctx, device_.get()); });
        unsigned char* data = nullptr;
        const std::size_t size =
            mu::call([&](fz_context* ctx) noexcept { return fz_buffer_storage(ctx, contents_.get(), &data); });
        return std::string(reinterpret_cast<const char*>(data), size);
    }
    pdf_obj* resources() const { return resources_.get(); }

private:
    const ProgramFont& font_;
    mu::ObjHolder resources_;
    mu::BufferHolder contents_;
    // Declared last, so destroyed first, while the buffer and the resources it writes to still
    // exist.
    mu::DeviceHolder device_;
};

}  // namespace

std::string signing_time_text(std::int64_t signing_time) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(signing_time);
    // The sign is printed apart and the parts come from the absolute value: -210 minutes gives 210
    // / 60 = 3 and 210 % 60 = 30, so -03:30.
    const int offset = local.offsetFromUtc() / 60;
    const QString zone = QString("%1%2:%3")
                             .arg(offset < 0 ? '-' : '+')
                             .arg(std::abs(offset) / 60, 2, 10, QChar('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QChar('0'));
    return ("Tarih: " + local.toString("dd.MM.yyyy HH:mm:ss") + ' ' + zone).toStdString();
}

void draw_signature_appearance(pdf_annot* widget, const std::string& signer, std::int64_t signing_time) {
    const ProgramFont font = ProgramFont::load();
    pdf_page* page = mu::call([&](fz_context* ctx) noexcept { return pdf_annot_page(ctx, widget); });
    const AppearanceBox box = appearance_box(widget, page_rotation(page));
    const double w = box.width, h = box.height;

    // Each line as large as its size allows and the box's width holds (a turned page gives a
    // narrow box). Form space: y up from the box's bottom.
    const double width = w - 2 * PAD;
    // The advance grows in proportion to the size, so the advance at size 1 gives the largest size
    // that fits: 208 points of width and an advance of 20 give 10.4. Text without advance keeps
    // the given size, which avoids dividing by zero.
    auto fitting = [&](const std::string& text, double size) {
        const double advance = font.advance(text, 1);
        return advance > 0 ? std::min(size, width / advance) : size;
    };
    const std::string label = "Dijital olarak imzalayan:";
    const std::string time = signing_time_text(signing_time);
    const double label_size = fitting(label, SMALL);
    const double time_size = fitting(time, SMALL);
    const double label_baseline = h - PAD - font.ascender() * label_size;
    const double time_baseline = PAD - font.descender() * time_size;
    // The name gets what lies between the label's descent and the time's ascent, less 2 points
    // each; descender() is negative. With ascender 0.9, descender -0.2, small lines at 7 and a
    // height of 76, that is 15.7 to 60.3, and 44.6 / 1.1 = 40.5 is cut to 16.
    const double room_top = label_baseline + font.descender() * label_size - 2;
    const double room_bottom = time_baseline + font.ascender() * time_size + 2;
    const double line_height = font.ascender() - font.descender();
    const double name_size = fitting(signer, std::min(LARGEST_NAME, (room_top - room_bottom) / line_height));
    // Centres the span from descent to ascent, not the baseline: 38 - 0.35 * 16 = 32.4 with the
    // same numbers.
    const double name_baseline = (room_top + room_bottom) / 2 - (font.ascender() + font.descender()) / 2 * name_size;

    Drawing drawing(page->doc, font);
    drawing.text({label, PAD, label_baseline, label_size, LABEL_GREY});
    drawing.text({signer, PAD, name_baseline, name_size, INK});
    drawing.text({time, PAD, time_baseline, time_size, INK});
    set_own_appearance(widget, box, frame(w, h) + drawing.operators(), drawing.resources());
}

}  // namespace velumo::engine
