// The wildcards of the paths a command line names, and what they match.

#include "path_patterns.h"

#include "file_names.h"
#include "platform.h"

#include <cstring>

namespace {

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// The byte as a pattern compares it: folded as the file system folds it,
// and ASCII letters in any case when case is to be ignored.
unsigned char Folded(char c, bool ignoreCase)
{
    unsigned char byte = static_cast<unsigned char>(c);
    if (!ignoreCase)
        return byte;
    byte = FoldedFileNameByte(byte);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool MatchesOne(const char* name, const char* pattern, const char* patternEnd, bool ignoreCase)
{
    // The classic walk with one remembered star: linear enough for names.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        if (pattern < patternEnd && (*pattern == '?' || Folded(*pattern, ignoreCase) == Folded(*name, ignoreCase))) {
            ++pattern;
            ++name;
        } else if (pattern < patternEnd && *pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (pattern < patternEnd && *pattern == '*')
        ++pattern;
    return pattern == patternEnd;
}

}  // namespace

// A path behind \\?\ or \\.\ goes to the system as it stands: its '?' and
// '*' are no wildcards.
bool IsPrefixed(const std::string& path) { return PathPrefixLength(path) > 0; }

// A wildcard in the folder part, which the program does not expand.
bool HasWildcardInFolder(const std::string& path, size_t lastPart)
{
    return !IsPrefixed(path) && HasWildcard(path.substr(0, lastPart));
}

// A wildcard in the last part: a pattern, which the program expands.
bool IsPattern(const std::string& path, size_t lastPart)
{
    return !IsPrefixed(path) && HasWildcard(path.substr(lastPart));
}

// The position just past the path's last separator: where its last part starts.
size_t LastPartStart(const std::string& path)
{
    size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? 0 : separator + 1;
}

bool MatchesPattern(const char* name, const char* patterns, bool ignoreCase)
{
    for (const char* start = patterns;; ++start) {
        const char* end = strchr(start, ';');
        if (end == nullptr)
            end = start + strlen(start);
        // "*.*" is every name, with an extension or without, as on Windows.
        bool everything = end - start == 3 && strncmp(start, "*.*", 3) == 0;
        if (everything || MatchesOne(name, start, end, ignoreCase))
            return true;
        if (*end == '\0')
            return false;
        start = end;
    }
}
