// The names that Windows keeps for devices: one rule for the page names the
// program makes and for the paths the Win32 side hands to the system.

#include "platform.h"

#include <cstring>

bool IsReservedDeviceName(const char* fileName, bool utf8)
{
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    static const char* const kNumberedDevices[] = {"COM", "LPT"};
    // The superscript digits one, two and three, as code page 1252 spells
    // them: Windows keeps COM\xB9 and LPT\xB2 for ports as well. UTF-8
    // spells them C2 B9, C2 B2 and C2 B3.
    static const char kNumbers[] = "0123456789\xB9\xB2\xB3";
    const size_t kLongestDevice = 7;  // CONOUT$

    // The device is named by the part ahead of the first dot, less trailing
    // spaces, in any letter case (device names are ASCII but for the digits).
    size_t length = strcspn(fileName, ".");
    while (length > 0 && fileName[length - 1] == ' ')
        --length;
    if (utf8 && length == 5 && fileName[3] == '\xC2' && strchr("\xB9\xB2\xB3", fileName[4]) != nullptr)
        length = 4;  // as the one byte of code page 1252
    if (length < 3 || length > kLongestDevice)
        return false;
    char stem[kLongestDevice + 1] = {0};
    for (size_t i = 0; i < length; ++i) {
        char c = utf8 && i == 3 && fileName[3] == '\xC2' ? fileName[4] : fileName[i];
        stem[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }

    for (const char* device : kDevices) {
        if (strcmp(stem, device) == 0)
            return true;
    }
    if (length != 4 || stem[3] == '\0')
        return false;
    for (const char* device : kNumberedDevices) {
        if (strncmp(stem, device, 3) == 0 && strchr(kNumbers, stem[3]) != nullptr)
            return true;
    }
    return false;
}
