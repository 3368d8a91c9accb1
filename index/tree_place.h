#ifndef INDEX_TREE_PLACE_H
#define INDEX_TREE_PLACE_H

// Where the folder of the run under way stands in its tree, for its index.
//
// A command line with /s runs its trees knowing their walks: which folders
// below each top may hold an index, and, for each folder that has run, how
// many pages its new index links. The folders run deepest first, so a
// folder's index is made once every folder below it has run; a folder that
// did not write its index now is looked at on the disk (its index tells its
// page count in its head). Every other run takes the place from the
// folder's earlier index, checked against the disk: its link up while the
// start page is there, and the folders it listed that still have an index,
// with the page counts it listed. No run looks at more than the folders
// that have an index, and the walk that /s makes anyway.

#include "list_layout.h"
#include "tree_index.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A folder taken with the folders below it: the top of a tree.
struct FolderTree {
    std::string top;                   // full path, as the run's folders spell it
    std::vector<std::string> folders;  // those below it that hold sources or an output folder, in walk order
};

// A folder of a tree, below its top, and the pages its index links.
struct TreeFolder {
    std::string folder;
    int pages;  // of its index: not looked at yet, kNoIndex or a count
};

// The pages the runs of one /s collect for its top's run to list.
struct TreeFunctions {
    std::vector<FunctionEntry> entries;
    bool incomplete = false;  // memory ran out: a list made from them would miss pages
    // The folders (from the list's top) that a stop (Ctrl+C) kept from
    // running to their end, and the keys (PlatformFileNameKey) of the page
    // files each wrote: their other entries of the earlier list stay.
    std::unordered_map<std::string, std::vector<std::string>> unfinished;
};

struct TreeRun {
    std::string top;
    int topLevels;  // where the top stands in a tree it already belonged to; -1: no start page can be
    bool topTorn;   // its earlier index was cut short: the top's run tells
    std::vector<TreeFolder> folders;  // below the top, in walk order
    TreeFunctions functions;          // the pages its runs wrote, for the top's run to list
};

// The trees of a command line's runs: the context of every folder's run
// among them. RunFolderGroups owns it for as long as its runs go on and hands
// it to each folder's run; a run handed none (the dialog's, a drop's of
// files) belongs to no tree of the runs. Not to be copied: folders holds
// views into runs.
struct TreeRuns {
    std::vector<TreeRun> runs;
    std::unordered_map<std::string_view, std::pair<size_t, size_t>> folders;  // run and position of each folder
    TreeRuns() = default;
    TreeRuns(const TreeRuns&) = delete;
    TreeRuns& operator=(const TreeRuns&) = delete;
};

// Makes *trees the trees of the runs to come. False when memory ran out:
// *trees is then empty, and the runs belong to no tree of theirs.
bool StartTreeRuns(TreeRuns* trees, const std::vector<FolderTree>& plan);

// Where one folder's run stands among the trees of the runs: looked up once
// as the run starts, and handed to each of its steps. Asks for no memory.
struct FolderInTrees {
    TreeRun* tree = nullptr;  // the tree of the runs the folder is in; null when in none
    long position = 0;        // among the tree's folders; -1 for its top
};

// Where folder is among trees (null: a run of no tree of the runs).
FolderInTrees FindFolderInTrees(TreeRuns* trees, const char* folder);

// True when the folder is the top of a tree of the runs: its index is a
// start page, written even when the folder has no page of its own.
bool IsTreeTop(const FolderInTrees& at);

// Where folder stands: in a tree of the runs, or as its earlier index says.
TreePlace FindTreePlace(const FolderInTrees& at, const char* folder);

// The index of the folder has just been written and links pages.
void NoteFolderIndexed(const FolderInTrees& at, int pages);

// Where a folder of a tree of the runs sends its pages for the tree's list
// of functions, which the top's run writes.
struct TreeRunFunctions {
    TreeFunctions* functions = nullptr;  // collected so far by the tree's runs
    std::string root;     // the top the list belongs to: the tree's top, or the top of the tree it is in
    std::string topPath;  // the tree's top from root; empty when it is root
    bool top = false;     // folder is the tree's top: its run writes the list
};

// False when the folder is in no tree of the runs.
bool FindTreeRunFunctions(const FolderInTrees& at, TreeRunFunctions* found);

// How much of folder's path is the folder the user named: the top of its
// tree among the runs, or the folder itself. Below it, output folders are
// opened through real folders only.
size_t NamedLengthIn(const FolderInTrees& at, const char* folder);

// A stop kept folder, one of a tree of the runs, from running: the tree's
// list keeps its entries.
void NoteFolderNotReached(TreeRuns* trees, const std::string& folder);

#endif
