#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

// The only operating-system calls the core makes. Paths are the core's own:
// 8-bit strings in the ANSI code page with backslashes as separators.

#include <cstdio>
#include <string>
#include <vector>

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

enum PathKind {
    kPathMissing,  // nothing there, or it cannot be looked at
    kPathFile,     // a file that can hold text
    kPathFolder,
    kPathOther,    // a device, a pipe or the like: never read
};

// What path names, without opening it.
PathKind PlatformPathKind(const char* path);

// The absolute form of path, taken from the current folder, with the
// platform's separators; false when there is none.
bool PlatformFullPath(const char* path, std::string* full);

struct FolderEntry {
    std::string name;  // as the file system spells it
    bool isFolder;
    bool isLink;       // a link or junction to elsewhere, which a walk of folders skips
    bool isSpecial;    // a device, a pipe or the like: never a source
};

// The entries of folder, without "." and "..", in no particular order;
// false when the folder cannot be listed.
bool PlatformListFolder(const char* folder, std::vector<FolderEntry>* entries);

#endif
