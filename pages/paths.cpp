// Paths of folders, their output folders and their indexes.

#include "paths.h"

#include "file_names.h"
#include "output_names.h"
#include "run_state.h"

// Splits, compares and joins folder paths as text, without asking the file system. Input may use
// either slash, while joins add backslashes. PathFrom turns a folder under a top into a relative
// path, and OutputFolderOf and IndexPathOf take such a path as below. IsPathBelow is stricter than
// the splitting in PartsOf: it refuses empty parts instead of skipping them.
bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// The parts are views into path, so its characters must outlive them. Leading, trailing and
// doubled separators leave no empty parts.
std::vector<std::string_view> PartsOf(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsPathSeparator(path[i])) {
            if (i > start)
                parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// With top "C:\docs\", the folder "C:\docs/a//b" gives "a\b". The match is byte for byte, so a
// difference in case fails it.
bool PathFrom(std::string_view top, std::string_view folder, std::string* path)
{
    while (top.size() > 1 && IsPathSeparator(top.back()))
        top.remove_suffix(1);
    bool topIsRoot = !top.empty() && IsPathSeparator(top.back());
    // The character behind top must be a separator, or "C:\docs2" would pass as lying in
    // "C:\docs". A top that is a lone separator has already consumed it.
    if (folder.size() <= top.size() || folder.substr(0, top.size()) != top ||
        (!topIsRoot && !IsPathSeparator(folder[top.size()])))
        return false;
    path->clear();
    for (std::string_view part : PartsOf(folder.substr(top.size()))) {
        if (!path->empty())
            *path += '\\';
        *path += part;
    }
    return !path->empty();
}

bool IsPathBelow(std::string_view path)
{
    if (path.empty() || path.size() > static_cast<size_t>(kMaxFolderLength))
        return false;  // no folder of a tree is that far below another
    size_t start = 0;
    // Runs one past the end so that the last part is checked too; a trailing backslash leaves an
    // empty part there, which is refused.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '\\')
            continue;
        std::string_view part = path.substr(start, i - start);
        // Only dots and spaces may be "." or ".." to the system, which drops
        // them at the end of a name.
        bool dotsAndSpaces = part.find_first_not_of(". ") == std::string_view::npos;
        bool control = false;
        for (char c : part)
            control = control || static_cast<unsigned char>(c) < 32 || c == '/';
        if (part.empty() || dotsAndSpaces || control || SameFileName(part, kOutputFolderName))
            return false;
        start = i + 1;
    }
    return true;
}

int CountParts(std::string_view path) { return static_cast<int>(PartsOf(path).size()); }

bool FolderAbove(std::string_view folder, int levels, std::string* above)
{
    // Two levels up from "C:\a\b\c" leaves "C:\a\", whose end is trimmed below.
    for (int i = 0; i < levels; ++i) {
        while (!folder.empty() && IsPathSeparator(folder.back()))
            folder.remove_suffix(1);
        while (!folder.empty() && !IsPathSeparator(folder.back()))
            folder.remove_suffix(1);
    }
    while (!folder.empty() && IsPathSeparator(folder.back()))
        folder.remove_suffix(1);
    if (folder.empty())
        return false;  // no folder with a name of its own that far up
    *above = std::string(folder);
    return true;
}

std::string OutputFolderOf(std::string_view folder, std::string_view below)
{
    std::string path(folder);
    for (std::string_view part : {below, std::string_view(kOutputFolderName)}) {
        if (part.empty())
            continue;
        if (path.empty() || !IsPathSeparator(path.back()))
            path += '\\';
        path += part;
    }
    return path;
}

std::string IndexPathOf(std::string_view folder, std::string_view below)
{
    return OutputFolderOf(folder, below) + "\\" + kIndexFileName;
}
