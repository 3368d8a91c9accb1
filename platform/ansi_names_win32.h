#ifndef PLATFORM_ANSI_NAMES_WIN32_H
#define PLATFORM_ANSI_NAMES_WIN32_H

// Names the system holds in UTF-16, in the ANSI code page the program works
// in. Windows only: the shell and the seam's Win32 side share it.

#include <string>

// The ANSI form of wide; *misspelt when the code page lacks some character
// of it, which then shows as '?'. Nothing is spelt by a look-alike letter
// ("best fit"): that would name another file.
std::string AnsiName(const wchar_t* wide, bool* misspelt);

#endif
