#pragma once
// The privacy tools of the current document: blacking out what a search or a pattern of personal
// data finds, and removing what a reader does not see.

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <vector>

#include "controller/background_jobs.h"
#include "controller/document_controller.h"
#include "core/geometry.h"

namespace velumo::app {

// What to black out: a text (Turkish-aware; whole words or not) and the patterns chosen from
// redaction_pattern_labels(), by their index there.
struct RedactionRequest {
    QString text;
    bool whole_words = true;
    std::vector<int> patterns;
};

struct RedactionHit {
    int page = 0;             // from 0
    std::vector<Rect> boxes;  // page space, one per line
    QString text;
    QString context;
};

// "T.C. kimlik numarası", "IBAN (TR)", "Telefon numarası", "E-posta adresi", "Kredi kartı
// numarası", "Tarih".
QStringList redaction_pattern_labels();

// Finds the request's hits in the current document as it stands now (copied here, on the
// window's thread); the result is a std::vector<RedactionHit> in a QVariant. Reports (pages done,
// page count).
BackgroundJobs::Job redaction_hits_job(DocumentController& controller, const RedactionRequest& request);

// Blacks the hits out for good: text, image pixels and drawings under their boxes.
Operation redact_hits(std::vector<RedactionHit> hits);

// One kind of hidden information the current document holds.
struct HiddenItems {
    int kind = 0;  // an index into the kinds, as remove_hidden_items takes it
    QString label;
    int count = 0;
    bool removed_by_default = true;
};

std::vector<HiddenItems> hidden_items(DocumentController& controller);
// Removes the kinds listed (the kind fields of hidden_items).
Operation remove_hidden_items(std::vector<int> kinds);

}  // namespace velumo::app

Q_DECLARE_METATYPE(std::vector<velumo::app::RedactionHit>)
