// Win32 side of the output files. A link or junction shows in a file's
// attributes as a reparse point, and is opened as itself
// (FILE_FLAG_OPEN_REPARSE_POINT), never followed. Wine shows a Unix symbolic
// link to a file with the attributes of a plain file, but the final path of
// the opened handle tells where it leads: every file this side opens must be
// where its name says, in the output folder.
//
// The output folder is made and opened relative to the folder that holds
// it, that one checked to be where its path says below the folder the user
// named, and held open without sharing its deletion for as long as files are
// written into it: on Windows it cannot be renamed or swapped meanwhile.
// Each file of it is made or opened by its path and then checked, by its
// final path, to be the folder's own entry: one that turned out to be
// elsewhere (a Unix process under Wine swapped the folder for a link) is
// removed again when this run made it, and left alone else. A file is
// removed only through such a checked handle, and renamed through it
// relative to the held folder (NtSetInformationFile). Wine 8 renames and
// removes by the path it noted when a handle was opened: see
// PlatformPutInPlace for what that leaves open. (Files are not made
// relative to the held folder's handle: Wine makes such calls of all
// threads one at a time, which costs the writer threads their speed.)

// Each system call on a path is made in one function below (OpenPath,
// RenameByPath, AttributesOf; the listing of leftovers), so that what paths
// need before the system takes them is done in one place.

#include "platform.h"

#include "entry_check_win32.h"
#include "folder_files_win32.h"
#include "system_path_win32.h"
#include "temporary_names.h"

#include <windows.h>
#include <winternl.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const DWORD kShareWaitMs = 2000;  // how long a file held by another program is waited for
const DWORD kShareStepMs = 5;
const size_t kFilePathSize = kPlatformFolderPathSize + MAX_PATH;  // a folder and a name in it
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
const DWORD kShareNoDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;  // a folder held so cannot be renamed
const ULONG kRenameInformation = 10;  // FileRenameInformation
const ULONG kInternalInformation = 6;  // FileInternalInformation
const DWORD kErrorDiskQuota = 1295;   // ERROR_DISK_QUOTA_EXCEEDED, which the headers lack

// path as the system's wide functions take it (system_path_win32.h), its
// last name in UTF-8 when utf8Name; false, with the system's error for a
// name too long, when it cannot be made.
bool SystemPath(const char* path, wchar_t (&wide)[kSystemPathSize], size_t limit = kPlainPathLimit,
                bool utf8Name = false)
{
    if (MakeSystemPath(path, wide, limit, utf8Name))
        return true;
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
}

HANDLE OpenPath(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags, bool utf8Name = false)
{
    wchar_t wide[kSystemPathSize];
    if (!SystemPath(path, wide, kPlainPathLimit, utf8Name))
        return INVALID_HANDLE_VALUE;
    return CreateFileW(wide, access, share, nullptr, disposition, flags, nullptr);
}

// Renames from to to, which nothing may hold yet.
bool RenameByPath(const char* from, const char* to, bool utf8Name)
{
    wchar_t wideFrom[kSystemPathSize];
    wchar_t wideTo[kSystemPathSize];
    return SystemPath(from, wideFrom) && SystemPath(to, wideTo, kPlainPathLimit, utf8Name) &&
           MoveFileExW(wideFrom, wideTo, 0) != FALSE;
}

DWORD AttributesOf(const char* path, bool utf8Name = false)
{
    wchar_t wide[kSystemPathSize];
    return SystemPath(path, wide, kPlainPathLimit, utf8Name) ? GetFileAttributesW(wide) : INVALID_FILE_ATTRIBUTES;
}

// The last name of a wide path.
const wchar_t* LastNameOf(const wchar_t* wide, size_t length)
{
    const wchar_t* last = wide + length;
    while (last > wide && last[-1] != L'\\' && last[-1] != L'/')
        --last;
    return last;
}

// True when the file open at handle is kept under the last name of path,
// letter case aside; also when the system cannot say. Only a name whose
// UTF-8 is longer than a Unix name may be (255 bytes) is looked at: Wine
// keeps such a file under the part of the name that fits.
bool KeptUnderItsName(HANDLE handle, const char* path, bool utf8Name)
{
    wchar_t wide[kSystemPathSize];
    if (!SystemPath(path, wide, kPlainPathLimit, utf8Name))
        return true;
    const wchar_t* asked = LastNameOf(wide, wcslen(wide));
    const int kUnixNameBytes = 255;
    if (WideCharToMultiByte(CP_UTF8, 0, asked, -1, nullptr, 0, nullptr, nullptr) - 1 <= kUnixNameBytes)
        return true;
    union {
        FILE_NAME_INFO info;
        char bytes[sizeof(FILE_NAME_INFO) + kSystemPathSize * sizeof(wchar_t)];
    } named;
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, &named.info, sizeof named))
        return true;
    size_t length = named.info.FileNameLength / sizeof(wchar_t);
    const wchar_t* kept = LastNameOf(named.info.FileName, length);
    int keptLength = static_cast<int>(named.info.FileName + length - kept);
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, asked, -1, kept, keptLength) == CSTR_EQUAL;
}

