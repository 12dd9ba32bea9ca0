/* poppler-fields: what poppler makes of a PDF's form fields, for tests that check other readers.
 *
 *   poppler-fields FILE                    one line per field widget: page, name, type, value
 *                                          ("on"/"off" for buttons), tab-separated
 *   poppler-fields FILE NAME VALUE OUT     fills the field NAME (a text, or "on"/"off" for a
 *                                          button) through poppler and saves OUT
 */

#include <poppler.h>
#include <stdio.h>
#include <string.h>

static const char *type_name(PopplerFormFieldType type) {
    switch (type) {
        case POPPLER_FORM_FIELD_TEXT: return "text";
        case POPPLER_FORM_FIELD_BUTTON: return "button";
        case POPPLER_FORM_FIELD_CHOICE: return "choice";
        case POPPLER_FORM_FIELD_SIGNATURE: return "signature";
        default: return "unknown";
    }
}

/* A file: URI for a path, relative ones taken from the working folder. */
static gchar *uri_of(const char *path, GError **error) {
    /* g_filename_to_uri fails on a relative path, so the path is made absolute first. The caller
       frees the returned URI, which is NULL, with error set, when the conversion fails. */
    gchar *absolute = g_canonicalize_filename(path, NULL);
    gchar *uri = g_filename_to_uri(absolute, NULL, error);
    g_free(absolute);
    return uri;
}

/* Returns a reference the caller must release, or NULL once the reason is on stderr. A path that
   gives no URI and a file poppler rejects end in the same branch, since doc is NULL in both cases. */
static PopplerDocument *open_document(const char *path) {
    GError *error = NULL;
    gchar *uri = uri_of(path, &error);
    PopplerDocument *doc = uri ? poppler_document_new_from_file(uri, NULL, &error) : NULL;
    g_free(uri);
    if (!doc) {
        fprintf(stderr, "%s\n", error ? error->message : "cannot open");
        g_clear_error(&error);
    }
    return doc;
}

int main(int argc, char **argv) {
    /* argc counts the program's own name: 2 lists the fields, 5 fills one. The exit status is 2
       for wrong usage, 1 for a failed open, fill or save, and 0 otherwise. */
    if (argc != 2 && argc != 5) {
        fprintf(stderr, "usage: poppler-fields FILE [NAME VALUE OUT]\n");
        return 2;
    }
    PopplerDocument *doc = open_document(argv[1]);
    if (!doc)
        return 1;
    /* Set at the first widget whose name matches. The loops still run to the end, so further
       widgets with the same name, on this page or a later one, get the value too. */
    int filled = 0;
    for (int p = 0; p < poppler_document_get_n_pages(doc); ++p) {
        PopplerPage *page = poppler_document_get_page(doc, p);
        GList *mapping = poppler_page_get_form_field_mapping(page);
        for (GList *item = mapping; item; item = item->next) {
            /* Borrowed from the mapping list, so it must not be used after the list is freed
               below. */
            PopplerFormField *field = ((PopplerFormFieldMapping *)item->data)->field;
            PopplerFormFieldType type = poppler_form_field_get_field_type(field);
            gchar *name = poppler_form_field_get_name(field);
            if (argc == 2) {
                /* Only a text field is asked for its text, an allocated copy that may be NULL.
                   Choice and signature fields therefore print an empty last column. */
                gchar *text = type == POPPLER_FORM_FIELD_TEXT ? poppler_form_field_text_get_text(field) : NULL;
                const char *value = type == POPPLER_FORM_FIELD_BUTTON
                                        ? (poppler_form_field_button_get_state(field) ? "on" : "off")
                                        : (text ? text : "");
                /* Poppler counts pages from 0 and the output from 1, so a field on the first page
                   prints 1. */
                printf("%d\t%s\t%s\t%s\n", p + 1, name ? name : "", type_name(type), value);
                g_free(text);
            } else if (name && strcmp(name, argv[2]) == 0) {
                /* Only the exact word "on" switches a button on; "On", "yes" or "1" switch it off. */
                if (type == POPPLER_FORM_FIELD_BUTTON)
                    poppler_form_field_button_set_state(field, strcmp(argv[3], "on") == 0);
                else
                    poppler_form_field_text_set_text(field, argv[3]);
                filled = 1;
            }
            g_free(name);
        }
        poppler_page_free_form_field_mapping(mapping);
        g_object_unref(page);
    }
    int status = 0;
    /* Saving waits until all pages have been visited, and OUT is not written when no widget
       matched. */
    if (argc == 5) {
        GError *error = NULL;
        gchar *uri = uri_of(argv[4], &error);
        if (!filled) {
            fprintf(stderr, "no field %s\n", argv[2]);
            status = 1;
        } else if (!uri || !poppler_document_save(doc, uri, &error)) {
            fprintf(stderr, "%s\n", error ? error->message : "cannot save");
            status = 1;
        }
        /* Does nothing while error is NULL, so the success path can share this cleanup. */
        g_clear_error(&error);
        g_free(uri);
    }
    g_object_unref(doc);
    return status;
}
