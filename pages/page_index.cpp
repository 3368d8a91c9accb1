// The run's record of pages and the index page. The record is a few growing
// blocks: one of texts (names back to back), one of page entries, and a hash
// table from file names to the entry that holds each file now.

#include "page_index.h"

#include "page_writer.h"
#include "platform.h"
#include "run_state.h"
#include "text_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kIndexFileName[] = "index.htm";

namespace {

const uint32_t kNoText = UINT32_MAX;                 // an offset that names no text
const size_t kFirstTextsSize = 64 * 1024;            // bytes of names at first
const size_t kFirstEntrySize = 1024;                 // entries at first
const size_t kFirstSlotCount = 1024;                 // hash slots at first, a power of two
const size_t kIndexPathSize = kFolderPrefixSize + 32;  // prefix, folder name, index name
const size_t kEscapeChunkSize = 256;                 // escaped bytes gathered per write

enum PageState : unsigned char { kPageOpen, kPageWritten, kPageNotWritten, kPageReplaced };

struct PageEntry {
    uint32_t name;      // page name, an offset into the texts
    uint32_t fileName;  // kNoText when the page was never opened
    uint32_t source;    // name of the source file that gave it
    PageState state;
};

struct PageRecord {
    char* texts;           // NUL-terminated names, back to back
    size_t textsUsed;
    size_t textsSize;
    PageEntry* entries;    // in the order the run met the pages
    size_t entryCount;
    size_t entrySize;
    uint32_t* slots;       // entry index + 1 per file name, 0 for a free slot
    size_t slotCount;
    size_t slotsUsed;
    uint32_t source;       // the source file being scanned
    size_t pagesWritten;   // pages written and not replaced since
    bool ignoreCase;       // file names differing in case are one file
    bool incomplete;       // memory ran out: the record misses pages
};

PageRecord g_record;  // the current run's pages

// The number of items, at least needed, that a block of size items grows to
// by doubling; 0 when its bytes would not be countable.
size_t GrownSize(size_t size, size_t needed, size_t itemSize, size_t firstSize)
{
    size_t grown = size > 0 ? size : firstSize;
    while (grown < needed) {
        if (grown > SIZE_MAX / 2)
            return 0;
        grown *= 2;
    }
    return grown <= SIZE_MAX / itemSize ? grown : 0;
}

// Copies text into the texts block and gives its offset; kNoText when it
// cannot be kept.
uint32_t KeepText(const char* text)
{
    size_t length = strlen(text) + 1;
    size_t needed = g_record.textsUsed + length;
    if (needed >= kNoText) {
        g_record.incomplete = true;
        return kNoText;
    }
    if (needed > g_record.textsSize) {
        size_t size = GrownSize(g_record.textsSize, needed, 1, kFirstTextsSize);
        char* grown = size > 0 ? static_cast<char*>(realloc(g_record.texts, size)) : nullptr;
        if (grown == nullptr) {
            g_record.incomplete = true;
            return kNoText;
        }
        g_record.texts = grown;
        g_record.textsSize = size;
    }
    uint32_t offset = static_cast<uint32_t>(g_record.textsUsed);
    memcpy(g_record.texts + offset, text, length);
    g_record.textsUsed = needed;
    return offset;
}

// Makes room for one more entry; false when memory runs out.
bool MakeEntryRoom()
{
    if (g_record.entryCount < g_record.entrySize)
        return true;
    size_t size = GrownSize(g_record.entrySize, g_record.entryCount + 1, sizeof(PageEntry), kFirstEntrySize);
    PageEntry* grown = size > 0 ? static_cast<PageEntry*>(realloc(g_record.entries, size * sizeof(PageEntry))) : nullptr;
    if (grown == nullptr)
        return false;
    g_record.entries = grown;
    g_record.entrySize = size;
    return true;
}

const char* TextAt(uint32_t offset)
{
    return offset == kNoText || g_record.texts == nullptr ? "" : g_record.texts + offset;
}

char FoldCase(char c)
{
    return g_record.ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// FNV-1a over the file name as the file system compares it.
uint32_t HashFileName(const char* name)
{
    uint32_t hash = 2166136261u;
    for (; *name != '\0'; ++name) {
        hash ^= static_cast<unsigned char>(FoldCase(*name));
        hash *= 16777619u;
    }
    return hash;
}

bool SameFileName(const char* a, const char* b)
{
    for (; *a != '\0' && FoldCase(*a) == FoldCase(*b); ++a, ++b) {
    }
    return FoldCase(*a) == FoldCase(*b);
}

// The slot that holds fileName, or the free slot where it would go.
uint32_t* FindSlot(uint32_t* slots, size_t slotCount, const char* fileName)
{
    size_t mask = slotCount - 1;
    for (size_t i = HashFileName(fileName) & mask;; i = (i + 1) & mask) {
        if (slots[i] == 0 || SameFileName(TextAt(g_record.entries[slots[i] - 1].fileName), fileName))
            return &slots[i];
    }
}

// Keeps the table at most half full, so that probes stay short.
bool MakeSlotRoom()
{
    if ((g_record.slotsUsed + 1) * 2 <= g_record.slotCount)
        return true;
    size_t newCount = g_record.slotCount > 0 ? g_record.slotCount * 2 : kFirstSlotCount;
    uint32_t* slots = static_cast<uint32_t*>(calloc(newCount, sizeof *slots));
    if (slots == nullptr)
        return false;
    for (size_t i = 0; i < g_record.slotCount; ++i) {
        uint32_t held = g_record.slots[i];
        if (held != 0)
            *FindSlot(slots, newCount, TextAt(g_record.entries[held - 1].fileName)) = held;
    }
    free(g_record.slots);
    g_record.slots = slots;
    g_record.slotCount = newCount;
    return true;
}

// Entry index now holds its file: an earlier page of that file name is gone.
void ClaimFileName(size_t index)
{
    if (!MakeSlotRoom()) {
        g_record.incomplete = true;
        return;
    }
    uint32_t* slot = FindSlot(g_record.slots, g_record.slotCount, TextAt(g_record.entries[index].fileName));
    if (*slot == 0) {
        ++g_record.slotsUsed;
    } else {
        PageEntry* earlier = &g_record.entries[*slot - 1];
        if (earlier->state == kPageWritten)
            --g_record.pagesWritten;
        earlier->state = kPageReplaced;
    }
    *slot = static_cast<uint32_t>(index + 1);
}

void ReleaseRecord()
{
    free(g_record.texts);
    free(g_record.entries);
    free(g_record.slots);
    memset(&g_record, 0, sizeof g_record);
    g_record.source = kNoText;
}

// Writes text with the bytes that HTML gives a meaning to as entities, or,
// for a link target, every byte outside letters, digits and -._~ as %XX.
void WriteEscaped(TextWriter* writer, const char* text, bool linkTarget)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    char chunk[kEscapeChunkSize];
    size_t used = 0;
    for (; *text != '\0'; ++text) {
        if (used + 8 > sizeof chunk) {
            chunk[used] = '\0';
            WriteText(writer, chunk);
            used = 0;
        }
        unsigned char c = static_cast<unsigned char>(*text);
        const char* entity = nullptr;
        if (linkTarget) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         strchr("-._~", c) != nullptr;
            if (!plain) {
                chunk[used++] = '%';
                chunk[used++] = kHexDigits[c >> 4];
                chunk[used++] = kHexDigits[c & 15];
                continue;
            }
        } else if (c == '&') {
            entity = "&amp;";
        } else if (c == '<') {
            entity = "&lt;";
        } else if (c == '>') {
            entity = "&gt;";
        } else if (c == '"') {
            entity = "&quot;";
        }
        if (entity != nullptr) {
            size_t length = strlen(entity);
            memcpy(chunk + used, entity, length);
            used += length;
        } else {
            chunk[used++] = static_cast<char>(c);
        }
    }
    chunk[used] = '\0';
    WriteText(writer, chunk);
}

