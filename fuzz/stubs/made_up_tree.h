#ifndef FUZZ_STUBS_MADE_UP_TREE_H
#define FUZZ_STUBS_MADE_UP_TREE_H

// A small folder tree of Windows names below C:\, for the command line's
// target: made_up_tree.cpp answers the platform seam's questions about
// paths (kinds, full paths, listings) from it. Its names ignore letter case,
// as on Windows; the folder C:\src\locked cannot be listed, and C:\src\loop
// is a link.

#include "platform.h"

#include <map>
#include <string>
#include <vector>

// text with ASCII letters in lower case: how the tree compares names.
std::string Folded(std::string text);

// The tree: every folder with its entries, keyed by the folded full path.
struct Tree {
    std::map<std::string, std::vector<FolderEntry>> folders;
    std::map<std::string, PathKind> kinds;
    std::map<std::string, std::string> spelled;  // folded path to its spelling

    void Add(const std::string& folder, const std::string& name, PathKind kind, bool isLink = false);
};

const Tree& TheTree();

#endif
