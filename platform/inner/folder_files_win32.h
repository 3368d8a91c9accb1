#ifndef PLATFORM_FOLDER_FILES_WIN32_H
#define PLATFORM_FOLDER_FILES_WIN32_H

// The files of an output folder as the Win32 side opens them: by their
// paths, each checked by its final path to be the folder's own entry before
// anything is written into it or removed through it; the output folder
// itself relative to the folder that holds it; the files of a source folder
// relative to its handle. Windows only: the output files, the held file and
// the sources share it.

#include "platform.h"

#include <windows.h>
#include <cstdio>

const size_t kSpeltSize = 3 * MAX_PATH;  // a name as the disk spells it, in UTF-8 at worst

// Ours (bit 29 marks an application's error): a file or folder turned out
// not to be where its path says, as when the folder was swapped for a link.
const DWORD kErrorElsewhere = 0x20000001;

// Opens or makes name in folder relative to the folder's handle
// (NtCreateFile with it as the root; disposition and options as it takes
// them, FILE_OPEN_REPARSE_POINT among them to open a link as itself, and
// synchronous use always), looked up without regard to letter case. Where
// the folder's path leads meanwhile does not matter, under Wine too; but
// Wine makes such calls of all threads one at a time, so files that writer
// threads make take OpenFileIn. INVALID_HANDLE_VALUE, with the system's
// error, when it fails.
HANDLE OpenInFolder(const PlatformFolder* folder, const char* name, ACCESS_MASK access, ULONG share, ULONG disposition,
                    ULONG options);

// Opens or makes name in folder by its path (CreateFileW's access, sharing,
// disposition and flags; FILE_FLAG_OPEN_REPARSE_POINT always): a link is
// never followed where the system shows it, and the caller checks where the
// handle is (IsEntryOf). INVALID_HANDLE_VALUE, with the system's error,
// when it fails.
HANDLE OpenFileIn(const PlatformFolder* folder, const char* name, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags, bool utf8Name = false);

// True when the final path of handle is the entry name of the folder whose
// final path is folderReal, letter case aside; the entry's name as the disk
// spells it into spelt, when asked for. With utf8Name the name is UTF-8,
// and so is what spelt gets. Under Wine a final path of 260 characters or
// more is not told: the entry's attributes must have spoken.
bool IsEntryOf(HANDLE handle, const char* folderReal, const char* name, char (*spelt)[kSpeltSize] = nullptr,
               bool utf8Name = false);

// The file open as file as a stream to read in binary, owning the handle;
// nullptr, with the handle closed, when it is no disk file or the runtime
// cannot take it.
FILE* ReadStreamOf(HANDLE file);

// Removes the file open as file (opened with DELETE access) when it is
// closed.
bool RemoveOpened(HANDLE file);

// Removes the file that this run just made as file (by the path of name in
// folder, with DELETE access), which turned out not to be the folder's own
// entry, and closes file: where the system says it is, or, when Wine has
// lost its name (a folder swapped back and forth as it was made), as its
// path finds it again, known by its file id, for a short, bounded time.
void RemoveMadeElsewhere(HANDLE file, const PlatformFolder* folder, const char* name, bool utf8Name = false);

#endif
