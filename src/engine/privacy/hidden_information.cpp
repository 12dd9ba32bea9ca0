/*
 * Counts or removes, kind by kind, what a PDF carries beyond its plainly visible pages.
 * find_hidden and remove_hidden walk kHiddenKinds and hand each kind to sweep, which picks the
 * function for it. The remove flag travels down with the document, so one function both counts and
 * removes a kind. The sweeps here look at the dictionaries of the file, at the pages' annotation
 * arrays, or at fixed entries under the trailer and the catalog. They share no state but the
 * document itself, so what an earlier kind removed is gone when a later one looks.
 */
#include "hidden_information.h"

#include <array>
#include <cstring>
#include <utility>

#include "detail/dictionary_walk.h"
#include "detail/hidden_sweeps.h"
#include "detail/page_annotations.h"
#include "mupdf/guard.h"

namespace velumo::engine {

namespace {

struct KindNames {
    HiddenKind kind;
    std::string_view name;
    std::string_view label;
};

// One row for each HiddenKind. The name is matched exactly by hidden_kind_named, the label is text
// for display. A new kind needs a row here and a larger array size: a size without its row would
// leave a zero-filled entry whose kind reads as metadata.
constexpr std::array<KindNames, 10> kNames{{
    {HiddenKind::metadata, "metadata", "Belge bilgileri ve XMP üst verisi"},
    {HiddenKind::scripts, "javascript", "JavaScript ve otomatik eylemler"},
    {HiddenKind::attachments, "attachments", "Gömülü dosyalar ve dosya ekleri"},
    {HiddenKind::hidden_layers, "layers", "Gizli katmanlar"},
    {HiddenKind::comments, "comments", "Yorumlar ve işaretlemeler"},
    {HiddenKind::form_data, "forms", "Form alanlarının değerleri"},
    {HiddenKind::hidden_text, "hidden-text", "Gizli metin"},
    {HiddenKind::thumbnails, "thumbnails", "Sayfa küçük resimleri"},
    {HiddenKind::private_data, "private-data", "Başka programların özel verileri"},
    {HiddenKind::external_links, "links", "Başka dosyalara bağlantılar"},
}};

const KindNames& names_of(HiddenKind kind) {
    for (const KindNames& names : kNames)
        if (names.kind == kind)
            return names;
    // Reached only with a value that has no row. The result is a reference, so it has to name
    // something that outlives the call, and the table does.
    return kNames[0];
}

// Removes `key` from dictionaries that have it (when remove) and counts them.
int sweep_key(pdf_document* doc, pdf_obj* key, bool remove) {
    return for_each_dictionary(doc, [&](fz_context* ctx, pdf_obj* dict) noexcept {
        if (!pdf_dict_get(ctx, dict, key))
            return 0;
        if (remove)
            pdf_dict_del(ctx, dict, key);
        // Counted the same way with and without remove, so a removal reports the number a search
        // would have reported.
        return 1;
    });
}

pdf_obj* catalog(fz_context* ctx, pdf_document* doc) {
    return pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
}

// Entries of the catalog's name tree `which` (JavaScript, EmbeddedFiles); with remove, the tree goes.
int sweep_name_tree(pdf_document* doc, pdf_obj* which, bool remove) {
    return mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* names = pdf_dict_get(ctx, catalog(ctx, doc), PDF_NAME(Names));
        if (!pdf_dict_get(ctx, names, which))
            return 0;
        // Flattens the nested nodes of the tree into one new dictionary, which belongs to this
        // function and is dropped once its entries are counted.
        pdf_obj* tree = pdf_load_name_tree(ctx, doc, which);
        // A tree that is there but holds no entries still counts as one. With 0 the kind would be
        // left out of the results although the tree is present and gets removed; three scripts
        // give 3, an empty tree gives 1.
        const int count = std::max(1, pdf_dict_len(ctx, tree));
        pdf_drop_obj(ctx, tree);
        if (remove)
            pdf_dict_del(ctx, names, which);
        return count;
    });
}

