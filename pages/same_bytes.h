#ifndef PAGES_SAME_BYTES_H
#define PAGES_SAME_BYTES_H

// Whether the file a run is about to write holds the bytes it composed
// already. The earlier file of that name is read as the new bytes come and
// compared with them, so that a file that holds them is left as it is, never
// opened for writing (its time stamps and its identity kept), and a page
// composed or handed over in parts is compared part by part. Asks for no
// memory: the writer threads call it.

#include "platform.h"

#include <cstddef>
#include <cstdint>

const size_t kCompareBlockSize = 16384;  // the earlier file is read in blocks of this, on the stack

// An earlier file, open while every byte composed so far matches it.
struct EarlierFile {
    PlatformFile file = kNoPlatformFile;
    uint64_t size = 0;     // when it was opened
    uint64_t matched = 0;  // the bytes composed so far, the same as its first ones
};

// Opens the file name of folder (UTF-8 when utf8Name) to compare with;
// false when no plain file stands there.
bool OpenEarlierFile(const PlatformFolder* folder, const char* name, EarlierFile* earlier, bool utf8Name = false);

// True when bytes are the earlier file's next ones, which then count as
// matched; false when they differ, or the file could not be read.
bool MatchEarlier(EarlierFile* earlier, const char* bytes, size_t size);

// True when the bytes composed were all of the earlier file's.
bool MatchedWhole(const EarlierFile& earlier);

// Writes the bytes matched so far, the earlier file's first ones, to file:
// what a new file that differs from the earlier one further on starts with.
// False when they could not all be read or written.
bool CopyMatchedBytes(const EarlierFile& earlier, PlatformFile file);

void CloseEarlierFile(EarlierFile* earlier);

#endif
