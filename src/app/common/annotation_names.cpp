/*
 * Turns a PDF annotation subtype into the Turkish name the user reads, by a lookup in one fixed
 * table with a general word for whatever the table lacks.
 */
#include "annotation_names.h"

#include <QHash>

namespace velumo::app {

QString annotation_kind_name(const QString& subtype) {
    // Built on the first call and only read afterwards. Keys match exactly, with their case and
    // without a leading slash: "Ink" is found, while "ink" and "/Ink" get the general word.
    static const QHash<QString, QString> names = {
        {"Text", "Not"},
        {"FreeText", "Yazı kutusu"},
        {"Highlight", "Vurgu"},
        {"Underline", "Altı çizili"},
        {"StrikeOut", "Üstü çizili"},
        {"Squiggly", "Dalgalı alt çizgi"},
        {"Ink", "Mürekkep"},
        {"Square", "Dikdörtgen"},
        {"Circle", "Elips"},
        {"Line", "Çizgi"},
        {"Polygon", "Çokgen"},
        {"PolyLine", "Çoklu çizgi"},
        {"Stamp", "Damga"},
        {"Caret", "Ekleme işareti"},
        {"Redact", "Karartma"},
        {"Link", "Bağlantı"},
        {"FileAttachment", "Ekli dosya"},
        {"Sound", "Ses"},
        {"Movie", "Film"},
        {"Popup", "Açılır not"},
        {"Widget", "Form alanı"},
        {"Screen", "Ekran"},
        {"PrinterMark", "Baskı işareti"},
        {"TrapNet", "Tuzak ağı"},
        {"Watermark", "Filigran"},
        {"3D", "3B nesne"},
        {"RichMedia", "Zengin ortam"},
        {"Projection", "Yansıtma"},
    };
    return names.value(subtype, "Açıklama");
}

}  // namespace velumo::app