// folder's path, a backslash and name, into path; false when it does not fit.
bool JoinPath(const char* folder, const char* name, char (&path)[kFilePathSize])
{
    int length = snprintf(path, sizeof path, "%s\\%s", folder, name);
    return length > 0 && static_cast<size_t>(length) < sizeof path;
}

// Where the system says the opened handle is, into real; false when it
// cannot say, or the code page cannot spell it. The wide function: the ANSI
// one stops at MAX_PATH under Wine. Wine's wide one stops there too: for a
// longer path real is left empty, and the handle is known by its attributes
// alone (a link or junction of Windows is a reparse point; a Unix symbolic
// link that Wine shows as a plain folder or file is then not told). With
// utf8Name the last name is given in UTF-8.
bool FinalPathOf(HANDLE handle, char* real, size_t size, bool utf8Name = false)
{
    wchar_t wide[kSystemPathSize];
    real[0] = '\0';
    DWORD length = GetFinalPathNameByHandleW(handle, wide, kSystemPathSize, FILE_NAME_NORMALIZED);
    if (length == 0 && GetLastError() == ERROR_MORE_DATA)
        return true;
    if (length == 0 || length >= kSystemPathSize)
        return false;
    const wchar_t* last = utf8Name ? LastNameOf(wide, length) : wide + length;
    BOOL lossy = FALSE;
    int head = 0;
    if (last > wide &&
        ((head = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(last - wide), real, static_cast<int>(size) - 1,
                                     nullptr, &lossy)) <= 0 || lossy))
        return false;
    int made = WideCharToMultiByte(utf8Name ? CP_UTF8 : CP_ACP, 0, last, -1, real + head, static_cast<int>(size) - head,
                                   nullptr, utf8Name ? nullptr : &lossy);
    return made > 0 && !lossy;
}

// True when two names are one, letter case aside, as the system compares
// them: the last name of a path may be UTF-8.
bool SameName(const char* a, int lengthA, const char* b, int lengthB, bool utf8)
{
    if (!utf8)
        return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a, lengthA, b, lengthB) == CSTR_EQUAL;
    wchar_t wideA[kSystemPathSize];
    wchar_t wideB[kSystemPathSize];
    int madeA = MultiByteToWideChar(CP_UTF8, 0, a, lengthA, wideA, kSystemPathSize);
    int madeB = MultiByteToWideChar(CP_UTF8, 0, b, lengthB, wideB, kSystemPathSize);
    return (madeA > 0 || lengthA == 0) && (madeB > 0 || lengthB == 0) &&
           CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, wideA, madeA, wideB, madeB) == CSTR_EQUAL;
}

// True when two final paths name the same place: letter case aside, and
// each name without its trailing dots and spaces, since Wine gives the
// final path of a folder whose name ends in them once with and once
// without them. With utf8Name the last names are UTF-8.
bool SameFinalPath(const char* a, const char* b, bool utf8Name = false)
{
    while (*a != '\0' || *b != '\0') {
        const char* endA = a + strcspn(a, "\\");
        const char* endB = b + strcspn(b, "\\");
        const char* trimA = endA;
        const char* trimB = endB;
        while (trimA > a && (trimA[-1] == '.' || trimA[-1] == ' ') && trimA - a > 1)
            --trimA;
        while (trimB > b && (trimB[-1] == '.' || trimB[-1] == ' ') && trimB - b > 1)
            --trimB;
        bool utf8 = utf8Name && *endA == '\0' && *endB == '\0';  // the last names
        if ((!utf8 && trimA - a != trimB - b) ||
            !SameName(a, static_cast<int>(trimA - a), b, static_cast<int>(trimB - b), utf8))
            return false;
        if ((*endA == '\0') != (*endB == '\0'))
            return false;
        a = *endA == '\0' ? endA : endA + 1;
        b = *endB == '\0' ? endB : endB + 1;
    }
    return true;
}

}  // namespace

namespace {

// True when real, a final path, is the entry name of the folder whose final
// path is folderReal; as IsEntryOf tells it.
bool IsEntryAt(const char* real, const char* folderReal, const char* name, char (*spelt)[kSpeltSize], bool utf8Name)
{
    char expected[kFilePathSize];
    if (real[0] == '\0' || folderReal[0] == '\0') {
        // Too long for the system to say (see FinalPathOf): the attributes
        // have spoken.
        if (spelt != nullptr)
            snprintf(*spelt, sizeof *spelt, "%s", name);
        return true;
    }
    size_t length = strlen(folderReal);
    bool root = length > 0 && folderReal[length - 1] == '\\';
    int made = snprintf(expected, sizeof expected, root ? "%s%s" : "%s\\%s", folderReal, name);
    if (made <= 0 || static_cast<size_t>(made) >= sizeof expected || !SameFinalPath(real, expected, utf8Name))
        return false;
    if (spelt != nullptr)
        snprintf(*spelt, sizeof *spelt, "%s", strrchr(real, '\\') + 1);  // the name as the disk spells it
    return true;
}

}  // namespace

