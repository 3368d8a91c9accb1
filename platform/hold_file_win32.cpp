// Win32 side of a held file: a file of the output folder opened for no one
// else, deleted when it is closed (and so when the process ends, however it
// ends). A live run's hold is known by its sharing: one that opens is no
// live run's, and is taken over.

#include "platform.h"

#include "folder_files_win32.h"

#include <windows.h>

namespace {

const DWORD kHoldWaitMs = 10000;  // how long a file held by another run is waited for
const DWORD kHoldStepMs = 5;
const DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

// What stands at name, when it is no plain file of the folder (Wine shows a
// Unix link as a plain file, found elsewhere by its final path).
HoldOutcome WhatIsHeld(HANDLE file, const PlatformFolder* folder, const char* name)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return kHoldFailed;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return kHoldNameIsLink;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return kHoldNameIsFolder;
    if ((info.dwFileAttributes & kNotPlain) || GetFileType(file) != FILE_TYPE_DISK)
        return kHoldNameIsSpecial;
    return IsEntryOf(file, folder->real, name) ? kHoldTaken : kHoldNameIsLink;
}

}  // namespace

PlatformFile PlatformHoldFile(const PlatformFolder* folder, const char* name, HoldOutcome* outcome)
{
    const ACCESS_MASK access = GENERIC_READ | GENERIC_WRITE | DELETE;
    for (DWORD waited = 0;; waited += kHoldStepMs) {
        // A file of its own, deleted on close: one made elsewhere (the
        // folder swapped for a link) is removed again.
        HANDLE file = OpenFileIn(folder, name, access, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE);
        if (file != INVALID_HANDLE_VALUE) {
            if (IsEntryOf(file, folder->real, name)) {
                *outcome = kHoldTaken;
                return reinterpret_cast<PlatformFile>(file);
            }
            RemoveMadeElsewhere(file, folder, name);
            SetLastError(kErrorElsewhere);
            *outcome = kHoldFailed;
            return kNoPlatformFile;
        }
        DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            // One there already: a live run's when it cannot be opened for
            // no one else. Opened, it is looked at before it is marked for
            // deletion: a link's handle under Wine is what the link leads to.
            file = OpenFileIn(folder, name, access, 0, OPEN_EXISTING, 0);
            error = GetLastError();
            if (file != INVALID_HANDLE_VALUE) {
                *outcome = WhatIsHeld(file, folder, name);
                if (*outcome == kHoldTaken && RemoveOpened(file))
                    return reinterpret_cast<PlatformFile>(file);
                CloseHandle(file);
                if (*outcome == kHoldTaken)
                    *outcome = kHoldFailed;
                return kNoPlatformFile;
            }
            if (error == ERROR_FILE_NOT_FOUND)
                error = ERROR_DELETE_PENDING;  // let go between the two opens: tried again
        }
        if (error == ERROR_ACCESS_DENIED) {
            // A folder of that name, or a file being deleted as the run that
            // held it lets it go.
            file = OpenFileIn(folder, name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
            if (file != INVALID_HANDLE_VALUE) {
                HoldOutcome what = WhatIsHeld(file, folder, name);
                CloseHandle(file);
                if (what != kHoldTaken) {
                    *outcome = what;
                    return kNoPlatformFile;
                }
            }
        } else if (error != ERROR_SHARING_VIOLATION && error != ERROR_DELETE_PENDING) {
            SetLastError(error);
            *outcome = kHoldFailed;
            return kNoPlatformFile;
        }
        if (waited >= kHoldWaitMs) {
            *outcome = kHoldByAnother;
            return kNoPlatformFile;
        }
        Sleep(kHoldStepMs);
    }
}

void PlatformReleaseFile(PlatformFile held, const PlatformFolder*, const char*)
{
    CloseHandle(reinterpret_cast<HANDLE>(held));  // marked for deletion when it was taken
}
