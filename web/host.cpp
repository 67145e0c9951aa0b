// The one routine of a mathematical library the core calls, std::sin for the 256 entries of the
// sine table, comes from the host (Math.sin): linking a library for it would bring far more.
__attribute__((import_module("host"), import_name("sin"))) double HostSine(double x);

extern "C" double sin(double x) { return HostSine(x); }
