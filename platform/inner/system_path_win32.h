#ifndef PLATFORM_SYSTEM_PATH_WIN32_H
#define PLATFORM_SYSTEM_PATH_WIN32_H

// The core's paths as the system's wide file functions are given them.
// Windows only: every call of the seam's Win32 side that takes a path takes
// it from here, so that long paths and names that the system would trim
// reach the disk as the core spells them.

#include <cstddef>

// Wide characters for the longest path the core builds (a source's folder
// and name, an index below a 2,046-character folder), its \\?\UNC\ and a NUL.
const size_t kSystemPathSize = 4096;
const size_t kPlainPathLimit = 260;    // MAX_PATH: a plain path must be shorter
const size_t kPlainFolderLimit = 248;  // a folder to make: MAX_PATH less room for an 8.3 name

// path for a wide file function of the system. Shorter than limit, with no
// name that the system would trim (one that ends in a dot or a space) and
// none that it would take for a device (aux.c, CON), it is path as it
// stands, as the ANSI functions would hand it on. Else it
// is path made full and normalized here, behind \\?\ (\\?\UNC\ for
// \\server\share), since the system takes such a path as it stands. A path
// that starts with \\?\ or \\.\ is always taken as it stands. False when
// it does not fit or cannot be made full. With lastNameUtf8 the path's last
// name is UTF-8 (a page of UTF-8 text), the rest in the ANSI code page. Asks
// for no memory: the page writer threads call it.
bool MakeSystemPath(const char* path, wchar_t (&wide)[kSystemPathSize], size_t limit = kPlainPathLimit,
                    bool lastNameUtf8 = false);

// The absolute form of path into full, from the current folder, with "."
// and ".." taken away and every / as \, but each name kept as it is spelt:
// the system's own GetFullPathName drops a name's trailing dots and spaces,
// which would name another file. A path behind \\?\ or \\.\ is copied as it
// stands. False when it does not fit into size bytes.
bool MakeFullPath(const char* path, char* full, size_t size);

#endif