int sweep_metadata(const mu::Document& doc, bool remove) {
    pdf_document* pdf = doc.pdf();
    const int info = mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* trailer = pdf_trailer(ctx, pdf);
        // A missing Info and an empty one both count as nothing. Removal leaves an empty
        // dictionary behind, so this test is also what makes a second sweep find no document
        // information.
        if (pdf_dict_len(ctx, pdf_dict_get(ctx, trailer, PDF_NAME(Info))) == 0)
            return 0;
        // An empty dictionary, not no entry: a change appended to the file as an update leaves the
        // older trailer's entry for readers to find when the new trailer has none. The trailer is
        // looked up after the dictionary is made, which may start the update's own trailer.
        if (remove) {
            pdf_obj* empty = pdf_add_new_dict(ctx, pdf, 0);
            pdf_dict_put_drop(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Info), empty);
        }
        return 1;
    });
    // Info adds one however many entries it has, and each dictionary with a Metadata entry adds
    // one more: five Info entries, XMP on the catalog and XMP on one image make 3.
    return info + sweep_key(pdf, PDF_NAME(Metadata), remove);
}

// An action that is, or is followed by, JavaScript.
bool runs_script(fz_context* ctx, pdf_obj* action) {
    // The step limit ends the walk when a chain of Next actions leads back to itself. A URI action
    // followed by a JavaScript one is recognised at step 1.
    for (int step = 0; pdf_is_dict(ctx, action) && step < 64; ++step) {
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(JavaScript)))
            return true;
        pdf_obj* next = pdf_dict_get(ctx, action, PDF_NAME(Next));
        action = pdf_is_array(ctx, next) ? pdf_array_get(ctx, next, 0) : next;
    }
    return false;
}

int sweep_scripts(const mu::Document& doc, bool remove) {
    pdf_document* pdf = doc.pdf();
    int count = sweep_name_tree(pdf, PDF_NAME(JavaScript), remove);
    // An opening action other than going to a place in the document runs on its own.
    count += mu::call([&](fz_context* ctx) noexcept {
        pdf_obj* root = catalog(ctx, pdf);
        pdf_obj* open = pdf_dict_gets(ctx, root, "OpenAction");
        // An opening entry may also be an array, which is a plain destination: it fails the
        // dictionary test and is kept, just as a GoTo action is.
        if (!pdf_is_dict(ctx, open) || pdf_name_eq(ctx, pdf_dict_get(ctx, open, PDF_NAME(S)), PDF_NAME(GoTo)))
            return 0;
        if (remove)
            pdf_dict_dels(ctx, root, "OpenAction");
        return 1;
    });
    // One dictionary can add two: a widget with an AA and a script in its A gives 2. AA goes
    // whatever it holds, since its actions are triggered by events, while A goes only when
    // runs_script finds JavaScript in it.
    return count + for_each_dictionary(pdf, [&](fz_context* ctx, pdf_obj* dict) noexcept {
               int found = 0;
               if (pdf_dict_get(ctx, dict, PDF_NAME(AA))) {
                   ++found;
                   if (remove)
                       pdf_dict_del(ctx, dict, PDF_NAME(AA));
               }
               if (runs_script(ctx, pdf_dict_get(ctx, dict, PDF_NAME(A)))) {
                   ++found;
                   if (remove)
                       pdf_dict_del(ctx, dict, PDF_NAME(A));
               }
               return found;
           });
}

int sweep_attachments(const mu::Document& doc, bool remove) {
    pdf_document* pdf = doc.pdf();
    const int named = sweep_name_tree(pdf, PDF_NAME(EmbeddedFiles), remove);
    const int annotations = sweep_page_annotations(doc, remove, [](fz_context* ctx, pdf_obj* annot) {
        return pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(FileAttachment)) != 0;
    });
    // These entries are removed without being added to the result, which stays the number of named
    // files plus attachment annotations.
    if (remove) {
        // What still embeds a file (an associated file, a link's target) lets it go.
        sweep_key(pdf, PDF_NAME(EF), true);
        sweep_key(pdf, PDF_NAME(AF), true);
    }
    return named + annotations;
}

