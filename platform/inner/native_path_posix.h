#ifndef PLATFORM_NATIVE_PATH_POSIX_H
#define PLATFORM_NATIVE_PATH_POSIX_H

// The core's paths as the POSIX side of the seam hands them to the system.
// POSIX only.

#include <cstddef>
#include <cstring>

const size_t kNativePathSize = 4096;  // larger than any path the core builds

// Copies path into out with every backslash turned into a slash; false when
// it does not fit.
inline bool ToNativePath(const char* path, char* out, size_t outSize)
{
    size_t length = strlen(path);
    if (length >= outSize)
        return false;
    for (size_t i = 0; i < length; ++i)
        out[i] = path[i] == '\\' ? '/' : path[i];
    out[length] = '\0';
    return true;
}

#endif
