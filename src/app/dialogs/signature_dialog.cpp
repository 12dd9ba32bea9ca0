/*
 * Turns a drawing, a typed name or a picked file into one signature value. The pad records strokes
 * as lists of points, which are painted on screen and painted again onto a transparent image when
 * the PNG is wanted. A typed name is rendered to PNG in a handwriting font, while a picked file is
 * passed on as a path only. The dialog just gathers input: the showing tab is read after it has
 * been accepted, so a missing signature is reported once the dialog has closed.
 */
#include "signature_dialog.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velumo::app {

namespace {

constexpr int CANVAS_WIDTH = 460;
constexpr int CANVAS_HEIGHT = 170;
// Also the heading of the information box that reports an empty tab.
const char* const TITLE = "İmza";

// Kaushan Script is the one a Linux system gets with the program (it has ğ, ş and İ).
const char* const HANDWRITING_FAMILIES[] = {"Segoe Script",   "Brush Script MT",    "Snell Roundhand", "Savoye LET",
                                            "Apple Chancery", "Lucida Handwriting", "Kaushan Script",  "Comic Sans MS"};

// The round cap and join keep the ends and sharp turns of a stroke smooth at this small width.
QPen ink_pen(double width) {
    return QPen(QColor::fromRgba(SIGNATURE_INK), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A stroke with a single point is skipped, by the same rule png_bytes() uses to decide whether
// there is a drawing at all.
void draw_strokes(QPainter& painter, const QList<QList<QPointF>>& strokes) {
    for (const QList<QPointF>& stroke : strokes)
        if (stroke.size() >= 2)
            painter.drawPolyline(stroke.constData(), static_cast<int>(stroke.size()));
}

QImage transparent_image(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be filled before anything is painted
    // over it.
    image.fill(Qt::transparent);
    return image;
}

QByteArray png_of(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

SignCanvas::SignCanvas(QWidget* parent) : QWidget(parent) {
    setFixedSize(CANVAS_WIDTH, CANVAS_HEIGHT);
    setCursor(Qt::CrossCursor);
}

// drawing_ is reset along with the strokes: were it left true, the next mouse move would call
// last() on an empty list.
void SignCanvas::clear() {
    strokes_.clear();
    drawing_ = false;
    update();
}

void SignCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Each press starts a new list with its first point, so separate strokes are not joined by a
    // line.
    strokes_.append({event->position()});
    drawing_ = true;
    update();
}

void SignCanvas::mouseMoveEvent(QMouseEvent* event) {
    // drawing_ is true only after a press has added a stroke, which guarantees that last() has
    // something to return.
    if (!drawing_)
        return;
    strokes_.last().append(event->position());
    update();
}

void SignCanvas::mouseReleaseEvent(QMouseEvent*) { drawing_ = false; }

void SignCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(ink_pen(2.2));
    draw_strokes(painter, strokes_);
}

// Repaints the recorded points rather than grabbing the widget, so the white background of the pad
// does not get into the signature.
std::optional<QByteArray> SignCanvas::png_bytes() const {
    if (std::none_of(strokes_.begin(), strokes_.end(), [](const QList<QPointF>& s) { return s.size() >= 2; }))
        return std::nullopt;
    QImage image = transparent_image(CANVAS_WIDTH, CANVAS_HEIGHT);
    {
        // The inner block ends the painter before the image is encoded; painting must be finished
        // by the time png_of() reads it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(ink_pen(2.4));
        draw_strokes(painter, strokes_);
    }
    return png_of(image);
}

// The order of HANDWRITING_FAMILIES is the preference: with both "Comic Sans MS" and "Segoe
// Script" available, the latter wins because it comes first. Case is ignored, and the name is
// returned as the list spells it.
QString signature_font_family(const QStringList& available) {
    for (const char* family : HANDWRITING_FAMILIES)
        if (available.contains(family, Qt::CaseInsensitive))
            return family;
    return QGuiApplication::font().family();
}

QByteArray render_signature_text(const QString& text) {
    QFont font(signature_font_family(QFontDatabase::families()));
    font.setPointSizeF(46);
    // Measured on an image, as drawn: points become pixels at the image's resolution.
    const QImage probe = transparent_image(1, 1);
    const QFontMetrics metrics(font, &probe);
    // The 24 extra pixels leave room around the text, since handwriting glyphs can reach past
    // their advance width. An advance of 300 gives a width of 324, and one of 40 gives 64, which
    // is raised to 80.
    QImage image = transparent_image(std::max(80, metrics.horizontalAdvance(text) + 24), metrics.height() + 24);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(SIGNATURE_INK));
        // The inset takes 16 of the 24 spare pixels in width and 8 in height, so the text
        // rectangle is still larger than the measured text unless the font draws outside its
        // metrics.
        painter.drawText(image.rect().adjusted(8, 4, -8, -4), Qt::AlignCenter, text);
    }
    return png_of(image);
}

