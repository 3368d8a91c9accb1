// Win32 side of a held file: a file opened for no one else, deleted when
// it is closed (and so when the process ends, however it ends).

#include "platform.h"

#include "system_path_win32.h"

#include <windows.h>

namespace {

const DWORD kHoldWaitMs = 10000;  // how long a file held by another run is waited for
const DWORD kHoldStepMs = 5;

}  // namespace

PlatformFile PlatformHoldFile(const char* path)
{
    wchar_t wide[kSystemPathSize];
    if (!MakeSystemPath(path, wide))
        return kNoPlatformFile;
    for (DWORD waited = 0;; waited += kHoldStepMs) {
        // Only a file of its own is held, and so deleted: what stands at the
        // name already (another run's, or anything else, a link among them)
        // is waited for and never opened.
        HANDLE file = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return reinterpret_cast<PlatformFile>(file);
        // Held by another run, or being deleted as that run lets it go.
        DWORD error = GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_SHARING_VIOLATION &&
             error != ERROR_ACCESS_DENIED) ||
            waited >= kHoldWaitMs)
            return kNoPlatformFile;
        Sleep(kHoldStepMs);
    }
}

void PlatformReleaseFile(PlatformFile held, const char*)
{
    CloseHandle(reinterpret_cast<HANDLE>(held));
}
