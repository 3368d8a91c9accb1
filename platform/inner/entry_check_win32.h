#ifndef PLATFORM_ENTRY_CHECK_WIN32_H
#define PLATFORM_ENTRY_CHECK_WIN32_H

// Windows only: whether an opened file is where its name says.

#include "platform.h"

#include <windows.h>

// True when the final path of the opened handle is the entry name of the
// opened output folder, letter case aside, the name UTF-8 when utf8Name
// (platform/page_file_win32.cpp).
bool IsFileOfFolder(HANDLE handle, const PlatformFolder* folder, const char* name, bool utf8Name = false);

#endif