bool IsEntryOf(HANDLE handle, const char* folderReal, const char* name, char (*spelt)[kSpeltSize], bool utf8Name)
{
    char real[kFilePathSize];
    return FinalPathOf(handle, real, sizeof real, utf8Name) && IsEntryAt(real, folderReal, name, spelt, utf8Name);
}

HANDLE OpenInFolder(const PlatformFolder* folder, const char* name, ACCESS_MASK access, ULONG share, ULONG disposition,
                    ULONG options)
{
    wchar_t wide[MAX_PATH];
    int length = MultiByteToWideChar(CP_ACP, 0, name, -1, wide, MAX_PATH);
    if (length <= 1) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    UNICODE_STRING text;
    text.Buffer = wide;
    text.Length = static_cast<USHORT>((length - 1) * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, reinterpret_cast<HANDLE>(folder->handle), nullptr);
    IO_STATUS_BLOCK status;
    HANDLE file = INVALID_HANDLE_VALUE;
    NTSTATUS result = NtCreateFile(&file, access | SYNCHRONIZE, &object, &status, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                                   disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (result < 0) {
        SetLastError(RtlNtStatusToDosError(result));
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

HANDLE OpenFileIn(const PlatformFolder* folder, const char* name, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags, bool utf8Name)
{
    char path[kFilePathSize];
    if (!JoinPath(folder->path, name, path)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    return OpenPath(path, access, share, disposition, flags | FILE_FLAG_OPEN_REPARSE_POINT, utf8Name);
}

FILE* ReadStreamOf(HANDLE file)
{
    int fd = GetFileType(file) == FILE_TYPE_DISK ? _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY)
                                                 : -1;
    if (fd < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, "rb");
    if (stream == nullptr)
        _close(fd);
    return stream;
}

bool RemoveOpened(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

namespace {

// The file's index on its volume (its inode under Wine), which Wine tells
// also of a file whose name it has lost; false when it cannot be asked.
bool IndexOfFile(HANDLE file, LONGLONG* index)
{
    struct {
        LARGE_INTEGER IndexNumber;  // FILE_INTERNAL_INFORMATION, which the headers lack
    } internal = {};
    IO_STATUS_BLOCK status;
    if (NtQueryInformationFile(file, &status, &internal, sizeof internal,
                               static_cast<FILE_INFORMATION_CLASS>(kInternalInformation)) < 0)
        return false;
    *index = internal.IndexNumber.QuadPart;
    return true;
}

}  // namespace

void RemoveMadeElsewhere(HANDLE file, const PlatformFolder* folder, const char* name, bool utf8Name)
{
    LONGLONG made = 0;
    char real[kFilePathSize];
    if ((FinalPathOf(file, real, sizeof real, utf8Name) && real[0] != '\0') || !IndexOfFile(file, &made)) {
        (void)RemoveOpened(file);  // where the system says it is: the close removes it there
        CloseHandle(file);
        return;
    }
    CloseHandle(file);
    // Wine made it through a link the folder was swapped for, and lost its
    // name as the folder came back: it is found again by its path, known
    // by its file index, while the swaps go on.
    for (DWORD waited = 0; waited < kShareWaitMs; waited += kShareStepMs) {
        HANDLE again = OpenFileIn(folder, name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, 0, utf8Name);
        LONGLONG found = 0;
        bool removed = false;
        if (again != INVALID_HANDLE_VALUE) {
            removed = IndexOfFile(again, &found) && found == made && FinalPathOf(again, real, sizeof real, utf8Name) &&
                      real[0] != '\0' && RemoveOpened(again);
            CloseHandle(again);
        }
        if (removed)
            return;
        Sleep(kShareStepMs);
    }
}

namespace {

// The folder that holds the entry at path, and its name, split at the last
// separator; false when path has no folder part.
bool SplitPath(const char* path, char (&parent)[kFilePathSize], const char** name)
{
    const char* last = strrchr(path, '\\');
    const char* slash = strrchr(path, '/');
    if (slash != nullptr && (last == nullptr || slash > last))
        last = slash;
    size_t length = last != nullptr ? static_cast<size_t>(last - path) : 0;
    if (last == nullptr || length + 2 > sizeof parent)
        return false;
    memcpy(parent, path, length);
    parent[length] = '\0';
    if (length == 0 || parent[length - 1] == ':')
        memcpy(parent + length, "\\", 2);  // a root: "C:\", or Wine's "/"
    *name = last + 1;
    return true;
}

// The final path of the folder at path, following whatever leads there (the
// folders above the output folder are the user's to choose); false when it
// cannot be opened.
bool FinalPathOfFolder(const char* path, char* real, size_t size)
{
    HANDLE folder = OpenPath(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    bool known = FinalPathOf(folder, real, size);
    CloseHandle(folder);
    return known;
}

// When the process started, as the system counts time; 0 when it cannot
// be asked.
unsigned long long StartOfProcess(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

unsigned long long OwnStart()
{
    static const unsigned long long started = StartOfProcess(GetCurrentProcess());
    return started;
}

// True when the process that made a temporary is running no more: no
// process has its id, or the one that has it started at another time.
bool MakerIsGone(DWORD process, unsigned long long start)
{
    if (process == GetCurrentProcessId())
        return start != OwnStart();  // an earlier process that had this id
    HANDLE running = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (running == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process; else it may be another user's
    unsigned long long now = StartOfProcess(running);
    bool gone = WaitForSingleObject(running, 0) == WAIT_OBJECT_0 || (now != 0 && now != start);
    CloseHandle(running);
    return gone;
}

bool IsSharingFailure(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED; }

// The plain file of folder at path (named name there), opened to be replaced
// once another program lets go of it, and its name as the disk spells it
// into spelt; what stands there when it is no plain file of the folder.
PutOutcome CheckReplaced(const PlatformFolder* folder, const char* path, const char* name, char (&spelt)[kSpeltSize],
                         bool utf8Name)
{
    for (DWORD waited = 0;; waited += kShareStepMs) {
        HANDLE file = OpenPath(path, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, utf8Name);
        if (file != INVALID_HANDLE_VALUE) {
            PutOutcome outcome = GetFileType(file) != FILE_TYPE_DISK                          ? kPutNameIsSpecial
                                 : !IsEntryOf(file, folder->real, name, &spelt, utf8Name) ? kPutNameIsLink
                                                                                             : kPutInPlace;
            CloseHandle(file);
            return outcome;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION || waited >= kShareWaitMs)
            return kPutFailed;
        Sleep(kShareStepMs);
    }
}

// What stands at the name of folder that a temporary would replace: a plain
// file of the folder (its name as the disk spells it into spelt), or what
// else, as PutOutcome tells it.
PutOutcome WhatIsReplaced(const PlatformFolder* folder, const char* name, char (&spelt)[kSpeltSize], bool utf8Name)
{
    char path[kFilePathSize];
    if (!JoinPath(folder->path, name, path))
        return kPutFailed;
    DWORD attributes = AttributesOf(path, utf8Name);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Wine says so of a pipe or a device; a file gone since is the
        // rename's to find.
        return GetLastError() == ERROR_INVALID_PARAMETER ? kPutNameIsSpecial : kPutFailed;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return kPutNameIsLink;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return kPutNameIsFolder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return kPutNameIsSpecial;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return kPutFailed;
    }
    // The file keeps the spelling it has: the index links it so.
    return CheckReplaced(folder, path, name, spelt, utf8Name);
}

// True when the folder's path still leads to the folder that was opened:
// asked just before a rename replaces a file, since Wine renames by path.
bool StillInPlace(const PlatformFolder* folder)
{
    char real[kFilePathSize];
    if (folder->real[0] == '\0')
        return true;  // too long for Wine to tell: the check at opening has spoken
    if (FinalPathOfFolder(folder->path, real, sizeof real) && SameFinalPath(real, folder->real))
        return true;
    SetLastError(kErrorElsewhere);
    return false;
}

// Renames the open file to name in folder (UTF-8 when utf8Name), over a
// file of that name when replace; false, with the system's error, when it
// did not.
bool RenameInFolder(HANDLE file, const PlatformFolder* folder, const char* name, bool replace, bool utf8Name)
{
    union {
        FILE_RENAME_INFO info;
        char room[sizeof(FILE_RENAME_INFO) + MAX_PATH * sizeof(wchar_t)];
    } rename = {};
    int length = MultiByteToWideChar(utf8Name ? CP_UTF8 : CP_ACP, 0, name, -1, rename.info.FileName, MAX_PATH);
    if (length <= 1) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    rename.info.ReplaceIfExists = replace;
    rename.info.RootDirectory = reinterpret_cast<HANDLE>(folder->handle);
    rename.info.FileNameLength = static_cast<DWORD>((length - 1) * sizeof(wchar_t));
    IO_STATUS_BLOCK status;
    NTSTATUS result = NtSetInformationFile(file, &status, &rename.info, sizeof rename,
                                           static_cast<FILE_INFORMATION_CLASS>(kRenameInformation));
    if (result < 0) {
        SetLastError(RtlNtStatusToDosError(result));
        return false;
    }
    return true;
}

// Makes the file name in folder for writing, never over anything that
// stands there, link or not. One that a folder swapped for a link (a Unix
// process under Wine) led elsewhere is made by this run: it is removed
// again, and the make fails. spelt: looked up as it is spelt (Wine would
// otherwise read the whole folder to find that no other spelling is there).
HANDLE MakeFileInFolder(const PlatformFolder* folder, const char* name, bool spelt, bool utf8Name = false)
{
    HANDLE file = OpenFileIn(folder, name, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | (spelt ? FILE_FLAG_POSIX_SEMANTICS : 0), utf8Name);
    if (file == INVALID_HANDLE_VALUE || IsEntryOf(file, folder->real, name, nullptr, utf8Name))
        return file;
    RemoveMadeElsewhere(file, folder, name, utf8Name);
    SetLastError(kErrorElsewhere);
    return INVALID_HANDLE_VALUE;
}

// The attributes of the open file; false when the system does not say. Not
// GetFileInformationByHandle: Wine asks its mount manager for the volume's
// serial number for that, which costs as much as a dozen other calls.
bool AttributesOfOpened(HANDLE file, DWORD* attributes)
{
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
        return false;
    *attributes = basic.FileAttributes;
    return true;
}

// Removes the plain file name of folder: opened without following a link,
// found to be the folder's own entry, and removed through that handle. A
// removal by path would take what a Unix link leads to under Wine, and
// under Wine the handle of a link opened as itself is still the handle of
// what it leads to.
void RemovePlainFile(const PlatformFolder* folder, const char* name, bool utf8Name = false)
{
    DWORD error = GetLastError();
    HANDLE file = OpenFileIn(folder, name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, 0, utf8Name);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD attributes = 0;
        DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
        if (AttributesOfOpened(file, &attributes) && !(attributes & notPlain) && GetFileType(file) == FILE_TYPE_DISK &&
            IsEntryOf(file, folder->real, name, nullptr, utf8Name))
            (void)RemoveOpened(file);
        CloseHandle(file);
    }
    SetLastError(error);  // the reason for removing it is what the caller tells
}

// Where the folder the user named is, as the system says, into real: kept
// for the last folder asked about, since every output folder of a tree is
// checked against its top, and under Wine each final path costs a look at
// every folder above. The folders above it are the user's to choose.
bool RealOfNamedFolder(const char* top, char* real, size_t size)
{
    static SRWLOCK lock = SRWLOCK_INIT;
    static char keptTop[kFilePathSize];   // the folder last asked about
    static char keptReal[kFilePathSize];  // and where it is
    AcquireSRWLockShared(&lock);
    bool kept = keptTop[0] != '\0' && strcmp(keptTop, top) == 0 && strlen(keptReal) < size;
    if (kept)
        memcpy(real, keptReal, strlen(keptReal) + 1);
    ReleaseSRWLockShared(&lock);
    if (kept)
        return true;
    if (!FinalPathOfFolder(top, real, size))
        return false;
    AcquireSRWLockExclusive(&lock);
    if (strlen(top) < sizeof keptTop && strlen(real) < sizeof keptReal) {
        memcpy(keptTop, top, strlen(top) + 1);
        memcpy(keptReal, real, strlen(real) + 1);
    }
    ReleaseSRWLockExclusive(&lock);
    return true;
}

// Makes the output folder name in the folder at parent, which must be found
// where topReal and the names between say, relative to its handle: a folder
// of the tree swapped for a link gets no folder made through it.
FolderOpening MakeOutputFolder(const char* parent, const char* topReal, const char* between, const char* name)
{
    PlatformFolder above;
    HANDLE aboveHandle = OpenPath(parent, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                  kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (aboveHandle == INVALID_HANDLE_VALUE)
        return kFolderMissing;
    above.handle = reinterpret_cast<intptr_t>(aboveHandle);
    FolderOpening opening = kFolderOpened;
    if (!FinalPathOf(aboveHandle, above.real, sizeof above.real) ||
        !(between[0] == '\0' ? SameFinalPath(above.real, topReal) || above.real[0] == '\0'
                             : IsEntryAt(above.real, topReal, between, nullptr, false))) {
        opening = kFolderIsLink;
    } else {
        HANDLE made = OpenInFolder(&above, name, FILE_LIST_DIRECTORY, kShareAll, FILE_CREATE,
                                   FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
        if (made != INVALID_HANDLE_VALUE)
            CloseHandle(made);
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            opening = kFolderMissing;  // why it could not be made is the last error
    }
    DWORD error = GetLastError();
    CloseHandle(aboveHandle);
    SetLastError(error);
    return opening;
}

// A file just renamed to path that the system keeps under a shorter name
// is removed again: kPutNameShortened. outcome else. Only a long name is
// looked at (KeptUnderItsName).
PutOutcome CheckKeptName(const char* path, bool utf8Name, PutOutcome outcome)
{
    wchar_t wide[kSystemPathSize];
    const int kUnixNameBytes = 255;
    if (!SystemPath(path, wide, kPlainPathLimit, utf8Name) ||
        WideCharToMultiByte(CP_UTF8, 0, LastNameOf(wide, wcslen(wide)), -1, nullptr, 0, nullptr, nullptr) - 1 <=
            kUnixNameBytes)
        return outcome;
    HANDLE file = OpenPath(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                           utf8Name);
    if (file == INVALID_HANDLE_VALUE)
        return outcome;
    bool kept = KeptUnderItsName(file, path, utf8Name);
    if (!kept)
        RemoveOpened(file);
    CloseHandle(file);
    return kept ? outcome : kPutNameShortened;
}

}  // namespace

PlatformProblem PlatformLastProblem()
{
    switch (GetLastError()) {
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: case kErrorDiskQuota: return kProblemDiskFull;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: return kProblemReadOnly;
    case ERROR_FILENAME_EXCED_RANGE: case ERROR_BUFFER_OVERFLOW: return kProblemTooLong;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return kProblemMemory;
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return kProblemHeld;
    case ERROR_DIRECTORY: return kProblemInTheWay;
    case kErrorElsewhere: return kProblemElsewhere;
    default: return kProblemUnknown;
    }
}

namespace {

// The folder the user named, the first named characters of path, into top
// (a root as "C:\" or Wine's "/"), and where the rest of path starts behind
// it.
const char* SplitNamed(const char* path, size_t named, char (&top)[kFilePathSize])
{
    memcpy(top, path, named);
    top[named] = '\0';
    if (named == 0 || top[named - 1] == ':')
        memcpy(top + named, "\\", 2);
    const char* behind = path + named;
    while (*behind == '\\' || *behind == '/')
        ++behind;
    return behind;
}

// Opens the folder at path, whose attributes the system gave as attributes,
// which must be found where topReal and the names behind it say, with share
// as CreateFileW takes it: a link that the attributes do not show, here or
// above (a folder of the tree swapped for one), still leads elsewhere, which
// its final path tells.
FolderOpening OpenCheckedFolder(const char* path, DWORD attributes, const char* topReal, const char* behind,
                                DWORD share, PlatformFolder* folder)
{
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_INVALID_PARAMETER ? kFolderNotFolder : kFolderMissing;  // Wine: a pipe
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return kFolderIsLink;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return kFolderNotFolder;
    HANDLE opened = OpenPath(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, share,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (opened == INVALID_HANDLE_VALUE)
        return kFolderMissing;
    DWORD held = 0;
    if (!AttributesOfOpened(opened, &held) || (held & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !FinalPathOf(opened, folder->real, sizeof folder->real) || !IsEntryAt(folder->real, topReal, behind, nullptr, false)) {
        CloseHandle(opened);
        folder->real[0] = '\0';
        return kFolderIsLink;
    }
    folder->handle = reinterpret_cast<intptr_t>(opened);
    memcpy(folder->path, path, strlen(path) + 1);
    return kFolderOpened;
}

}  // namespace

FolderOpening PlatformOpenOutputFolder(const char* path, size_t named, bool make, PlatformFolder* folder)
{
    PlatformCloseOutputFolder(folder);
    char parent[kFilePathSize];
    const char* name = nullptr;
    size_t length = strlen(path);
    if (length >= sizeof folder->path || !SplitPath(path, parent, &name) || *name == '\0')
        return kFolderMissing;
    size_t parentLength = static_cast<size_t>(name - path) - 1;
    if (named == 0 || named > parentLength)
        named = parentLength;  // the folder that holds it
    // Every folder behind the one the user named must be where the path
    // says: the output folder's final path must be the named folder's and
    // the names behind it; and before a folder is made, that of the folder
    // to hold it.
    char top[kFilePathSize];
    char topReal[kFilePathSize];
    const char* behind = SplitNamed(path, named, top);
    if (!RealOfNamedFolder(top, topReal, sizeof topReal))
        return kFolderIsLink;
    DWORD attributes = AttributesOf(path);
    if (make && attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_INVALID_PARAMETER) {
        // Made in the folder that holds it, once that is found in place.
        FolderOpening made = MakeOutputFolder(parent, topReal, parentLength > named ? parent + (behind - path) : "",
                                              name);
        if (made != kFolderOpened)
            return made;
        attributes = AttributesOf(path);
    }
    // Held without sharing its deletion: it cannot be renamed or replaced
    // while the run writes into it.
    return OpenCheckedFolder(path, attributes, topReal, behind, kShareNoDelete, folder);
}

FolderOpening PlatformOpenSourceFolder(const char* path, size_t named, uint64_t identity, PlatformFolder* folder)
{
    PlatformCloseOutputFolder(folder);
    size_t length = strlen(path);
    if (length == 0 || length >= sizeof folder->path)
        return kFolderMissing;
    if (named == 0 || named > length)
        named = length;
    char top[kFilePathSize];
    char topReal[kFilePathSize];
    const char* behind = SplitNamed(path, named, top);
    // Its files are opened relative to its handle, so it is not held: the
    // user may rename it while the run reads.
    if (*behind == '\0') {
        // The folder the user named, wherever it leads.
        HANDLE opened = OpenPath(top, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                 kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
        if (opened == INVALID_HANDLE_VALUE)
            return GetLastError() == ERROR_DIRECTORY ? kFolderNotFolder : kFolderMissing;
        folder->handle = reinterpret_cast<intptr_t>(opened);
        memcpy(folder->path, path, length + 1);
        return kFolderOpened;
    }
    if (identity == 0) {
        if (!RealOfNamedFolder(top, topReal, sizeof topReal))
            return kFolderMissing;
        return OpenCheckedFolder(path, AttributesOf(path), topReal, behind, kShareAll, folder);
    }
    // Known by its file id, which the system tells of the opened folder
    // itself: a link swapped in at any moment of the open leads to another.
    HANDLE opened = OpenPath(path, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (opened == INVALID_HANDLE_VALUE)
        return kFolderMissing;
    DWORD attributes = 0;
    LONGLONG index = 0;
    FolderOpening opening = !AttributesOfOpened(opened, &attributes)          ? kFolderMissing
                            : (attributes & FILE_ATTRIBUTE_REPARSE_POINT)     ? kFolderIsLink
                            : !(attributes & FILE_ATTRIBUTE_DIRECTORY)        ? kFolderNotFolder
                            : !IndexOfFile(opened, &index) || static_cast<uint64_t>(index) != identity ? kFolderChanged
                                                                                                      : kFolderOpened;
    if (opening != kFolderOpened) {
        CloseHandle(opened);
        return opening;
    }
    folder->handle = reinterpret_cast<intptr_t>(opened);
    memcpy(folder->path, path, length + 1);
    return kFolderOpened;
}

bool PlatformCopyOutputFolder(const PlatformFolder* from, PlatformFolder* to)
{
    PlatformCloseOutputFolder(to);
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(from->handle), GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS))
        return false;
    to->handle = reinterpret_cast<intptr_t>(copy);
    memcpy(to->path, from->path, sizeof to->path);
    memcpy(to->real, from->real, sizeof to->real);
    return true;
}

void PlatformCloseOutputFolder(PlatformFolder* folder)
{
    if (folder->handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(folder->handle));
    folder->handle = -1;
    folder->path[0] = '\0';
    folder->real[0] = '\0';
}

PlatformFile PlatformCreateTemporary(const PlatformFolder* folder, char (&name)[kTemporaryNameSize])
{
    for (int tries = 0; tries < kTemporaryTries; ++tries) {
        NextTemporaryName(name, GetCurrentProcessId(), OwnStart());
        // Its name is this process's own in any letter case.
        HANDLE file = MakeFileInFolder(folder, name, true);
        if (file != INVALID_HANDLE_VALUE)
            return reinterpret_cast<PlatformFile>(file);
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    name[0] = '\0';
    return kNoPlatformFile;
}

PlatformFile PlatformCreateNewFile(const PlatformFolder* folder, const char* name, bool utf8Name)
{
    // Nothing stands there in any letter case, as the file system takes names.
    HANDLE file = MakeFileInFolder(folder, name, false, utf8Name);
    char path[kFilePathSize];
    if (file != INVALID_HANDLE_VALUE && JoinPath(folder->path, name, path) && !KeptUnderItsName(file, path, utf8Name)) {
        RemoveOpened(file);  // made under a shorter name: the rename's check tells why
        CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
    return file != INVALID_HANDLE_VALUE ? reinterpret_cast<PlatformFile>(file) : kNoPlatformFile;
}

bool PlatformWriteFile(PlatformFile file, const char* bytes, size_t size)
{
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    while (size > 0) {
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool PlatformCloseFile(PlatformFile file)
{
    return CloseHandle(reinterpret_cast<HANDLE>(file)) != FALSE;
}

PutOutcome PlatformPutInPlace(const PlatformFolder* folder, const char* temporary, const char* name, bool utf8Name)
{
    // A name that nothing holds yet is taken in one step, which fails when
    // anything stands there: only a name taken is looked at. The folder is
    // held, so that on Windows its path leads to it; under Wine a folder
    // swapped for a link leads the rename to the folder the link names,
    // where no temporary of this name is found.
    char from[kFilePathSize];
    char to[kFilePathSize];
    if (JoinPath(folder->path, temporary, from) && JoinPath(folder->path, name, to) &&
        RenameByPath(from, to, utf8Name))
        return CheckKeptName(to, utf8Name, kPutInPlace);
    DWORD refused = GetLastError();
    bool taken = refused == ERROR_ALREADY_EXISTS || refused == ERROR_FILE_EXISTS;
    // The temporary is flushed, renamed or removed through its handle, once
    // it is found where it was made. Wine renames by the path it noted when
    // the handle was opened: see above.
    HANDLE file = OpenFileIn(folder, temporary, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                             OPEN_EXISTING, FILE_FLAG_POSIX_SEMANTICS);
    if (file == INVALID_HANDLE_VALUE)
        return kPutFailed;
    if (!IsEntryOf(file, folder->real, temporary)) {
        CloseHandle(file);  // left for a later run: it may be removed only where it is found
        SetLastError(kErrorElsewhere);
        return kPutFailed;
    }
    PutOutcome outcome = kPutFailed;
    char spelt[kSpeltSize];
    if (!taken) {
        SetLastError(refused);  // the rename's own reason
    } else {
        outcome = WhatIsReplaced(folder, name, spelt, utf8Name);
        // The new bytes reach the disk before they take the earlier file's
        // place, so that a power cut leaves one or the other.
        if (outcome == kPutInPlace && (!FlushFileBuffers(file) || !StillInPlace(folder)))
            outcome = kPutFailed;
    }
    for (DWORD waited = 0; outcome == kPutInPlace && !RenameInFolder(file, folder, spelt, true, utf8Name);
         waited += kShareStepMs) {
        if (!IsSharingFailure(GetLastError()) || waited >= kShareWaitMs) {
            if (IsSharingFailure(GetLastError()))
                SetLastError(ERROR_SHARING_VIOLATION);  // held past the wait: another program has it
            outcome = kPutFailed;
        } else {
            Sleep(kShareStepMs);
        }
    }
    DWORD error = GetLastError();
    if (outcome != kPutInPlace)
        (void)RemoveOpened(file);
    CloseHandle(file);
    SetLastError(error);
    return outcome == kPutInPlace ? CheckKeptName(to, utf8Name, outcome) : outcome;
}

void PlatformRemoveOwnFile(const PlatformFolder* folder, const char* name, bool utf8Name)
{
    RemovePlainFile(folder, name, utf8Name);  // gone already is as good
}

void PlatformRemoveLeftovers(const PlatformFolder* folder)
{
    char pattern[kFilePathSize];
    char wildcard[sizeof kTemporaryStart + 8];
    snprintf(wildcard, sizeof wildcard, "%s*%s", kTemporaryStart, kTemporaryEnd);
    if (!JoinPath(folder->path, wildcard, pattern))
        return;
    wchar_t widePattern[kSystemPathSize];
    if (!SystemPath(pattern, widePattern))
        return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(widePattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Our temporaries' names are ASCII: any other name is none of ours.
        char name[MAX_PATH];
        BOOL lossy = FALSE;
        if (WideCharToMultiByte(CP_ACP, 0, found.cFileName, -1, name, sizeof name, nullptr, &lossy) == 0 || lossy)
            continue;
        unsigned long process = 0;
        unsigned long long start = 0;
        if (!ReadTemporaryName(name, true, &process, &start) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;  // none of ours
        if (MakerIsGone(process, start))
            RemovePlainFile(folder, name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

FILE* PlatformOpenPlainFile(const char* path)
{
    char parent[kFilePathSize];
    const char* name = nullptr;
    if (!SplitPath(path, parent, &name))
        return nullptr;
    DWORD attributes = AttributesOf(path);
    DWORD parentAttributes = AttributesOf(parent);
    DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & notPlain) ||
        parentAttributes == INVALID_FILE_ATTRIBUTES || (parentAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return nullptr;
    HANDLE file = OpenPath(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    // The folder's own place, its links above followed, and the file must
    // be in it under its name.
    char parentReal[kFilePathSize];
    char grand[kFilePathSize];
    const char* parentName = nullptr;
    char grandReal[kFilePathSize];
    HANDLE folder = OpenPath(parent, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    bool inPlace = folder != INVALID_HANDLE_VALUE && FinalPathOf(folder, parentReal, sizeof parentReal) &&
                   IsEntryOf(file, parentReal, name) && GetFileType(file) == FILE_TYPE_DISK;
    if (inPlace && SplitPath(parent, grand, &parentName) && *parentName != '\0' &&
        FinalPathOfFolder(grand, grandReal, sizeof grandReal))
        inPlace = IsEntryOf(folder, grandReal, parentName);
    if (folder != INVALID_HANDLE_VALUE)
        CloseHandle(folder);
    if (!inPlace) {
        CloseHandle(file);
        return nullptr;
    }
    return ReadStreamOf(file);
}

bool IsFileOfFolder(HANDLE handle, const PlatformFolder* folder, const char* name, bool utf8Name)
{
    return IsEntryOf(handle, folder->real, name, nullptr, utf8Name);
}
