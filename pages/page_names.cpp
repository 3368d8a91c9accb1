// The names given so far, by the form the file system compares them in.

#include "page_names.h"

#include "page_record.h"
#include "platform.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

const char kPageExtension[] = ".html";

struct GivenNames {
    std::unordered_map<std::string, int> pages;  // each name given, by its key: the entry it went to
    std::unordered_map<std::string, long> next;  // each name numbered, by its key: the number to try next
};

GivenNames g_given;  // the current run's

}  // namespace

void GivePageFileName(char* fileName, size_t size, bool utf8, int entry, int* firstOfName)
{
    *firstOfName = -1;
    const size_t length = strlen(fileName);
    const size_t baseLength = length - strlen(kPageExtension);
    UnlessMemoryRanOut([&] {
        std::string key = PlatformFileNameKey(fileName, utf8);
        if (g_given.pages.empty())
            g_given.pages.reserve(256);  // the pages of a folder, as a rule
        auto given = g_given.pages.find(key);
        if (given == g_given.pages.end()) {
            g_given.pages.emplace(std::move(key), entry);
            return;
        }
        int first = given->second;
        // Each name's numbers go on from the last one given, so that a name
        // a thousand pages share costs no more than one.
        long& number = g_given.next.emplace(std::move(key), 2).first->second;
        for (;; ++number) {
            int made = snprintf(fileName + baseLength, size - baseLength, " (%ld)%s", number, kPageExtension);
            if (made < 0 || static_cast<size_t>(made) >= size - baseLength) {
                memcpy(fileName + baseLength, kPageExtension, sizeof kPageExtension);
                return;  // no room for a number: too long to be written anyway
            }
            if (g_given.pages.emplace(PlatformFileNameKey(fileName, utf8), entry).second) {
                ++number;
                *firstOfName = first;
                return;
            }
        }
    });
    if (RunPageRecord().incomplete) {
        // Memory ran out: no name is numbered from here on.
        g_given = GivenNames();
        memcpy(fileName + baseLength, kPageExtension, sizeof kPageExtension);
        *firstOfName = -1;
    }
}

void ForgetPageNames() { g_given = GivenNames(); }
