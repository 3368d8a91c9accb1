#ifndef SELECTION_FOLDER_RUNS_H
#define SELECTION_FOLDER_RUNS_H

// Folders of chosen files, each run as one folder's run (RunFolder), in the
// trees they belong to: what a command line plans, run below it.

#include "run_state.h"
#include "tree_place.h"

#include <string>
#include <vector>

// The chosen files of one folder, in the order they were first named.
struct FolderGroup {
    std::string folder;              // full path, no trailing separator
    std::vector<std::string> names;  // file names alone
    std::vector<FileNotRead> gone;   // files named in the folder that are not there, as given
    uint64_t identity = 0;           // Windows: its file id, as the walk of its tree listed it; 0 when none
};

// Runs every group, one run per folder with one index, its names in lists
// of the open dialog's form: the deepest folders first, so that every index
// is made once the folders below it have theirs, each run knowing where its
// folder stands in trees. The top of each tree gets its start page, even
// when it holds no source. After a stop no folder begins. Gives totals with
// what the runs did added, in the groups' order, and stopped set.
RunTotals RunFolderGroups(const std::vector<FolderGroup>& groups, const std::vector<FolderTree>& trees,
                          RunTotals totals = RunTotals());

#endif