// Judges an annotation by its Subtype. Links, form widgets and file attachments fall to the
// default, as they are not remarks on the page or have a kind of their own; pop-ups do too,
// because sweep_page_annotations takes them out with the annotation they belong to.
bool is_comment(fz_context* ctx, pdf_obj* annot) {
    switch (pdf_annot_type_from_string(ctx, pdf_to_name(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype))))) {
    case PDF_ANNOT_TEXT:
    case PDF_ANNOT_FREE_TEXT:
    case PDF_ANNOT_LINE:
    case PDF_ANNOT_SQUARE:
    case PDF_ANNOT_CIRCLE:
    case PDF_ANNOT_POLYGON:
    case PDF_ANNOT_POLY_LINE:
    case PDF_ANNOT_HIGHLIGHT:
    case PDF_ANNOT_UNDERLINE:
    case PDF_ANNOT_SQUIGGLY:
    case PDF_ANNOT_STRIKE_OUT:
    case PDF_ANNOT_STAMP:
    case PDF_ANNOT_CARET:
    case PDF_ANNOT_INK:
    case PDF_ANNOT_SOUND:
        return true;
    default:
        return false;
    }
}

// Fields that hold a value; with remove, the values go and the widgets show empty: buttons off,
// the appearance of text and choice fields dropped.
int sweep_form_data(const mu::Document& doc, bool remove) {
    pdf_document* pdf = doc.pdf();
    // This pass has to run before the values are deleted. It picks a widget by the V it holds or
    // inherits from its parent field, and after the second pass nothing would tell which widgets
    // to reset.
    if (remove)
        for_each_dictionary(pdf, [&](fz_context* ctx, pdf_obj* dict) noexcept {
            if (!pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Subtype)), PDF_NAME(Widget)) ||
                !pdf_dict_get_inheritable(ctx, dict, PDF_NAME(V)))
                return 0;
            pdf_obj* type = pdf_dict_get_inheritable(ctx, dict, PDF_NAME(FT));
            // A button keeps its appearances and is switched to the Off state. Text and choice
            // fields have the value drawn into their AP, which would go on showing it after V is
            // gone.
            if (pdf_name_eq(ctx, type, PDF_NAME(Btn)))
                pdf_dict_put(ctx, dict, PDF_NAME(AS), PDF_NAME(Off));
            else if (pdf_name_eq(ctx, type, PDF_NAME(Tx)) || pdf_name_eq(ctx, type, PDF_NAME(Ch)))
                pdf_dict_del(ctx, dict, PDF_NAME(AP));
            return 0;
        });
    return for_each_dictionary(pdf, [&](fz_context* ctx, pdf_obj* dict) noexcept {
        // The key V alone does not make a dictionary a field, so FT or T is asked for as well. V
        // is not looked up through the parent here: one field with three widgets below it counts
        // once, where the value is held.
        const bool field = pdf_dict_get(ctx, dict, PDF_NAME(FT)) || pdf_dict_get(ctx, dict, PDF_NAME(T));
        if (!field || !pdf_dict_get(ctx, dict, PDF_NAME(V)))
            return 0;
        if (remove) {
            pdf_dict_del(ctx, dict, PDF_NAME(V));
            pdf_dict_del(ctx, dict, PDF_NAME(DV));
            pdf_dict_del(ctx, dict, PDF_NAME(I));
        }
        return 1;
    });
}

int sweep_thumbnails(const mu::Document& doc, bool remove) { return sweep_key(doc.pdf(), PDF_NAME(Thumb), remove); }
int sweep_private_data(const mu::Document& doc, bool remove) {
    return sweep_key(doc.pdf(), PDF_NAME(PieceInfo), remove);
}

