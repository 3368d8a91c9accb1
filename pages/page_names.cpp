// A page's file name, and the names given so far in the run, by the form
// the file system compares them in.

#include "page_names.h"

#include "output_names.h"
#include "page_record.h"
#include "platform.h"
#include "utf8_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The names given are kept by a hash of their keys, and a hash that comes
// again is told from another name by the key of the page it went to, made
// anew from the record: a run of 20,000 pages keeps no copy of their names.
struct GivenNames {
    std::unordered_multimap<uint64_t, int> pages;  // the hash of each name given: the entry it went to
    std::unordered_map<std::string, long> next;    // each name numbered, by its key: the number to try next
    unsigned long long record = 0;                 // of the record they go with (PageRecord::released)
};

GivenNames g_given;  // the current run's

// FNV-1a over the key's bytes.
uint64_t HashOf(const std::string& key)
{
    uint64_t hash = 14695981039346656037ull;
    for (char c : key)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// The entry of the page the name of key (hash) was given to; -1 when none was.
int PageGiven(const std::string& key, uint64_t hash)
{
    auto pages = g_given.pages.equal_range(hash);
    const std::vector<PageEntry>& recorded = RunPageRecord().pages;
    for (auto page = pages.first; page != pages.second; ++page) {
        size_t at = static_cast<size_t>(page->second);
        // A page whose name is not recorded is taken for this name: better a
        // number too many than a page lost.
        if (at >= recorded.size() || PlatformFileNameKey(recorded[at].fileName, recorded[at].utf8) == key)
            return page->second;
    }
    return -1;
}

}  // namespace

char* SanitizePageName(char* text)
{
    for (char* p = text; *p != '\0'; ++p) {
        // No Windows file system holds a control character in a name: a tab
        // left behind a name, or a CR of a CR CR LF line end, would lose the
        // page.
        if (static_cast<unsigned char>(*p) < 32) {
            *p = '_';
            continue;
        }
        switch (*p) {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            *p = '_';
            break;
        default:
            break;
        }
    }
    return text;
}

void MakePageFileName(const char* name, bool utf8, char (&fileName)[kPageFileNameSize])
{
    size_t length = strnlen(name, kPageNameSize - 1);
    memcpy(fileName + 1, name, length);
    memcpy(fileName + 1 + length, kPageFileEnd, sizeof kPageFileEnd);
    SanitizePageName(fileName + 1);
    if (utf8)
        ReplaceNonUtf8(fileName + 1, '_');  // a page marked UTF-8 may hold bytes of none
    bool device = IsReservedDeviceName(fileName + 1, utf8);
    if (device)
        fileName[0] = '_';
    else
        memmove(fileName, fileName + 1, length + sizeof kPageFileEnd);
}

void GivePageFileName(char* fileName, size_t size, bool utf8, int entry, int* firstOfName)
{
    *firstOfName = -1;
    if (g_given.record != RunPageRecord().released)
        ForgetPageNames();  // given in a record released since
    const size_t length = strlen(fileName);
    const size_t baseLength = length - strlen(kPageFileEnd);
    UnlessMemoryRanOut([&] {
        if (entry < 0)
            throw std::bad_alloc();  // a page the record could not keep: it is as full as memory
        std::string key = PlatformFileNameKey(fileName, utf8);
        uint64_t hash = HashOf(key);
        int first = PageGiven(key, hash);
        if (first < 0) {
            g_given.pages.emplace(hash, entry);
            return;
        }
        // Each name's numbers go on from the last one given, so that a name
        // a thousand pages share costs no more than one.
        long& number = g_given.next.emplace(std::move(key), 2).first->second;
        for (;; ++number) {
            int made = snprintf(fileName + baseLength, size - baseLength, " (%ld)%s", number, kPageFileEnd);
            if (made < 0 || static_cast<size_t>(made) >= size - baseLength) {
                memcpy(fileName + baseLength, kPageFileEnd, sizeof kPageFileEnd);
                return;  // no room for a number: too long to be written anyway
            }
            std::string numbered = PlatformFileNameKey(fileName, utf8);
            uint64_t numberedHash = HashOf(numbered);
            if (PageGiven(numbered, numberedHash) < 0) {
                g_given.pages.emplace(numberedHash, entry);
                ++number;
                *firstOfName = first;
                return;
            }
        }
    });
    if (RunPageRecord().incomplete) {
        // Memory ran out: no name is numbered from here on.
        g_given = GivenNames();
        memcpy(fileName + baseLength, kPageFileEnd, sizeof kPageFileEnd);
        *firstOfName = -1;
    }
}

void ForgetPageNames()
{
    g_given = GivenNames();
    g_given.record = RunPageRecord().released;
}
