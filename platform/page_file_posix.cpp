// POSIX side of the output files: every file is made, checked and renamed
// relative to the output folder's descriptor, and no link is ever followed,
// so nothing can be swapped in between a check and what follows it.

#include "platform.h"

#include "native_path_posix.h"
#include "temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kShareWaitMs = 2000;        // how long a file held by another run is waited for
const int kShareStepMs = 5;
int FolderDescriptor(const PlatformFolder* folder) { return static_cast<int>(folder->handle); }

// When the process started, in the system's ticks since it booted; 0 when
// it is not running, or the system does not say (no /proc).
unsigned long long StartOfProcess(long process)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/stat", process);
    FILE* stat = fopen(path, "rb");
    if (stat == nullptr)
        return 0;
    char line[1024];
    size_t got = fread(line, 1, sizeof line - 1, stat);
    fclose(stat);
    line[got] = '\0';
    // The start time is the 20th field behind the name, which ends at the
    // last ')' and may hold anything before it.
    const char* field = strrchr(line, ')');
    for (int i = 0; field != nullptr && i < 20; ++i)
        field = strchr(field + 1, ' ');
    return field != nullptr ? strtoull(field + 1, nullptr, 10) : 0;
}

unsigned long long OwnStart()
{
    static const unsigned long long started = StartOfProcess(static_cast<long>(getpid()));
    return started;
}

// True when the process that made a temporary is running no more.
bool MakerIsGone(long process, unsigned long long start)
{
    if (process == static_cast<long>(getpid()))
        return start != OwnStart();  // an earlier process that had this id
    if (kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH)
        return true;
    unsigned long long now = StartOfProcess(process);
    return now != 0 && now != start;  // another process has the id now
}

// Takes the file's lock (flock) before it is replaced, waiting a little for
// a program that holds one on it to let go, as the Win32 side waits for a
// program that holds the file open; false when it does not. No run of ours
// locks a page or an index: each is put in place whole by a rename.
bool LockForReplacing(int fd)
{
    for (int waited = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; waited += kShareStepMs) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kShareWaitMs)
            return false;
        usleep(kShareStepMs * 1000);
    }
    return true;
}

// The temporary of the folder at its name reaches the disk before it
// replaces a file: without that a file system that allocates late (ext4)
// may keep the rename after a power cut and lose the bytes, leaving an empty
// file where the earlier one stood. False when it did not.
bool ReachesTheDisk(int at, const char* temporary)
{
    int fd = openat(at, temporary, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool flushed = fsync(fd) == 0;
    int error = errno;
    close(fd);
    errno = error;
    return flushed;
}

// The folder at rest (names split by '/') below the folder open as at,
// opened through real folders only: in one call where the system has
// openat2, else a name at a time. -1, with *opening telling what stood in
// the way, when it cannot be opened so.
int OpenFolderBelow(int at, char* rest, FolderOpening* opening)
{
#if defined(__linux__) && defined(SYS_openat2)
    struct open_how how = {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    int fd = static_cast<int>(syscall(SYS_openat2, at, rest, &how, sizeof how));
    if (fd >= 0)
        return fd;  // else a name at a time tells what is in the way, or does what an older system cannot
#endif
    int folder = at;
    for (char* name = rest; *name != '\0';) {
        char* end = strchr(name, '/');
        if (end != nullptr)
            *end = '\0';
        int next = -1;
        if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0)
            next = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            struct stat info;
            bool there = fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
            *opening = !there ? kFolderMissing : S_ISLNK(info.st_mode) ? kFolderIsLink : kFolderNotFolder;
        }
        if (folder != at)
            close(folder);
        if (end != nullptr)
            *end = '/';
        if (next < 0)
            return -1;
        folder = next;
        name = end != nullptr ? end + 1 : name + strlen(name);
        while (*name == '/')
            ++name;
    }
    return folder == at ? dup(at) : folder;
}

}  // namespace

