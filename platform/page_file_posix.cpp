// POSIX side of the page files: open, write and close.

#include "platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const size_t kNativePathSize = 4096;  // larger than any path the core builds

}  // namespace

PlatformFile PlatformCreateFile(const char* path)
{
    char native[kNativePathSize];
    size_t length = strlen(path);
    if (length >= sizeof native)
        return kNoPlatformFile;
    for (size_t i = 0; i <= length; ++i)
        native[i] = path[i] == '\\' ? '/' : path[i];
    int fd = open(native, O_WRONLY | O_CREAT | O_TRUNC, 0666);  // what fopen's "wb" asks for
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
