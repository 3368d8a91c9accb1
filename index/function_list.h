#ifndef INDEX_FUNCTION_LIST_H
#define INDEX_FUNCTION_LIST_H

// The tree's list of functions: every page of a tree in one list, in name
// order, kept in functions.htm in the output folder of the tree's top.
//
// /s writes it at the end of the tree's runs, from the pages they wrote.
// Any other run over a folder of a tree rewrites it at once: the entries of
// the source files it read give way to the pages it wrote from them, the
// entries of the folder's other files stay, and so do the other folders'
// while their index is there. It reads the one earlier list and walks no
// folders. The list is held while it is rewritten, so that two runs over
// two folders of one tree at once each keep the other's entries.

#include "list_layout.h"
#include "run_state.h"
#include "tree_index.h"

#include <string>
#include <vector>

struct FolderInTrees;  // tree_place.h

// A page the run wrote, where it comes from now.
struct WrittenPage {
    std::string name;
    std::string fileName;   // as the disk spells it
    std::string source;     // the source file, as the run's list names it
    bool utf8 = false;      // the name is a UTF-8 page's
    bool fileUtf8 = false;  // the file name is UTF-8
};

// What became of the list for one run.
struct FunctionListOutcome {
    bool inTree = false;       // the folder belongs to a tree: its index links the list
    bool startPage = false;    // the folder is the top the list belongs to
    long count = -1;           // entries the list holds now; -1 when not known
    std::string names;         // for the start page's box: its names, AppendStartPageName's; empty when not known
    bool notWritten = false;   // it should have been written, and was not
    NotWrittenReason problem = kNoReason;  // why, when not written
    std::string path;          // of the list
};

// What a run over a folder gives the tree's list: the source files it
// read, the pages its index links, and whether memory ran out and the
// run's record misses some.
struct ListShare {
    const std::vector<std::string>& sources;
    const std::vector<WrittenPage>& pages;
    bool incomplete;
};

// Gives the tree's list its share of the run over folder, which stands at
// place in its tree, and at at among the trees of the runs (a top of those
// is the top of its list).
FunctionListOutcome KeepFunctionList(const FolderInTrees& at, const char* folder, const TreePlace& place,
                                     const ListShare& share);

// Reads the entries of the list at path that the program can trust; false
// when there is no list to read. *torn when the list does not end as the
// program ends its lists: it was cut short, and some entries are gone.
bool ReadFunctionList(const char* path, std::vector<FunctionEntry>* entries, bool* torn);

#endif
