// Win32 side of the output files. A link or junction shows in a file's
// attributes as a reparse point, and is opened as itself
// (FILE_FLAG_OPEN_REPARSE_POINT), never followed. Wine shows a Unix symbolic
// link to a file with the attributes of a plain file, but the final path of
// the opened handle tells where it leads: every file this side opens must be
// where its name says, in the output folder.
//
// Each system call on a path is made in one function below (OpenPath,
// AttributesOf, RenameOver, RemovePath; the listing of leftovers), so that
// what paths need before the system takes them is done in one place.

#include "platform.h"

#include "entry_check_win32.h"
#include "system_path_win32.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const DWORD kShareWaitMs = 2000;  // how long a file held by another program is waited for
const DWORD kShareStepMs = 5;
const size_t kFilePathSize = kPlatformFolderPathSize + MAX_PATH;  // a folder and a name in it
const char kTemporaryStart[] = "~brindlewright-";  // then the process id, a number and kTemporaryEnd
const char kTemporaryEnd[] = ".tmp";
const int kTemporaryTries = 100;  // names taken by leftovers of an earlier process of the same id
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

volatile LONG g_temporaries;  // made by this process so far: the next name's number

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

DWORD AttributesOf(const char* path, bool utf8Name = false)
{
    wchar_t wide[kSystemPathSize];
    return SystemPath(path, wide, kPlainPathLimit, utf8Name) ? GetFileAttributesW(wide) : INVALID_FILE_ATTRIBUTES;
}

// Renames from to to, over a file there when replace; fails when anything
// is there else.
bool RenameOver(const char* from, const char* to, bool replace, bool utf8Name = false)
{
    wchar_t wideFrom[kSystemPathSize];
    wchar_t wideTo[kSystemPathSize];
    return SystemPath(from, wideFrom) && SystemPath(to, wideTo, kPlainPathLimit, utf8Name) &&
           MoveFileExW(wideFrom, wideTo, replace ? MOVEFILE_REPLACE_EXISTING : 0) != FALSE;
}

bool RemovePath(const char* path, bool utf8Name = false)
{
    wchar_t wide[kSystemPathSize];
    return SystemPath(path, wide, kPlainPathLimit, utf8Name) && DeleteFileW(wide) != FALSE;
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

// Removes the file open at handle, which was opened with DELETE access, and
// closes it.
void RemoveOpenFile(HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    (void)SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);  // then nothing was lost
    CloseHandle(handle);
}

