// POSIX side of a held file: a lock on a file of its own.

#include "platform.h"

#include "native_path_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const int kHoldWaitMs = 10000;        // how long a file held by another run is waited for
const int kHoldStepMs = 5;

}  // namespace

PlatformFile PlatformHoldFile(const char* path)
{
    char native[kNativePathSize];
    if (!ToNativePath(path, native, sizeof native))
        return kNoPlatformFile;
    for (int waited = 0;;) {
        int fd = open(native, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return kNoPlatformFile;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The run that held it last removed it on the way out: the lock
            // is on a file no one else will open, so take the new one.
            struct stat held, named;
            if (fstat(fd, &held) == 0 && stat(native, &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return fd;
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            close(fd);
            return kNoPlatformFile;
        } else {
            usleep(kHoldStepMs * 1000);
            waited += kHoldStepMs;
        }
        close(fd);
        if (waited >= kHoldWaitMs)
            return kNoPlatformFile;
    }
}

void PlatformReleaseFile(PlatformFile held, const char* path)
{
    char native[kNativePathSize];
    if (ToNativePath(path, native, sizeof native))
        (void)unlink(native);  // before the lock goes, so that a waiting run opens a new file
    close(static_cast<int>(held));
}
