#ifndef INDEX_INDEX_FILE_H
#define INDEX_INDEX_FILE_H

// The file of an index, a start page or a list of functions, written whole
// or not at all, as a page that replaces one is.

#include "platform.h"
#include "run_state.h"

#include <string>

// Writes text to path in the output folder that *folder holds open (or
// opens): a temporary put in place, so that two runs at once each leave it
// whole, unless the file holds it already. False, with *problem, when the
// whole text did not take the place of the earlier file, which then stays
// as it was. Leftovers of runs that were killed go with a run that writes
// into the folder: a run that leaves every file as it was touches none.
bool WriteIndexFile(const char* path, const std::string& text, PlatformFolder* folder, NotWrittenReason* problem);

#endif