bool MakeFolder(const char* path)
{
    wchar_t wide[kSystemPathSize];
    return SystemPath(path, wide, kPlainFolderLimit) && CreateDirectoryW(wide, nullptr) != FALSE;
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

const size_t kSpeltSize = 3 * MAX_PATH;  // a name as the disk spells it, in UTF-8 at worst

// True when the final path of handle is the entry name of the folder whose
// final path is folderReal, letter case aside; the entry's name as the disk
// spells it into spelt, when asked for. With utf8Name the name is UTF-8,
// and so is what spelt gets.
bool IsEntryOf(HANDLE handle, const char* folderReal, const char* name, char (*spelt)[kSpeltSize] = nullptr,
               bool utf8Name = false)
{
    char real[kFilePathSize];
    char expected[kFilePathSize];
    if (!FinalPathOf(handle, real, sizeof real, utf8Name))
        return false;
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

// The process id and start in a temporary's name; false when the name is
// none of ours.
bool MakerOfTemporary(const char* name, DWORD* process, unsigned long long* start)
{
    size_t startLength = strlen(kTemporaryStart);
    if (_strnicmp(name, kTemporaryStart, startLength) != 0)
        return false;
    char* end = nullptr;
    unsigned long id = strtoul(name + startLength, &end, 10);
    if (end == name + startLength || *end != '-' || id == 0)
        return false;
    const char* at = end + 1;
    *start = strtoull(at, &end, 16);
    if (end == at || *end != '-')
        return false;
    at = end + 1;
    strtoul(at, &end, 10);
    *process = static_cast<DWORD>(id);
    return end != at && _stricmp(end, kTemporaryEnd) == 0;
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

}  // namespace

FolderOpening PlatformOpenOutputFolder(const char* path, bool make, PlatformFolder* folder)
{
    PlatformCloseOutputFolder(folder);
    char parent[kFilePathSize];
    const char* name = nullptr;
    if (strlen(path) >= sizeof folder->path || !SplitPath(path, parent, &name))
        return kFolderMissing;
    if (make)
        (void)MakeFolder(path);  // there already is the usual case
    DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_INVALID_PARAMETER ? kFolderNotFolder : kFolderMissing;  // Wine: a pipe
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return kFolderIsLink;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return kFolderNotFolder;
    HANDLE opened = OpenPath(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
    if (opened == INVALID_HANDLE_VALUE)
        return kFolderMissing;
    // A link that the attributes do not show still leads elsewhere.
    char parentReal[kFilePathSize];
    if (!FinalPathOfFolder(parent, parentReal, sizeof parentReal) || !IsEntryOf(opened, parentReal, name) ||
        !FinalPathOf(opened, folder->real, sizeof folder->real)) {
        CloseHandle(opened);
        return kFolderIsLink;
    }
    folder->handle = reinterpret_cast<intptr_t>(opened);
    memcpy(folder->path, path, strlen(path) + 1);
    return kFolderOpened;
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
        snprintf(name, sizeof name, "%s%lu-%llx-%ld%s", kTemporaryStart, GetCurrentProcessId(), OwnStart(),
                 InterlockedIncrement(&g_temporaries), kTemporaryEnd);
        char path[kFilePathSize];
        if (!JoinPath(folder->path, name, path))
            break;
        // A new file never opens what stands there already. Its name is
        // this process's own in any letter case: looked up as it is spelt
        // (Wine would otherwise read the whole folder to find that no
        // other spelling is there).
        HANDLE file = OpenPath(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_POSIX_SEMANTICS);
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
    char path[kFilePathSize];
    if (!JoinPath(folder->path, name, path))
        return kNoPlatformFile;
    // A new file never opens what stands there already, link or not.
    HANDLE file = OpenPath(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, utf8Name);
    if (file != INVALID_HANDLE_VALUE && !KeptUnderItsName(file, path, utf8Name)) {
        RemoveOpenFile(file);  // made under a shorter name: the rename's check tells why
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

// A file just renamed to path that the system keeps under a shorter name
// is removed again: kPutNameShortened. outcome else.
PutOutcome CheckKeptName(const char* path, bool utf8Name, PutOutcome outcome)
{
    HANDLE file = OpenPath(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                           utf8Name);
    if (file == INVALID_HANDLE_VALUE)
        return outcome;
    if (KeptUnderItsName(file, path, utf8Name)) {
        CloseHandle(file);
        return outcome;
    }
    RemoveOpenFile(file);
    return kPutNameShortened;
}

PutOutcome PlatformPutInPlace(const PlatformFolder* folder, const char* temporary, const char* name, bool utf8Name)
{
    char from[kFilePathSize];
    char to[kFilePathSize];
    if (!JoinPath(folder->path, temporary, from))
        return kPutFailed;
    if (!JoinPath(folder->path, name, to)) {
        (void)RemovePath(from);
        return kPutFailed;
    }
    // A name that nothing holds yet is taken in one step, which fails when
    // anything stands there: only a name taken is looked at.
    if (RenameOver(from, to, false, utf8Name))
        return CheckKeptName(to, utf8Name, kPutInPlace);
    PutOutcome outcome = kPutFailed;
    DWORD attributes = AttributesOf(to, utf8Name);
    char spelt[kSpeltSize];
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Wine says so of a pipe or a device; a file gone since is the
        // rename's to find.
        outcome = GetLastError() == ERROR_INVALID_PARAMETER ? kPutNameIsSpecial : kPutFailed;
    } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        outcome = kPutNameIsLink;
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        outcome = kPutNameIsFolder;
    } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
        outcome = kPutNameIsSpecial;
    } else {
        // The file keeps the spelling it has: the index links it so.
        outcome = CheckReplaced(folder, to, name, spelt, utf8Name);
        if (outcome == kPutInPlace && !JoinPath(folder->path, spelt, to))
            outcome = kPutFailed;
    }
    for (DWORD waited = 0; outcome == kPutInPlace && !RenameOver(from, to, true, utf8Name); waited += kShareStepMs) {
        if (!IsSharingFailure(GetLastError()) || waited >= kShareWaitMs)
            outcome = kPutFailed;
        else
            Sleep(kShareStepMs);
    }
    if (outcome != kPutInPlace)
        (void)RemovePath(from);
    return outcome == kPutInPlace ? CheckKeptName(to, utf8Name, outcome) : outcome;
}

void PlatformRemoveOwnFile(const PlatformFolder* folder, const char* name, bool utf8Name)
{
    char path[kFilePathSize];
    if (JoinPath(folder->path, name, path))
        (void)RemovePath(path, utf8Name);  // gone already is as good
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
        DWORD process = 0;
        unsigned long long start = 0;
        char path[kFilePathSize];
        if (!MakerOfTemporary(name, &process, &start) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;  // none of ours
        if (MakerIsGone(process, start) && JoinPath(folder->path, name, path))
            (void)RemovePath(path);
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
    int fd = inPlace ? _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY) : -1;
    if (fd < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, "rb");
    if (stream == nullptr)
        _close(fd);
    return stream;
}

bool IsFileOfFolder(HANDLE handle, const PlatformFolder* folder, const char* name, bool utf8Name)
{
    return IsEntryOf(handle, folder->real, name, nullptr, utf8Name);
}
