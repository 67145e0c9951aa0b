// The leak check's suppressions, built into every program of the sanitizer build (the tests and the
// programs that they start), so that the check knows them however the tests are started.
// Leaks inside the desktop libraries that Qt loads, not in the program: fontconfig's caches and the
// D-Bus connection that Qt opens for the platform theme live until exit by design.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