// The index in the pages' look: the title in large bold type, each source
// file as a heading, its pages indented under it.
void WriteIndexPage(TextWriter* writer, const char* folder)
{
    WriteText(writer, "<html>\n<head><title>Brindlewright - ");
    WriteEscaped(writer, folder, false);
    WriteText(writer, "</title></head>\n<body>\n<p  style=\"font-size: 12pt\">\n"
                      "<font style=\"font-size: 14pt\"><b>Brindlewright - ");
    WriteEscaped(writer, folder, false);
    WriteText(writer, "</b></font><br>\n");

    uint32_t shownSource = kNoText;
    bool anyShown = false;
    for (size_t i = 0; i < g_record.entryCount; ++i) {
        const PageEntry& entry = g_record.entries[i];
        if (entry.state == kPageReplaced)
            continue;
        if (!anyShown || entry.source != shownSource) {
            WriteText(writer, "<br><b>");
            WriteEscaped(writer, TextAt(entry.source), false);
            WriteText(writer, "</b><br>\n");
            shownSource = entry.source;
            anyShown = true;
        }
        WriteText(writer, "<font style=\"margin-left: 30px\">");
        if (entry.state == kPageWritten) {
            WriteText(writer, "<a href=\"");
            WriteEscaped(writer, TextAt(entry.fileName), true);
            WriteText(writer, "\">");
            WriteEscaped(writer, TextAt(entry.name), false);
            WriteText(writer, "</a>");
        } else {
            WriteEscaped(writer, TextAt(entry.name), false);
            WriteText(writer, " (not written)");
        }
        WriteText(writer, "</font><br>\n");
    }
    WriteText(writer, "<br></p>\n</body>\n</html>\n");
}

}  // namespace

