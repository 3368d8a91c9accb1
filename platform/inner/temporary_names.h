#ifndef PLATFORM_TEMPORARY_NAMES_H
#define PLATFORM_TEMPORARY_NAMES_H

// The names of the temporaries the seam makes in output folders, on either
// side: "~brindlewright-", the id of the process that made it, when that
// process started (as the system counts time, in hex), a number, ".tmp".
// Never a page's or an index's end, and enough for a later run to tell
// whether the process that made a temporary is gone, even once its id is
// another's.

#include "platform.h"

inline constexpr char kTemporaryStart[] = "~brindlewright-";
inline constexpr char kTemporaryEnd[] = ".tmp";
const int kTemporaryTries = 100;  // names taken by leftovers of an earlier process of the same id

// The name of this process's next temporary, process and start telling
// which process it is. Any thread may ask.
void NextTemporaryName(char (&name)[kTemporaryNameSize], unsigned long process, unsigned long long start);

// The process id and start in a temporary's name; false when the name is
// none of ours. Where the file system ignores letter case (ignoreCase), a
// name of ours may come back in another.
bool ReadTemporaryName(const char* name, bool ignoreCase, unsigned long* process, unsigned long long* start);

#endif
