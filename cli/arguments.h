// The command line's arguments in UTF-8, whatever the system's ANSI code page.
#pragma once

#include <string>
#include <vector>

// argv where it is UTF-8 already (the ANSI code page is UTF-8, as on Linux); otherwise, as on
// Windows where argv holds the arguments in the ANSI code page and loses what it cannot show, the
// wide command line's arguments in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char **argv);
