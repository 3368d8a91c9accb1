// The trees of a command line's runs, and the place of a folder in one.

#include "tree_place.h"

#include "file_names.h"
#include "paths.h"
#include "platform.h"
#include "run_state.h"

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

namespace {

const int kNotLookedAt = -2;  // a page count not yet known

int PagesOf(TreeFolder* folder)
{
    if (folder->pages == kNotLookedAt)
        folder->pages = ReadIndexPageCount(IndexPathOf(folder->folder).c_str());
    return folder->pages;
}

// Where the top of a tree stands: below the top of a tree it belongs to,
// as its earlier index says, while that start page vouches for it; a top
// of its own else. -1 when its output folder is blocked by a file, so that no
// start page can be written. *torn when that index was cut short.
int TopLevels(const std::string& top, bool* torn)
{
    PathKind kind = PlatformPathKind(OutputFolderOf(top).c_str());
    if (kind == kPathFile || kind == kPathOther)
        return -1;
    EarlierTree earlier;
    bool read = ReadEarlierTree(IndexPathOf(top).c_str(), true, &earlier);
    *torn = read && earlier.torn;
    return read && VouchesFor(top, earlier.levels) ? earlier.levels : 0;
}

// The place of the folder at position in run (-1: its top), from the run's
// own knowledge: every folder below it is later in the walk, before any
// folder that is not below it.
TreePlace PlaceInRun(TreeRun* run, long position)
{
    const std::string& folder = position < 0 ? run->top : run->folders[static_cast<size_t>(position)].folder;
    TreePlace place;
    if (position < 0 && run->topTorn)
        NoteIndexTorn(IndexPathOf(folder));
    std::string path;
    if (run->topLevels >= 0)
        place.levels = run->topLevels + (position < 0 || !PathFrom(run->top, folder, &path) ? 0 : CountParts(path));
    for (size_t i = static_cast<size_t>(position + 1); i < run->folders.size(); ++i) {
        if (!PathFrom(folder, run->folders[i].folder, &path))
            break;
        int pages = PagesOf(&run->folders[i]);
        if (pages != kNoIndex)
            place.below.push_back({path, pages});
    }
    return place;
}

// The place that the folder's earlier index tells, checked against the
// disk: the start page it links up to must vouch for it, and the index
// of each folder it lists, which keeps the page count it was listed with.
// (Reading each index's own count instead costs a run over a top with 500
// folders below a tenth of a second more under Wine.)
TreePlace PlaceFromEarlierIndex(const char* folder)
{
    TreePlace place;
    EarlierTree earlier;
    if (!ReadEarlierTree(IndexPathOf(folder).c_str(), false, &earlier))
        return place;
    if (earlier.torn)
        NoteIndexTorn(IndexPathOf(folder));  // what it still holds whole is kept
    if (VouchesFor(folder, earlier.levels))
        place.levels = earlier.levels;  // else it is read as an earlier index of this folder only
    for (FolderBelow& below : earlier.below) {
        if (PlatformPathKind(IndexPathOf(folder, below.path).c_str()) == kPathFile)
            place.below.push_back(std::move(below));
    }
    return place;
}

}  // namespace

bool StartTreeRuns(TreeRuns* trees, const std::vector<FolderTree>& plan)
{
    trees->folders.clear();
    trees->runs.clear();
    try {
        for (const FolderTree& tree : plan) {
            bool torn = false;
            int levels = TopLevels(tree.top, &torn);
            TreeRun run = {tree.top, levels, torn, {}, {}};
            run.folders.reserve(tree.folders.size());
            for (const std::string& folder : tree.folders)
                run.folders.push_back({folder, kNotLookedAt});
            trees->runs.push_back(std::move(run));
        }
        // The folders' strings stay where they are from here on.
        for (size_t i = 0; i < trees->runs.size(); ++i) {
            for (size_t j = 0; j < trees->runs[i].folders.size(); ++j)
                trees->folders.emplace(trees->runs[i].folders[j].folder, std::make_pair(i, j));
        }
    } catch (const std::bad_alloc&) {
        trees->folders.clear();
        trees->runs.clear();
        return false;
    }
    return true;
}

FolderInTrees FindFolderInTrees(TreeRuns* trees, const char* folder)
{
    FolderInTrees at;
    if (trees == nullptr)
        return at;
    auto found = trees->folders.find(folder);
    if (found != trees->folders.end()) {
        at.tree = &trees->runs[found->second.first];
        at.position = static_cast<long>(found->second.second);
        return at;
    }
    for (TreeRun& run : trees->runs) {
        if (run.top == folder) {
            at.tree = &run;
            at.position = -1;
            break;
        }
    }
    return at;
}

bool IsTreeTop(const FolderInTrees& at) { return at.tree != nullptr && at.position < 0; }

TreePlace FindTreePlace(const FolderInTrees& at, const char* folder)
{
    if (at.tree != nullptr)
        return PlaceInRun(at.tree, at.position);
    return PlaceFromEarlierIndex(folder);
}

void NoteFolderIndexed(const FolderInTrees& at, int pages)
{
    if (at.tree != nullptr && at.position >= 0)
        at.tree->folders[static_cast<size_t>(at.position)].pages = pages;
}

size_t NamedLengthIn(const FolderInTrees& at, const char* folder)
{
    return at.tree != nullptr ? at.tree->top.size() : strlen(folder);
}

void NoteFolderNotReached(TreeRuns* trees, const std::string& folder)
{
    TreeRunFunctions found;
    std::string path;  // from the list's top; empty for the top itself
    if (FindTreeRunFunctions(FindFolderInTrees(trees, folder.c_str()), &found) &&
        (folder == found.root || PathFrom(found.root, folder, &path)))
        found.functions->unfinished.emplace(path, std::vector<std::string>());
}

bool FindTreeRunFunctions(const FolderInTrees& at, TreeRunFunctions* found)
{
    if (at.tree == nullptr)
        return false;
    TreeRun& tree = *at.tree;
    found->functions = &tree.functions;
    found->top = at.position < 0;
    found->root = tree.top;
    found->topPath.clear();
    std::string root;
    if (tree.topLevels > 0 && FolderAbove(tree.top, tree.topLevels, &root) && PathFrom(root, tree.top, &found->topPath))
        found->root = root;
    return true;
}
