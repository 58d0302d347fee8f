// The font library keeps its caches for the life of the process, by design; the leak checker
// of the sanitizer builds is told so.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
