#include "cli/input_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "formats/format_table.h"

namespace fs = std::filesystem;

namespace {

bool Matches(std::string_view glob, std::string_view path)
{
    if (glob.empty())
        return path.empty();
    // "**/" at the start matches no folder at all too, as in "**/b/*" for "b/x".
    if (glob.starts_with("**/") && Matches(glob.substr(3), path))
        return true;
    if (glob.starts_with("**")) {
        for (size_t i = 0; i <= path.size(); ++i)
            if (Matches(glob.substr(2), path.substr(i)))
                return true;
        return false;
    }
    if (glob[0] == '*') {
        for (size_t i = 0; i <= path.size(); ++i) {
            if (Matches(glob.substr(1), path.substr(i)))
                return true;
            if (i < path.size() && path[i] == '/')
                return false;
        }
        return false;
    }
    if (path.empty() || (glob[0] == '?' ? path[0] == '/' : glob[0] != path[0]))
        return false;
    return Matches(glob.substr(1), path.substr(1));
}

std::string Utf8(const fs::path &path)
{
    const std::u8string text = path.generic_u8string();
    return {reinterpret_cast<const char *>(text.data()), text.size()};
}

bool Chosen(const Options &options, const std::string &path)
{
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    const auto named = [&](const std::vector<std::string> &globs) {
        return std::any_of(globs.begin(), globs.end(), [&](const std::string &glob) { return GlobMatches(glob, path); });
    };
    if (named(options.excluded))
        return false;
    if (!options.included.empty())
        return named(options.included);
    const FormatRow *row = FormatOfExtension(name);
    return row && row->read;
}

} // namespace

bool GlobMatches(std::string_view glob, std::string_view path)
{
    if (glob.find('/') == std::string_view::npos)
        path = path.substr(path.rfind('/') + 1);
    return Matches(glob, path);
}

bool FolderFiles(const Options &options, const std::string &folder, std::vector<std::string> *files,
                 std::string *problem)
{
    const fs::path root(std::u8string_view(reinterpret_cast<const char8_t *>(folder.data()), folder.size()));
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end;
    std::vector<std::string> found;
    for (; !error && it != end; it.increment(error)) {
        // What one entry is: an entry that cannot be told (a dangling link) is no file.
        std::error_code kind;
        const std::string name = Utf8(it->path().filename());
        if (name.starts_with(".")) {
            if (it->is_directory(kind))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(kind))
            continue;
        std::string path = Utf8(it->path().lexically_relative(root));
        if (Chosen(options, path))
            found.push_back(std::move(path));
    }
    if (error) {
        *problem = error.message();
        return false;
    }
    std::sort(found.begin(), found.end());
    const bool separated = folder.ends_with('/') || folder.ends_with('\\');
    for (const std::string &path : found)
        files->push_back(folder + (separated ? "" : "/") + path);
    return true;
}
