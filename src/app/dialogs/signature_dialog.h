#pragma once
// The visible signature: drawn on a pad, typed and rendered in a handwriting font, or taken from
// an image file. The dialog returns the signature source as a SignatureChoice, which the sign mode
// places as an image stamp (engine::place_image with the same kind and payload).

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointF>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace velumo::app {

// kind "bytes": payload is PNG data (drawn or typed); kind "file": payload is the chosen image
// file's path, in the file system's encoding (QFile::encodeName).
struct SignatureChoice {
    QString kind;
    QByteArray payload;
};

// Signature ink, a dark navy, on the pad, in the drawing and in the typed name.
inline constexpr QRgb SIGNATURE_INK = 0xff1a2744;

// The drawing pad: 460 x 170 pixels; strokes of widget positions drawn with the left button.
class SignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit SignCanvas(QWidget* parent = nullptr);

    void clear();
    // The strokes, antialiased, on a transparent 460 x 170 image, as PNG; nothing when no stroke
    // has two points (a click draws nothing).
    std::optional<QByteArray> png_bytes() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // White, with the strokes in hard-edged 2.2-pixel lines.
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QList<QPointF>> strokes_;
    bool drawing_ = false;
};

// The first handwriting family of the signature list that `available` holds, else the
// application's default family.
QString signature_font_family(const QStringList& available);
// The name in the first installed handwriting font at 46 points, centred on a transparent image
// at least 80 pixels wide, as PNG.
QByteArray render_signature_text(const QString& text);

// "İmza": the tabs "Çiz", "Yaz" and "Resim", then OK and Cancel.
class SignatureDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignatureDialog(QWidget* parent);

    QTabWidget* tabs() const { return tabs_; }
    SignCanvas* canvas() const { return canvas_; }
    QLineEdit* name_edit() const { return name_; }
    QLabel* image_label() const { return image_label_; }

    // What the showing tab holds; when it holds nothing, an information box says what is missing
    // and the result is nothing.
    std::optional<SignatureChoice> chosen_signature();

private:
    void choose_image();

    QTabWidget* tabs_;
    SignCanvas* canvas_;
    QLineEdit* name_;
    QLabel* image_label_;
    QString image_path_;
};

// The signature the user drew, typed or chose, or nothing (cancelled, or a tab left empty).
std::optional<SignatureChoice> ask_signature(QWidget* parent);

}  // namespace velumo::app
