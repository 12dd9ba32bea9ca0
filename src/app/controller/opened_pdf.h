#pragma once
// A document opened but not yet in a tab: from a file, from images, a new blank page, or a copy of
// the current document. The window takes it through the password question and hands it to the
// controller (adopt) or to an operation (merging), without seeing MuPDF.

#include <QString>
#include <QStringList>

#include <memory>

namespace velumo::mu {
class Document;
}

namespace velumo::app {

class DocumentController;

class OpenedPdf {
public:
    // Each throws Failure or mu::Error with the reason when nothing can be opened or made.
    static OpenedPdf open(const QString& path);
    static OpenedPdf from_images(const QStringList& paths);
    static OpenedPdf blank();
    // The controller's current document as it stands, unsaved changes included.
    static OpenedPdf copy_of_current(DocumentController& controller);

    OpenedPdf(OpenedPdf&& other) noexcept;
    OpenedPdf& operator=(OpenedPdf&& other) noexcept;
    ~OpenedPdf();

    bool needs_password() const;
    // True when the password opens the document (as user or owner password).
    bool authenticate(const QString& password);
    // Once any password is given: corrects a page count the page tree does not hold and checks
    // that every page can be found and measured. Returns the page count; throws Failure naming
    // what cannot be read.
    int check_pages();
    int page_count() const;
    // What the document is called when it joins another: its file's name without the extension.
    const QString& title() const { return title_; }
    // MuPDF had to rebuild the file, or the page count was corrected.
    bool repaired() const { return repaired_; }
    // MuPDF's warnings while opening and checking, oldest first.
    const QStringList& warnings() const { return warnings_; }

    mu::Document& document();
    // The document, taken out (the controller and the operations use it).
    mu::Document take();

private:
    explicit OpenedPdf(std::unique_ptr<mu::Document> doc);
    void collect_warnings();

    std::unique_ptr<mu::Document> doc_;
    QString title_;
    bool repaired_ = false;
    QStringList warnings_;
};

// File kinds by extension, in any letter case, as opening and dropping tell them apart.
bool is_pdf_name(const QString& path);
bool is_image_name(const QString& path);

}  // namespace velumo::app
