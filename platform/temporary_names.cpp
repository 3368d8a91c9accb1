// The temporaries' names, made and read back.

#include "temporary_names.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<unsigned long> g_temporaries;  // made by this process so far: the next name's number

bool SameLetter(char a, char b, bool ignoreCase)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return ignoreCase ? lower(a) == lower(b) : a == b;
}

// Takes text off the start of *name; false when *name does not start so.
bool Take(const char** name, const char* text, bool ignoreCase)
{
    const char* at = *name;
    for (; *text != '\0'; ++text, ++at) {
        if (*at == '\0' || !SameLetter(*at, *text, ignoreCase))
            return false;
    }
    *name = at;
    return true;
}

// The digits at the start of *name in base (10 or 16), taken off it; false
// when there are none, or they do not fit.
bool TakeNumber(const char** name, unsigned base, unsigned long long* number)
{
    const char* at = *name;
    *number = 0;
    for (;; ++at) {
        char c = *at;
        int digit = c >= '0' && c <= '9'             ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
        if (digit < 0)
            break;
        if (*number > (~0ull - static_cast<unsigned>(digit)) / base)
            return false;
        *number = *number * base + static_cast<unsigned>(digit);
    }
    if (at == *name)
        return false;
    *name = at;
    return true;
}

}  // namespace

void NextTemporaryName(char (&name)[kTemporaryNameSize], unsigned long process, unsigned long long start)
{
    snprintf(name, sizeof name, "%s%lu-%llx-%lu%s", kTemporaryStart, process, start, g_temporaries++, kTemporaryEnd);
}

bool ReadTemporaryName(const char* name, bool ignoreCase, unsigned long* process, unsigned long long* start)
{
    unsigned long long id = 0;
    unsigned long long number = 0;
    if (!Take(&name, kTemporaryStart, ignoreCase) || !TakeNumber(&name, 10, &id) || id == 0 ||
        id > static_cast<unsigned long>(-1) || !Take(&name, "-", false) || !TakeNumber(&name, 16, start) ||
        !Take(&name, "-", false) || !TakeNumber(&name, 10, &number) || !Take(&name, kTemporaryEnd, ignoreCase) ||
        *name != '\0')
        return false;
    *process = static_cast<unsigned long>(id);
    return true;
}
