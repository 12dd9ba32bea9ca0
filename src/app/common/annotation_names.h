#pragma once
// The names of the kinds of annotation as the user reads them, in Turkish.

#include <QString>

namespace velumo::app {

// The PDF subtype's name in Turkish ("Ink" is "Mürekkep", "Highlight" "Vurgu"); "Açıklama"
// (an annotation) for a kind without a name of its own.
QString annotation_kind_name(const QString& subtype);

}  // namespace velumo::app
