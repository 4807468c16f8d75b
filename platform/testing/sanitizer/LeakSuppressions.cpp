// Linked into every ui test binary of a sanitizer build.
#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps caches for the life of the process that the leak checker reports at exit; they are
// not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
