// The files of a folder given as an input with --recursive, and the globs of --include and
// --exclude that choose among them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

// Whether path matches a glob: '*' any run of characters but '/', '**' any run with '/', '?' one
// character but '/', anything else itself. A glob without '/' is matched against the file's name
// alone, one with '/' against its whole path below the folder given.
bool GlobMatches(std::string_view glob, std::string_view path);

// The files under folder, at any depth, in the order of their paths' bytes, each as folder/PATH
// with '/' between the parts: those --include names (by default every file of an extension a
// format of the table reads), less those --exclude names; a name starting with '.' (.git, .cache)
// is passed over, file or folder. False with *problem when the folder cannot be listed.
bool FolderFiles(const Options &options, const std::string &folder, std::vector<std::string> *files,
                 std::string *problem);
