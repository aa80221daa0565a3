// The sanitizer build's test programs: what AddressSanitizer and
// UndefinedBehaviorSanitizer do when they find something, compiled into the
// programs so that no environment is needed (and none reaches the outside
// programs the tests start). An error ends the test program with a report
// and a failing exit code; the leaks that the system's own libraries keep
// until the end (fonts, the window system's plug-ins) are not counted.
extern "C" {

const char* __asan_default_options() {
    return "abort_on_error=0:detect_stack_use_after_return=0:strict_string_checks=1:"
           "check_initialization_order=1";
}

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n"
           "leak:libQt6Core.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libfreeimage.so\n"
           "leak:libarchive.so\n";
}
}
