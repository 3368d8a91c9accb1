// POSIX side of a held file: a lock on a file of its own, made, locked and
// removed relative to the output folder's descriptor, never through a link.
// The lock goes with the process that holds it, however it ends, so a file
// that no live run holds (left by a copy or a run that was killed) is simply
// locked by the next run.

#include "platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const int kHoldWaitMs = 10000;        // how long a file held by another run is waited for
const int kHoldStepMs = 5;

int FolderDescriptor(const PlatformFolder* folder) { return static_cast<int>(folder->handle); }

// True when name in the folder at at is the file open as fd.
bool IsNamed(int at, const char* name, int fd)
{
    struct stat held, named;
    return fstat(fd, &held) == 0 && fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// What stands at name that is no plain file, for a hold that could not
// open it; kHoldFailed when it is none of those.
HoldOutcome WhatStandsThere(int at, const char* name)
{
    int error = errno;
    struct stat info;
    HoldOutcome outcome = kHoldFailed;
    if (fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode))
            outcome = kHoldNameIsLink;
        else if (S_ISDIR(info.st_mode))
            outcome = kHoldNameIsFolder;
        else if (!S_ISREG(info.st_mode))
            outcome = kHoldNameIsSpecial;
    }
    errno = error;
    return outcome;
}

}  // namespace

PlatformFile PlatformHoldFile(const PlatformFolder* folder, const char* name, HoldOutcome* outcome)
{
    int at = FolderDescriptor(folder);
    for (int waited = 0;;) {
        // Never waits on a pipe, and never follows a link.
        int fd = openat(at, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            *outcome = WhatStandsThere(at, name);
            return kNoPlatformFile;
        }
        struct stat info;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd);
            *outcome = kHoldNameIsSpecial;
            return kNoPlatformFile;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The run that held it last removed it on the way out: the lock
            // is on a file no one else will open, so take the new one.
            if (IsNamed(at, name, fd)) {
                *outcome = kHoldTaken;
                return fd;
            }
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            int error = errno;
            close(fd);
            errno = error;
            *outcome = kHoldFailed;
            return kNoPlatformFile;
        } else {
            usleep(kHoldStepMs * 1000);
            waited += kHoldStepMs;
        }
        close(fd);
        if (waited >= kHoldWaitMs) {
            *outcome = kHoldByAnother;
            return kNoPlatformFile;
        }
    }
}

void PlatformReleaseFile(PlatformFile held, const PlatformFolder* folder, const char* name)
{
    // Before the lock goes, so that a waiting run opens a new file; and only
    // the file held, not one that took its name since.
    int fd = static_cast<int>(held);
    if (IsNamed(FolderDescriptor(folder), name, fd))
        (void)unlinkat(FolderDescriptor(folder), name, 0);
    close(fd);
}
