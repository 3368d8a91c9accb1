// POSIX side of the page files: open, write and close.

#include "platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const size_t kNativePathSize = 4096;  // larger than any path the core builds
const int kShareWaitMs = 2000;        // how long a page held by another run is waited for
const int kShareStepMs = 5;

}  // namespace

PlatformFile PlatformCreateFile(const char* path)
{
    char native[kNativePathSize];
    size_t length = strlen(path);
    if (length >= sizeof native)
        return kNoPlatformFile;
    for (size_t i = 0; i <= length; ++i)
        native[i] = path[i] == '\\' ? '/' : path[i];
    // As on Windows, no one else writes the file while this program does:
    // it is emptied only once this program holds it alone. A file that
    // another run holds is waited for a little, then given up.
    int fd = open(native, O_WRONLY | O_CREAT, 0666);
    if (fd < 0)
        return kNoPlatformFile;
    for (int waited = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; waited += kShareStepMs) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kShareWaitMs) {
            close(fd);
            return kNoPlatformFile;
        }
        usleep(kShareStepMs * 1000);
    }
    // What else than a plain file a page's name may lead to cannot be
    // emptied, and takes its bytes as it will, as it would with O_TRUNC.
    if (ftruncate(fd, 0) != 0 && errno != EINVAL) {
        close(fd);
        return kNoPlatformFile;
    }
    return fd;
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
