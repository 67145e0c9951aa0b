// zelvan-cli: plays, converts, checks and repairs ringtones from files and scripts.
#include "cli/options.h"

int main(int argc, char **argv) { return RunCommandLine(argc, argv); }
