/*
 * Holds one constant table that gives the Turkish help text for an interaction mode's key. Being
 * inline, it is a single object shared by the source files that include it. QMap sorts by key, so
 * going through it yields alphabetical order and not the order written below.
 */
#pragma once
// The interaction modes and the help text each shows in the side panel and as its tooltip.

#include <QMap>
#include <QString>

namespace velumo::app {

// Looking up a key that is not listed gives an empty string, so a new mode needs its entry here
// under exactly the same spelling.
inline const QMap<QString, QString> MODE_HELP = {
    {"select", "Seç: nesneye tıklayın. Taşımak için sürükleyin. Silmek için Delete."},
    {"hand", "Kaydır: sayfayı basılı tutup gezdirin."},
    {"text", "Metni düzenle: paragrafa tıklayın, tamamını yerinde değiştirin. Enter kaydeder, Esc vazgeçer."},
    {"add_text", "Metin ekle: alanı sürükleyin. Sonra Seç aracıyla kutuyu taşıyın."},
    {"image", "Resim ekle: alanı sürükleyin. Sonra Seç aracıyla taşıyın."},
    {"redact", "Karart: silinecek alanı sürükleyin. Alttaki içerik kalkar."},
    {"highlight", "Vurgula: yazının üzerinden sürükleyin."},
    {"underline", "Altını çiz: yazının üzerinden sürükleyin."},
    {"strike", "Üstünü çiz: yazının üzerinden sürükleyin."},
    {"note", "Not: bırakılacak yere tıklayın."},
    {"rect", "Dikdörtgen: bir kutu çizin."},
    {"ink", "Çiz: basılı tutarak çizin."},
    {"crop", "Kırp: sayfada kalacak alanı sürükleyin."},
    {"sign", "Görünür imza: alanı sürükleyin, sonra Seç ile taşıyın. Sertifika düğmesi PFX dosyası içindir."},
    {"field", "Metin alanı: form kutusunu sürükleyin."},
    {"check", "Onay kutusu: konacağı yere tıklayın."},
    {"radio", "Seçenek grubu: ilk düğmenin yerine tıklayın, seçenekleri birer satıra yazın."},
    {"combo", "Açılır liste: kutuyu sürükleyin, seçenekleri birer satıra yazın."},
};

}  // namespace velumo::app
