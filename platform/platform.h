#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

// The only operating-system calls the core makes. Paths are the core's own:
// 8-bit strings in the ANSI code page with backslashes as separators.

#include <cstdio>

// Creates one folder; false when it could not be created (including when it
// already exists). Callers that only need the folder to be there ignore it.
bool PlatformCreateFolder(const char* path);

// Opens a file as a binary stdio stream: "rb" to read, "wb" to create or
// truncate. Null when the file cannot be opened.
FILE* PlatformOpenFile(const char* path, const char* mode);

// Removes a file; false when it could not be removed.
bool PlatformRemoveFile(const char* path);

// True when two file names that differ only in letter case name one file.
bool PlatformFileNamesIgnoreCase();

#endif
