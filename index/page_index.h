#ifndef INDEX_PAGE_INDEX_H
#define INDEX_PAGE_INDEX_H

// A folder's index page, written from the run's record of its pages
// (pages/page_record.h) when the run ends: for each source file the pages it
// gave, under which file name, and whether they reached the disk; then the
// chosen files that could not be read (from the run's ledger), the pages in
// the folder that earlier runs left, and the indexes of the folders below
// it. The index lets the user into a folder of pages.

#include "run_state.h"
#include "tree_place.h"

// Starts the run's record afresh, and learns whether the output folder will
// have to be listed for the index; the first step of a run.
void StartPageIndex();

struct FunctionListOutcome;  // function_list.h

enum IndexOutcome {
    kIndexWritten,
    kIndexNotNeeded,   // the run wrote no page: an earlier index stays as it was
    kIndexNotWritten,  // it should have been written, and was not
};

// When the run wrote at least one page, or folder is the top of a tree
// with indexed folders below, writes the index into the output folder,
// with folder's place in its tree (tree_place.h): named by its path in the
// tree, linked up to the start page, and down to the folders below. In a
// tree, gives the tree's list of functions the run's pages first
// (function_list.h); *list gets what became of the list. Then releases the
// record.
// An index not written leaves an earlier one as it was; *problem tells why
// when more is known.
// at tells where folder stands among the trees of the runs that its run is
// one of (tree_place.h); a run of none is in none.
IndexOutcome FinishPageIndex(const char* folder, const FolderInTrees& at, NotWrittenReason* problem,
                             FunctionListOutcome* list = nullptr);

#endif