// The tabs must be added in this order, because chosen_signature() tells them apart by index: 0
// drawn, 1 typed, 2 picture.
SignatureDialog::SignatureDialog(QWidget* parent)
    : QDialog(parent),
      tabs_(new QTabWidget),
      canvas_(new SignCanvas),
      name_(new QLineEdit),
      image_label_(new QLabel("Resim seçilmedi")) {
    setWindowTitle(TITLE);

    auto* draw = new QWidget;
    auto* clear = new QPushButton("Temizle");
    // Keeps Enter from triggering this button and wiping the drawing; it goes to OK, the default
    // button.
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, canvas_, &SignCanvas::clear);
    auto* draw_layout = new QVBoxLayout(draw);
    draw_layout->addWidget(new QLabel("İmzanızı kutunun içine çizin."));
    draw_layout->addWidget(canvas_);
    draw_layout->addWidget(clear);
    tabs_->addTab(draw, "Çiz");

    auto* type = new QWidget;
    name_->setPlaceholderText("Adınız");
    auto* type_layout = new QVBoxLayout(type);
    type_layout->addWidget(name_);
    type_layout->addStretch();
    tabs_->addTab(type, "Yaz");

    auto* picture = new QWidget;
    image_label_->setWordWrap(true);
    // Enter after choosing confirms the dialog instead of opening the chooser again.
    auto* choose = new QPushButton("Resim seç");
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &SignatureDialog::choose_image);
    auto* picture_layout = new QVBoxLayout(picture);
    picture_layout->addWidget(image_label_);
    picture_layout->addWidget(choose);
    picture_layout->addStretch();
    tabs_->addTab(picture, "Resim");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

// Cancelling the chooser gives an empty path, and the picture picked earlier then stays in force.
void SignatureDialog::choose_image() {
    const QString path =
        QFileDialog::getOpenFileName(this, "İmza resmi", QString(), "Resimler (*.png *.jpg *.jpeg *.webp)");
    if (path.isEmpty())
        return;
    image_path_ = path;
    image_label_->setText(path);
}

// Reads only the showing tab, so a drawing does not count while the name tab is open.
std::optional<SignatureChoice> SignatureDialog::chosen_signature() {
    auto refuse = [this](const char* message) {
        // The box belongs to the dialog's parent, because ask_signature() calls this when the
        // dialog itself is already closed.
        QMessageBox::information(parentWidget(), TITLE, message);
        return std::nullopt;
    };
    switch (tabs_->currentIndex()) {
    case 0:
        if (auto png = canvas_->png_bytes())
            return SignatureChoice{"bytes", *png};
        return refuse("Önce bir imza çizin.");
    case 1: {
        // A name of spaces alone counts as missing, and outer spaces would shift the centred text.
        const QString name = name_->text().trimmed();
        if (name.isEmpty())
            return refuse("İmzada görünecek adı yazın.");
        return SignatureChoice{"bytes", render_signature_text(name)};
    }
    default:
        if (image_path_.isEmpty())
            return refuse("Bir resim seçin.");
        // The file is not opened here, so an unreadable image shows up only where the payload is
        // used.
        return SignatureChoice{"file", QFile::encodeName(image_path_)};
    }
}

// A refused tab also ends in nothing; the dialog is not shown again, and the user has to start
// over.
std::optional<SignatureChoice> ask_signature(QWidget* parent) {
    SignatureDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen_signature();
}

}  // namespace velumo::app