void StartPageIndex()
{
    ReleaseRecord();
    g_record.ignoreCase = PlatformFileNamesIgnoreCase();
}

void RecordSourceFile(const char* name)
{
    g_record.source = KeepText(name);
}

int RecordPage(const char* name, const char* fileName)
{
    if (!MakeEntryRoom() || g_record.entryCount >= INT32_MAX) {
        g_record.incomplete = true;
        return -1;
    }
    PageEntry* entry = &g_record.entries[g_record.entryCount];
    entry->source = g_record.source;
    entry->name = KeepText(name);
    entry->fileName = fileName != nullptr ? KeepText(fileName) : kNoText;
    entry->state = kPageOpen;
    return static_cast<int>(g_record.entryCount++);
}

void RecordPageOutcome(int page, bool opened, bool written)
{
    if (page < 0 || static_cast<size_t>(page) >= g_record.entryCount)
        return;  // a page the record could not keep
    PageEntry* entry = &g_record.entries[page];
    if (opened && entry->fileName != kNoText)
        ClaimFileName(static_cast<size_t>(page));
    entry->state = opened && written ? kPageWritten : kPageNotWritten;
    if (entry->state == kPageWritten)
        ++g_record.pagesWritten;
}

void FinishPageIndex(const char* folder)
{
    char path[kIndexPathSize];
    int length = snprintf(path, sizeof path, "%s%s\\%s", g_folderPrefix != nullptr ? g_folderPrefix : "",
                          kOutputFolderName, kIndexFileName);
    bool fits = length > 0 && static_cast<size_t>(length) < sizeof path && g_folderPrefix != nullptr &&
                g_folderPrefix[0] != '\0';

    if (fits && g_record.pagesWritten > 0) {
        if (g_record.incomplete) {
            (void)PlatformRemoveFile(path);  // an index that misses pages would mislead
        } else if (FILE* file = PlatformOpenFile(path, "wb")) {
            TextWriter writer;
            StartTextWriter(&writer, file);
            WriteIndexPage(&writer, folder);
            if (!FinishTextWriter(&writer))
                (void)PlatformRemoveFile(path);  // a cut-short index is worse than none
        }
    }
    ReleaseRecord();
}