PlatformProblem PlatformLastProblem()
{
    switch (errno) {
    case ENOSPC: case EDQUOT: case EFBIG: return kProblemDiskFull;
    case EACCES: case EPERM: case EROFS: case ETXTBSY: return kProblemReadOnly;
    case ENAMETOOLONG: return kProblemTooLong;
    case ENOMEM: return kProblemMemory;
    case ENOTDIR: return kProblemInTheWay;
    case EWOULDBLOCK: return kProblemHeld;
    default: return kProblemUnknown;
    }
}

FolderOpening PlatformOpenOutputFolder(const char* path, size_t named, bool make, PlatformFolder* folder)
{
    PlatformCloseOutputFolder(folder);
    char native[kNativePathSize];
    size_t length = strlen(path);
    if (length >= sizeof folder->path || !ToNativePath(path, native, sizeof native))
        return kFolderMissing;
    char* last = strrchr(native, '/');
    if (last == nullptr || last[1] == '\0')
        return kFolderMissing;
    size_t parentLength = static_cast<size_t>(last - native);
    if (named == 0 || named > parentLength)
        named = parentLength;  // the folder that holds it
    // The folder the user named is opened as its path leads; the folders
    // behind it, down to the one that holds the output folder, through real
    // folders only; the output folder itself in that one, never a link.
    char top[kNativePathSize];
    memcpy(top, native, named);
    top[named] = '\0';
    int at = open(named == 0 ? "/" : top, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        return kFolderMissing;
    *last = '\0';
    char* between = native + named;
    while (*between == '/')
        ++between;
    FolderOpening opening = kFolderOpened;
    int parent = *between == '\0' ? at : OpenFolderBelow(at, between, &opening);
    const char* name = last + 1;
    int fd = -1;
    if (parent >= 0) {
        int made = 0;
        if (make)
            made = mkdirat(parent, name, 0777) == 0 || errno == EEXIST ? 0 : errno;  // there already is the usual case
        fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            struct stat info;
            if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                opening = kFolderMissing;
                errno = made != 0 ? made : ENOENT;  // why it could not be made tells most
            } else {
                opening = S_ISLNK(info.st_mode) ? kFolderIsLink : kFolderNotFolder;
            }
        }
        if (parent != at)
            close(parent);
    }
    int error = errno;
    close(at);
    errno = error;
    if (fd < 0)
        return opening;
    folder->handle = fd;
    memcpy(folder->path, path, length + 1);
    return kFolderOpened;
}

