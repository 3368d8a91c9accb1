#ifndef SELECTION_SELECTION_H
#define SELECTION_SELECTION_H

// The selection list and the run over it.
//
// A selection list lives in a selection buffer of kSelectionSize bytes: NUL-
// terminated strings, the folder first and then the chosen file names, ended
// by an empty string. Every operation here reads at most kSelectionSize bytes
// of the list it is given; a string that runs into the end of the buffer
// without its NUL ends the list.

#include "run_state.h"

#include <functional>
#include <vector>

struct TreeRuns;  // tree_place.h

const int kSelectionSize = 32768;     // the open dialog's whole result buffer
const int kSourcePathSize = kMaxSourcePathLength + kMaxPathPrefixLength + 1;  // and a NUL
const int kMaxListPosition = 2048;    // names at positions 0 to 2,048 are run

extern char g_selection[kSelectionSize];  // chooser result, then the list

// -1 for an empty list; otherwise the number of names behind the folder,
// counting no further once it passes 2,048.
int CountSelectedNames(const char* list);

// Turns a one-file result (a full path and the empty string) into a list of
// its folder and file name by ending the folder at the last backslash.
void NormalizeSelection(char* list);

// Fills prefix, a block of kFolderPrefixSize bytes, with the list's folder
// and one backslash, and zeros behind them. A folder too long for the block
// leaves it empty; the run then scans nothing. RunFolder fills the run's
// g_folderPrefix so from its folder.
void MakeFolderPrefix(const char* list, char* prefix);

// Clears the run's flag and counts, then scans every listed file in order,
// writes the index of the run's pages, and gives what the run did.
RunTotals ProcessSelection(const char* list);

// One folder's run from start to index, whichever way its files were chosen:
// clears the run's state, notes the gone files (named by the user but not
// there) as not read, scans each selection list that nextList gives until
// it gives null, writes one index of all pages, and gives what happened.
// The run's folder prefix is made from folder; the lists must all name that
// folder.
// trees: the trees of the runs this run is one of, which a command line's
// run owns; none for the dialog's. identity: the folder's file id as the
// walk of its tree listed it (PlatformOpenSourceFolder), 0 when none.
RunTotals RunFolder(const char* folder, const std::vector<FileNotRead>& gone,
                    const std::function<const char*()>& nextList, TreeRuns* trees = nullptr, uint64_t identity = 0);

// RunFolder's steps: start the run, scan each list in turn, then finish it
// with one index of all pages and give what happened.
// ScanSelection opens the list's folder once, from the folder the user
// named (g_namedPrefixLength of it) through real folders only, known by
// identity where it is not 0, and reads each file through what it opened.
void StartRun();
void ScanSelection(const char* list, uint64_t identity = 0);
RunTotals FinishRun(const char* folder, TreeRuns* trees = nullptr);

#endif
