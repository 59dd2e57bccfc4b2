// Options the sanitizer runtimes read at start-up, built into the test program
// of the sanitizer build only, so that ctest and a test run by hand report
// alike. An option set in ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS still
// wins.

extern "C" {

// A use of a stack frame after its function returned is the fault that a
// coroutine resumed at the wrong time gives, so it is looked for too.
// Leaks are not checked: a test ends with replies still awaited, and the
// coroutine frames waiting for them are reported at exit, on every test.
const char* __asan_default_options() {
    return "detect_stack_use_after_return=1:detect_leaks=0";
}

// Undefined behaviour fails the test that caused it, with the stack.
const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

} // extern "C"
