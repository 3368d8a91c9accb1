#ifndef PLATFORM_FOLDER_FILES_WIN32_H
#define PLATFORM_FOLDER_FILES_WIN32_H

// The files of an output folder as the Win32 side opens them: relative to
// the folder's handle, and each checked to be the folder's own entry before
// anything is removed through it. Windows only: the output files and the
// held file share it.

#include "platform.h"

#include <windows.h>

// Ours (bit 29 marks an application's error): a file or folder turned out
// not to be where its path says, as when the folder was swapped for a link.
const DWORD kErrorElsewhere = 0x20000001;

// Opens or makes name in folder (NtCreateFile with the folder's handle as
// the root; disposition and options as it takes them, FILE_OPEN_REPARSE_POINT
// and synchronous writes always), looked up without regard to letter case
// unless spelt. INVALID_HANDLE_VALUE, with the system's error, when it fails.
HANDLE OpenInFolder(const PlatformFolder* folder, const char* name, ACCESS_MASK access, ULONG share, ULONG disposition,
                    ULONG options, ULONG attributes = FILE_ATTRIBUTE_NORMAL, bool spelt = false);

// True when the final path of handle is the entry name of the folder whose
// final path is folderReal, letter case aside; the entry's name as the disk
// spells it into spelt, when asked for. Under Wine a final path of 260
// characters or more is not told: the entry's attributes must have spoken.
bool IsEntryOf(HANDLE handle, const char* folderReal, const char* name, char (*spelt)[MAX_PATH] = nullptr);

// Removes the file open as file (opened with DELETE access) when it is
// closed.
bool RemoveOpened(HANDLE file);

#endif
