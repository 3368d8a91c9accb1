#ifndef INDEX_TREE_INDEX_H
#define INDEX_TREE_INDEX_H

// What an index says of the tree of folders it belongs to. The top of a
// tree is a folder that a run took with the folders below it (/s); its index
// is the tree's start page. Every index below the top links up to it, and
// every index with indexed folders below it lists them all, at any depth,
// in the section "Folders below": from the start page every page is at most
// two links away. An index also tells in its head how many pages it links,
// for the indexes above it to show.
//
// This module reads those lines back from an earlier index, so that a later
// run over one folder keeps them; the layout (index_layout.h) spells them
// and reads each line. Paths here are the core's own: parts split by
// backslashes (or slashes, as native full paths have them).

#include "index_layout.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

const int kNoIndex = -1;  // the page count of a folder without an index of ours

// Where a folder stands in its tree.
struct TreePlace {
    int levels = 0;  // folders from the top of its tree down to it: 0 for a top, and for no tree
    std::vector<FolderBelow> below;  // the indexed folders below it, in the order they are listed
};

// The pages that the index at path says it links; kNoIndex when no index of
// ours can be read there.
int ReadIndexPageCount(const char* path);

// What an earlier index of a folder said of its tree.
struct EarlierTree {
    int levels = 0;
    std::vector<FolderBelow> below;  // with the page counts it showed, each path once
    bool torn = false;               // it does not end as the program ends its indexes: cut short
    bool startPage = false;          // it ends as the program ends a start page
};

// Reads the tree lines of the index at path; with upOnly, only as far as
// the link up. Lines that are not the program's own are passed over, and a
// folder path that would not stay below the folder is left out. False when
// there is no index to read: nothing, or no plain file, or one through a
// link. Of an index cut short, what it still holds whole is read.
bool ReadEarlierTree(const char* path, bool upOnly, EarlierTree* tree);

// True when the start page that an earlier index of folder leads levels
// folders up to vouches for it: a whole start page of ours, read as a plain
// file in a real output folder (ReadEarlierTree), whose "Folders below"
// lists the way back down to folder. An index shipped in a tree that
// climbs out of it finds no such start page above, and leads nowhere.
bool VouchesFor(std::string_view folder, int levels);

#endif