// An action that opens or goes to another file.
bool leaves_document(fz_context* ctx, pdf_obj* action) {
    // pdf_to_name gives an empty string when the entry is missing or is no name, so a dictionary
    // without an action matches none of the comparisons below and is left alone.
    const char* kind = pdf_to_name(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)));
    if (!strcmp(kind, "Launch") || !strcmp(kind, "GoToR") || !strcmp(kind, "GoToE") || !strcmp(kind, "ImportData"))
        return true;
    if (strcmp(kind, "URI") != 0)
        return false;
    const char* uri = pdf_to_text_string(ctx, pdf_dict_get(ctx, action, PDF_NAME(URI)));
    // Web addresses stay. Only a URI that starts with these five characters counts, in upper or
    // lower case: "FILE:report.pdf" does, "https:" differs at the first letter.
    return fz_strncasecmp(uri, "file:", 5) == 0;
}

int sweep_external_links(const mu::Document& doc, bool remove) {
    return for_each_dictionary(doc.pdf(), [&](fz_context* ctx, pdf_obj* dict) noexcept {
        if (!leaves_document(ctx, pdf_dict_get(ctx, dict, PDF_NAME(A))))
            return 0;
        // Only the action is deleted. The link or outline entry that held it stays in place.
        if (remove)
            pdf_dict_del(ctx, dict, PDF_NAME(A));
        return 1;
    });
}

int sweep(HiddenKind kind, const mu::Document& doc, bool remove) {
    // With no default label a compiler can warn when a new HiddenKind has no case here. A value
    // without one counts as 0.
    switch (kind) {
    case HiddenKind::metadata:
        return sweep_metadata(doc, remove);
    case HiddenKind::scripts:
        return sweep_scripts(doc, remove);
    case HiddenKind::attachments:
        return sweep_attachments(doc, remove);
    case HiddenKind::hidden_layers:
        return _sweep_hidden_layers(doc, remove);
    case HiddenKind::comments:
        return sweep_page_annotations(doc, remove, is_comment);
    case HiddenKind::form_data:
        return sweep_form_data(doc, remove);
    case HiddenKind::hidden_text:
        return _sweep_hidden_text(doc, remove);
    case HiddenKind::thumbnails:
        return sweep_thumbnails(doc, remove);
    case HiddenKind::private_data:
        return sweep_private_data(doc, remove);
    case HiddenKind::external_links:
        return sweep_external_links(doc, remove);
    }
    return 0;
}

}  // namespace

std::string_view hidden_label(HiddenKind kind) { return names_of(kind).label; }
std::string_view hidden_name(HiddenKind kind) { return names_of(kind).name; }

std::optional<HiddenKind> hidden_kind_named(std::string_view name) {
    for (const KindNames& names : kNames)
        if (names.name == name)
            return names.kind;
    return std::nullopt;
}

bool removed_by_default(HiddenKind kind) { return kind != HiddenKind::comments && kind != HiddenKind::form_data; }

std::vector<HiddenCount> find_hidden(const mu::Document& doc) {
    std::vector<HiddenCount> found;
    for (HiddenKind kind : kHiddenKinds)
        if (const int count = sweep(kind, doc, false); count > 0)
            found.push_back({kind, count});
    return found;
}

std::vector<HiddenCount> remove_hidden(mu::Document& doc, const std::set<HiddenKind>& kinds) {
    std::vector<HiddenCount> removed;
    // The order matters for the counts. An A entry that is a GoToR followed by JavaScript is found
    // by both the scripts and the links sweep when counting; when both kinds are removed, scripts
    // come first and delete it, so the links count is one lower than find_hidden gave.
    for (HiddenKind kind : kHiddenKinds)
        if (kinds.count(kind))
            if (const int count = sweep(kind, doc, true); count > 0)
                removed.push_back({kind, count});
    return removed;
}

}  // namespace velumo::engine
