// What the sanitizers are told in the test programs (and in velumo-cli, which the command-line
// tests run, in a sanitizer build). Two leaks happen inside other libraries,
// where nothing of ours can free the memory:
// - fontconfig keeps part of the configuration it parses the first time MuPDF asks it for a
//   system font;
// - MuPDF 1.25.1's pixel redaction keeps one reference to every image outside the redacted area
//   (its image filter returns the image kept, and the content filter drops only new images).
// Matching them needs whole allocation stacks, and MuPDF is built without frame pointers.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:FcInitLoadConfigAndFonts\n"
           "leak:pdf_filter_content_stream\n";
}

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
