#ifndef CMDLINE_PATH_PATTERNS_H
#define CMDLINE_PATH_PATTERNS_H

// The wildcards of the paths a command line names: where a path's last part
// starts, whether it is a pattern (a wildcard there) or has one where none
// is expanded (in a folder part), and which names a pattern matches. A path
// behind \\?\ or \\.\ has no wildcards: it goes to the system as it stands.

#include <cstddef>
#include <string>

// A path behind \\?\ or \\.\, whose '?' and '*' are no wildcards.
bool IsPrefixed(const std::string& path);

// A wildcard in the folder part (before lastPart), which the program does
// not expand.
bool HasWildcardInFolder(const std::string& path, size_t lastPart);

// A wildcard in the last part, which starts at lastPart: a pattern, which
// the program expands.
bool IsPattern(const std::string& path, size_t lastPart);

// The position just past the path's last separator: where its last part starts.
size_t LastPartStart(const std::string& path);

// Whether name matches a pattern of * and ? (or several, split by ';').
bool MatchesPattern(const char* name, const char* patterns, bool ignoreCase);

#endif
