// POSIX side of the platform seam: the core's backslash paths become slash
// paths, which is all a native build needs to run the same code as Windows.

#include "platform.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <cstring>

namespace {

const size_t kNativePathSize = 4096;  // larger than any path the core builds

// Copies path into out with every backslash turned into a slash; false when
// it does not fit.
bool ToNativePath(const char* path, char* out, size_t outSize)
{
    size_t length = strlen(path);
    if (length >= outSize)
        return false;
    for (size_t i = 0; i < length; ++i)
        out[i] = path[i] == '\\' ? '/' : path[i];
    out[length] = '\0';
    return true;
}

}  // namespace

bool PlatformCreateFolder(const char* path)
{
    char native[kNativePathSize];
    if (!ToNativePath(path, native, sizeof native))
        return false;
    return mkdir(native, 0777) == 0;
}

FILE* PlatformOpenFile(const char* path, const char* mode)
{
    char native[kNativePathSize];
    if (!ToNativePath(path, native, sizeof native))
        return nullptr;
    FILE* file = fopen(native, mode);
    // A folder opens for reading here but not on Windows, where it counts as
    // a file that could not be read; only plain files are sources.
    struct stat info;
    if (file != nullptr && mode[0] == 'r' && (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
        fclose(file);
        return nullptr;
    }
    return file;
}

bool PlatformRemoveFile(const char* path)
{
    char native[kNativePathSize];
    if (!ToNativePath(path, native, sizeof native))
        return false;
    return remove(native) == 0;
}

bool PlatformFileNamesIgnoreCase() { return false; }
