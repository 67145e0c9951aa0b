// Settings from a project's files and the environment, beneath the command line's own: a
// zelvan.toml, or a [tool.zelvan] table in a pyproject.toml, found from the first input's folder
// upward (--config names one, --no-config none), and ZELVAN_OPTIONS. Each key of a file is the long
// name of an option that takes it; an option given on the command line or in ZELVAN_OPTIONS
// replaces that key's value, and a [per-file."GLOB"] table replaces the top's for the files its
// glob names, as GlobMatches matches it below the file's folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"

// ZELVAN_OPTIONS as words: split at blanks, '...' and "..." holding blanks, as a shell would.
std::vector<std::string> EnvironmentWords();

// Finds and reads the configuration into *options, or with --show-config shows it: ParsedToRun,
// or the exit status after the settings were shown or a file's error was said (2, with its place).
int ApplyConfiguration(Options *options);

// The options for one input when a configuration's per-file tables name it: true with them in
// *forFile; false when options themselves hold.
bool OptionsFor(const Options &options, const std::string &source, Options *forFile);
