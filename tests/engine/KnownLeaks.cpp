// Fontconfig loses a few bytes of its own when it first reads its configuration.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig";
}
