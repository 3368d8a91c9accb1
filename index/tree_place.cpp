// The trees of a command line's runs, and the place of a folder in one.

#include "tree_place.h"

#include "file_names.h"
#include "paths.h"
#include "platform.h"
#include "run_state.h"

#include <new>
#include <string_view>
#include <unordered_map>

namespace {

const int kNotLookedAt = -2;  // a page count not yet known

struct TreeFolder {
    std::string folder;
    int pages;  // of its index: kNotLookedAt, kNoIndex or a count
};

struct TreeRun {
    std::string top;
    int topLevels;  // where the top stands in a tree it already belonged to; -1: no start page can be
    bool topTorn;   // its earlier index was cut short: the top's run tells
    std::vector<TreeFolder> folders;  // below the top, in walk order
    TreeFunctions functions;          // the pages its runs wrote, for the top's run to list
};

std::vector<TreeRun> g_treeRuns;  // the trees of the runs under way
// Each folder of those trees: its tree, and its place in the tree's folders.
// Folders are spelt as listed, and two that differ only in letter case (a
// case-sensitive folder holds them) are two.
std::unordered_map<std::string_view, std::pair<size_t, size_t>> g_treeFolders;

// The page count of a folder's index, looked at on the disk the first time
// it is asked for.
int PagesOf(TreeFolder* folder)
{
    if (folder->pages == kNotLookedAt)
        folder->pages = ReadIndexPageCount(IndexPathOf(folder->folder).c_str());
    return folder->pages;
}

// Where the top of a tree stands: below the top of a tree it belongs to,
// as its earlier index says, while that start page is there; a top of its
// own else. -1 when its output folder is blocked by a file, so that no
// start page can be written. *torn when that index was cut short.
int TopLevels(const std::string& top, bool* torn)
{
    PathKind kind = PlatformPathKind(OutputFolderOf(top).c_str());
    if (kind == kPathFile || kind == kPathOther)
        return -1;
    EarlierTree earlier;
    std::string above;
    bool read = ReadEarlierTree(IndexPathOf(top).c_str(), true, &earlier);
    *torn = read && earlier.torn;
    if (!read || earlier.levels <= 0 ||
        !FolderAbove(top, earlier.levels, &above) || PlatformPathKind(IndexPathOf(above).c_str()) != kPathFile)
        return 0;
    return earlier.levels;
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
// disk: the start page it links up to must be there, and so must the index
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
    std::string above;
    if (earlier.levels > 0 && FolderAbove(folder, earlier.levels, &above) &&
        PlatformPathKind(IndexPathOf(above).c_str()) == kPathFile)
        place.levels = earlier.levels;
    for (FolderBelow& below : earlier.below) {
        if (PlatformPathKind(IndexPathOf(folder, below.path).c_str()) == kPathFile)
            place.below.push_back(std::move(below));
    }
    return place;
}

// The run and position of folder among the trees' folders; false when it is
// in none. Position -1 is the top.
bool FindInRuns(std::string_view folder, size_t* run, long* position)
{
    auto found = g_treeFolders.find(folder);
    if (found != g_treeFolders.end()) {
        *run = found->second.first;
        *position = static_cast<long>(found->second.second);
        return true;
    }
    for (size_t i = 0; i < g_treeRuns.size(); ++i) {
        if (g_treeRuns[i].top == folder) {
            *run = i;
            *position = -1;
            return true;
        }
    }
    return false;
}

}  // namespace

bool StartTreeRuns(const std::vector<FolderTree>& trees)
{
    EndTreeRuns();
    try {
        for (const FolderTree& tree : trees) {
            bool torn = false;
            int levels = TopLevels(tree.top, &torn);
            TreeRun run = {tree.top, levels, torn, {}, {}};
            run.folders.reserve(tree.folders.size());
            for (const std::string& folder : tree.folders)
                run.folders.push_back({folder, kNotLookedAt});
            g_treeRuns.push_back(std::move(run));
        }
        // The folders' strings stay where they are from here on.
        for (size_t i = 0; i < g_treeRuns.size(); ++i) {
            for (size_t j = 0; j < g_treeRuns[i].folders.size(); ++j)
                g_treeFolders.emplace(g_treeRuns[i].folders[j].folder, std::make_pair(i, j));
        }
    } catch (const std::bad_alloc&) {
        EndTreeRuns();
        return false;
    }
    return true;
}

void EndTreeRuns()
{
    g_treeFolders.clear();
    g_treeRuns.clear();
}

bool IsTreeTop(const char* folder)
{
    size_t run = 0;
    long position = 0;
    return FindInRuns(folder, &run, &position) && position < 0;
}

TreePlace FindTreePlace(const char* folder)
{
    size_t run = 0;
    long position = 0;
    if (FindInRuns(folder, &run, &position))
        return PlaceInRun(&g_treeRuns[run], position);
    return PlaceFromEarlierIndex(folder);
}

void NoteFolderIndexed(const char* folder, int pages)
{
    size_t run = 0;
    long position = 0;
    if (FindInRuns(folder, &run, &position) && position >= 0)
        g_treeRuns[run].folders[static_cast<size_t>(position)].pages = pages;
}

bool FindTreeRunFunctions(const char* folder, TreeRunFunctions* found)
{
    size_t run = 0;
    long position = 0;
    if (!FindInRuns(folder, &run, &position))
        return false;
    TreeRun& tree = g_treeRuns[run];
    found->functions = &tree.functions;
    found->top = position < 0;
    found->root = tree.top;
    found->topPath.clear();
    std::string root;
    if (tree.topLevels > 0 && FolderAbove(tree.top, tree.topLevels, &root) && PathFrom(root, tree.top, &found->topPath))
        found->root = root;
    return true;
}
