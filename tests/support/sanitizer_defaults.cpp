// What the sanitizers are told in the test programs (and in velumo-cli and velumo-cli-all, which
// the command-line tests run, in a sanitizer build). fontconfig keeps part of the configuration it
// parses the first time MuPDF asks it for a system font, where nothing of ours can free it.
// Matching it needs whole allocation stacks, and MuPDF is built without frame pointers.

extern "C" const char* __lsan_default_suppressions() { return "leak:FcInitLoadConfigAndFonts\n"; }

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
