#ifndef PAGES_PATHS_H
#define PAGES_PATHS_H

// Paths as the core spells them: parts split by backslashes (or slashes, as
// native full paths have them), the folders of a tree from its top, and
// where a folder's output folder and its index are.

#include <string>
#include <string_view>
#include <vector>

bool IsPathSeparator(char c);

// The parts of a path, without empty ones.
std::vector<std::string_view> PartsOf(std::string_view path);

// The folder's path from top, its parts split by backslashes; false when
// it is not below top. Both are spelt as listed: letter case counts.
bool PathFrom(std::string_view top, std::string_view folder, std::string* path);

// True when path, a folder's path from a folder above it, stays below that
// folder: names of folders that may hold sources, none empty, "." or "..",
// and no longer than a run's folder may be.
bool IsPathBelow(std::string_view path);

// The number of parts of a path from a folder above.
int CountParts(std::string_view path);

// folder without its last levels parts, the top of its tree; false when
// it has no folder that far up.
bool FolderAbove(std::string_view folder, int levels, std::string* above);

// The output folder of folder, or of the folder below it at path (its
// parts split by backslashes), and the index in it.
std::string OutputFolderOf(std::string_view folder, std::string_view below = {});
std::string IndexPathOf(std::string_view folder, std::string_view below = {});

#endif
