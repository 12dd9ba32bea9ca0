#pragma once
// The dialogs of the privacy tools. "Ara ve karart": a text or patterns of personal data, the
// hits found with a tick each, "Sayfada göster" and "Karart". "Gizli bilgileri kaldır": what the
// document holds that a reader does not see, a tick for each kind.

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

#include "controller/operations/privacy_operations.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velumo::app {

class RedactSearchDialog : public QDialog {
    Q_OBJECT
public:
    // Finds the hits of a request; nothing when it did not finish (it has said why).
    using Finder = std::function<std::optional<std::vector<RedactionHit>>(const RedactionRequest&)>;

    RedactSearchDialog(QWidget* parent, const QStringList& pattern_labels, Finder find);

    // The hits ticked when the user chose "Karart".
    std::vector<RedactionHit> ticked() const;

    QLineEdit* text_field() const { return text_; }
    QCheckBox* whole_words_box() const { return whole_words_; }
    const std::vector<QCheckBox*>& pattern_boxes() const { return patterns_; }
    QPushButton* find_button() const { return find_; }
    QListWidget* hit_list() const { return list_; }
    QPushButton* show_button() const { return show_; }
    QPushButton* redact_button() const { return redact_; }

signals:
    // A hit of the open document to show on its page.
    void show_hit(const RedactionHit& hit);

private:
    void run_find();
    void update_buttons();

    Finder find_fn_;
    std::vector<RedactionHit> hits_;
    QLineEdit* text_;
    QCheckBox* whole_words_;
    std::vector<QCheckBox*> patterns_;
    QPushButton* find_;
    QLabel* summary_;
    QListWidget* list_;
    QPushButton* show_;
    QPushButton* redact_;
};

// The kinds of `items` the user chose to remove; nothing when cancelled. Comments and form data
// start unticked.
std::optional<std::vector<int>> ask_hidden_removal(QWidget* parent, const std::vector<HiddenItems>& items);

}  // namespace velumo::app
