#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

// The only operating-system calls the core makes. Paths are the core's own:
// 8-bit strings in the ANSI code page with backslashes as separators.

#include <cstdint>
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

// How the file system compares names, byte by byte: for each byte the one
// it stands for when names are compared (a letter's lower-case form where
// letter case is ignored, any other byte itself), and which bytes begin a
// two-byte character of the code page, whose bytes are compared as they are.
struct FileNameRules {
    bool ignoreCase;  // names that differ only in letter case name one file
    unsigned char fold[256];
    bool leadByte[256];
};
void PlatformGetFileNameRules(FileNameRules* rules);

// The bytes that a file URL must spell for a file name, so that a browser
// finds the file: UTF-8 where the file system holds names as characters, the
// name's own bytes where it holds them as bytes. False when the name has no
// such form.
bool PlatformLinkBytes(const std::string& name, std::string* bytes);

// The code page of names and texts as HTML names it ("windows-1252"), or
// null when HTML has no name for it.
const char* PlatformCodePageName();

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
    bool misspelt = false;  // the code page cannot spell the name: '?' stands for what it lacks
};

// The entries of folder, without "." and "..", in no particular order;
// false when the folder cannot be listed.
bool PlatformListFolder(const char* folder, std::vector<FolderEntry>* entries);

// Page files are made with the system's own calls rather than the runtime's
// streams, whose open takes one lock for the whole process on Windows, so
// that threads writing pages would only take turns. The calls live in
// files of their own (platform/page_file_*.cpp), so that a test's own seam
// need not bring them.
typedef intptr_t PlatformFile;       // a file open for writing
const PlatformFile kNoPlatformFile = -1;

// Creates path, or empties it when it is there, for writing, with no one
// else writing it until it is closed; kNoPlatformFile when it cannot be
// opened. A file that another program is writing is waited for a short,
// bounded time.
PlatformFile PlatformCreateFile(const char* path);

// Writes all of bytes; false when they did not all reach the file.
bool PlatformWriteFile(PlatformFile file, const char* bytes, size_t size);

// Closes the file; false when the system reports that writing it failed.
bool PlatformCloseFile(PlatformFile file);

// Holds the file at path, made when it is missing, until PlatformReleaseFile:
// a mark that this run alone may rewrite what the file stands for. One that
// another run holds is waited for, ten seconds at most; kNoPlatformFile
// when it cannot be held. The calls live in platform/hold_file_*.cpp.
PlatformFile PlatformHoldFile(const char* path);

// Lets the file go, and removes it: it was only ever the mark.
void PlatformReleaseFile(PlatformFile held, const char* path);

#endif
