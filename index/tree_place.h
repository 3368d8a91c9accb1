#ifndef PAGES_TREE_PLACE_H
#define PAGES_TREE_PLACE_H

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

#include "function_list.h"
#include "tree_index.h"

#include <string>
#include <vector>

// A folder taken with the folders below it: the top of a tree.
struct FolderTree {
    std::string top;                   // full path, as the run's folders spell it
    std::vector<std::string> folders;  // those below it that hold sources or an output folder, in walk order
};

// The trees of the runs from now until EndTreeRuns. False when memory ran
// out: the runs then belong to no tree of theirs.
bool StartTreeRuns(const std::vector<FolderTree>& trees);
void EndTreeRuns();

// True when folder is the top of a tree of the runs: its index is a start
// page, written even when the folder has no page of its own.
bool IsTreeTop(const char* folder);

// Where folder stands: in a tree of the runs, or as its earlier index says.
TreePlace FindTreePlace(const char* folder);

// The index of folder has just been written and links pages.
void NoteFolderIndexed(const char* folder, int pages);

// Where a folder of a tree of the runs sends its pages for the tree's list
// of functions, which the top's run writes.
struct TreeRunFunctions {
    TreeFunctions* functions = nullptr;  // collected so far by the tree's runs
    std::string root;     // the top the list belongs to: the tree's top, or the top of the tree it is in
    std::string topPath;  // the tree's top from root; empty when it is root
    bool top = false;     // folder is the tree's top: its run writes the list
};

// False when folder is in no tree of the runs.
bool FindTreeRunFunctions(const char* folder, TreeRunFunctions* found);

#endif