FolderOpening PlatformOpenSourceFolder(const char* path, size_t named, uint64_t, PlatformFolder* folder)
{
    PlatformCloseOutputFolder(folder);
    char native[kNativePathSize];
    size_t length = strlen(path);
    if (length == 0 || length >= sizeof folder->path || !ToNativePath(path, native, sizeof native))
        return kFolderMissing;
    if (named == 0 || named > length)
        named = length;
    // The folder the user named is opened as its path leads; the folders
    // behind it through real folders only.
    char* between = native + named;
    char kept = *between;
    *between = '\0';
    int at = open(native, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    *between = kept;
    if (at < 0)
        return errno == ENOTDIR ? kFolderNotFolder : kFolderMissing;
    while (*between == '/')
        ++between;
    FolderOpening opening = kFolderOpened;
    int fd = *between == '\0' ? at : OpenFolderBelow(at, between, &opening);
    if (fd != at) {
        int error = errno;
        close(at);
        errno = error;
    }
    if (fd < 0)
        return opening;
    folder->handle = fd;
    memcpy(folder->path, path, length + 1);
    return kFolderOpened;
}

bool PlatformCopyOutputFolder(const PlatformFolder* from, PlatformFolder* to)
{
    PlatformCloseOutputFolder(to);
    int fd = fcntl(FolderDescriptor(from), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    to->handle = fd;
    memcpy(to->path, from->path, sizeof to->path);
    return true;
}

void PlatformCloseOutputFolder(PlatformFolder* folder)
{
    if (folder->handle >= 0)
        close(FolderDescriptor(folder));
    folder->handle = -1;
    folder->path[0] = '\0';
}

PlatformFile PlatformCreateTemporary(const PlatformFolder* folder, char (&name)[kTemporaryNameSize])
{
    for (int tries = 0; tries < kTemporaryTries; ++tries) {
        NextTemporaryName(name, static_cast<unsigned long>(getpid()), OwnStart());
        int fd = openat(FolderDescriptor(folder), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    name[0] = '\0';
    return kNoPlatformFile;
}

// Names are bytes here: a UTF-8 name is made as it stands.
PlatformFile PlatformCreateNewFile(const PlatformFolder* folder, const char* name, bool)
{
    int fd = openat(FolderDescriptor(folder), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd >= 0 ? fd : kNoPlatformFile;
}

bool PlatformWriteFile(PlatformFile file, const char* bytes, size_t size)
{
    while (size > 0) {
        ssize_t written = write(static_cast<int>(file), bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool PlatformCloseFile(PlatformFile file)
{
    return close(static_cast<int>(file)) == 0;
}

PutOutcome PlatformPutInPlace(const PlatformFolder* folder, const char* temporary, const char* name, bool)
{
    int at = FolderDescriptor(folder);
    // A name that nothing holds yet is taken in one step, which fails when
    // anything stands there: only a name taken is looked at.
    if (renameat2(at, temporary, at, name, RENAME_NOREPLACE) == 0)
        return kPutInPlace;
    struct stat info;
    PutOutcome outcome = kPutFailed;
    int held = -1;  // the file being replaced, locked as a run that writes it holds it
    if (fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        outcome = errno == ENOENT ? kPutInPlace : kPutFailed;
    } else if (S_ISLNK(info.st_mode)) {
        outcome = kPutNameIsLink;
    } else if (S_ISDIR(info.st_mode)) {
        outcome = kPutNameIsFolder;
    } else if (!S_ISREG(info.st_mode)) {
        outcome = kPutNameIsSpecial;
    } else {
        // Never waits on a pipe swapped in since the look.
        held = openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        outcome = held >= 0 && fstat(held, &info) == 0 && S_ISREG(info.st_mode) && LockForReplacing(held) &&
                          ReachesTheDisk(at, temporary)
                      ? kPutInPlace
                      : kPutFailed;
    }
    // The rename replaces whatever the name is by then, never what it leads to.
    if (outcome == kPutInPlace && renameat(at, temporary, at, name) != 0)
        outcome = kPutFailed;
    int error = errno;
    if (held >= 0)
        close(held);
    if (outcome != kPutInPlace)
        (void)unlinkat(at, temporary, 0);
    errno = error;  // the reason is the step's that failed
    return outcome;
}

void PlatformRemoveOwnFile(const PlatformFolder* folder, const char* name, bool)
{
    int error = errno;
    struct stat info;
    if (fstatat(FolderDescriptor(folder), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
        (void)unlinkat(FolderDescriptor(folder), name, 0);  // gone already is as good
    errno = error;  // the reason for removing it is what the caller tells
}

void PlatformRemoveLeftovers(const PlatformFolder* folder)
{
    int listed = dup(FolderDescriptor(folder));
    DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
    if (listing == nullptr) {
        if (listed >= 0)
            close(listed);
        return;
    }
    rewinddir(listing);
    while (const dirent* entry = readdir(listing)) {
        unsigned long process = 0;
        unsigned long long start = 0;
        struct stat info;
        if (!ReadTemporaryName(entry->d_name, false, &process, &start) || !MakerIsGone(static_cast<long>(process), start))
            continue;  // none of ours, or its process may still be writing it
        if (fstatat(FolderDescriptor(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            (void)unlinkat(FolderDescriptor(folder), entry->d_name, 0);
    }
    closedir(listing);
}

FILE* PlatformOpenPlainFile(const char* path)
{
    char native[kNativePathSize];
    if (!ToNativePath(path, native, sizeof native))
        return nullptr;
    char* slash = strrchr(native, '/');
    int folder = AT_FDCWD;
    const char* name = native;
    if (slash != nullptr) {
        *slash = '\0';
        folder = open(slash == native ? "/" : native, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0)
            return nullptr;
        name = slash + 1;
    }
    int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (folder != AT_FDCWD)
        close(folder);
    struct stat info;
    if (fd < 0)
        return nullptr;
    FILE* file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr)
        close(fd);
    return file;
}
