// Under ThreadSanitizer every test program reads the project's suppressions without being told.
#if defined(__SANITIZE_THREAD__) && defined(CORVALA_TSAN_SUPPRESSIONS)
extern "C" const char* __tsan_default_options() { return "suppressions=" CORVALA_TSAN_SUPPRESSIONS; }
#endif
