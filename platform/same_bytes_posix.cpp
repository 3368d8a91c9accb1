// POSIX side of reading an earlier output file: opened relative to the
// output folder's descriptor, never through a link, never waiting on a pipe.

#include "platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Names are bytes here: a UTF-8 name is opened as it stands.
PlatformFile PlatformOpenEarlierFile(const PlatformFolder* folder, const char* name, uint64_t* size, bool)
{
    int fd = openat(static_cast<int>(folder->handle), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return kNoPlatformFile;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return kNoPlatformFile;
    }
    *size = static_cast<uint64_t>(info.st_size);
    return fd;
}

long long PlatformReadFileAt(PlatformFile file, uint64_t offset, char* bytes, size_t size)
{
    for (;;) {
        ssize_t got = pread(static_cast<int>(file), bytes, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}
