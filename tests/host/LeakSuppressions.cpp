// Leak-check exceptions for the host tests. Under X11 the desktop library opens the session bus (for input
// methods) through libdbus, which keeps process-wide state that only dbus_shutdown frees; the library
// leaves that call to programs, and this one has no other use for the bus. Only the real-display test
// gets there.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
