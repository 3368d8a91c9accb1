// The run's record of pages.

#include "page_record.h"

#include <climits>

namespace {

PageRecord g_record;  // the current run's

}  // namespace

PageRecord& RunPageRecord() { return g_record; }

void ReleasePageRecord()
{
    bool listFolder = g_record.listFolder;
    unsigned long long released = g_record.released + 1;
    g_record = PageRecord();
    g_record.listFolder = listFolder;
    g_record.released = released;
}

void RecordSourceFile(const char* name)
{
    UnlessMemoryRanOut([&] { g_record.sources.emplace_back(name); });
}

int RecordPage(const char* name, const char* fileName)
{
    int number = -1;
    UnlessMemoryRanOut([&] {
        if (g_record.pages.size() >= static_cast<size_t>(INT_MAX))
            throw std::bad_alloc();  // no page number left: the record is as full as memory
        if (g_record.sources.empty())
            g_record.sources.emplace_back();  // a page ahead of any source file
        g_record.pages.push_back({name, fileName != nullptr ? fileName : "", g_record.sources.size() - 1, false, false});
        number = static_cast<int>(g_record.pages.size() - 1);
    });
    return number;
}

void RecordPageFileName(int page, const char* fileName, bool utf8, int firstOfName)
{
    if (page < 0 || static_cast<size_t>(page) >= g_record.pages.size())
        return;  // a page the record could not keep
    PageEntry& entry = g_record.pages[static_cast<size_t>(page)];
    entry.utf8 = utf8;
    entry.firstOfName = firstOfName;
    UnlessMemoryRanOut([&] { entry.fileName = fileName; });  // last: out of memory the record goes
}

void RecordPageLine(int page, unsigned long long line)
{
    if (page >= 0 && static_cast<size_t>(page) < g_record.pages.size())
        g_record.pages[static_cast<size_t>(page)].line = line;
}

int EarlierPageOfName(int page)
{
    if (page < 0 || static_cast<size_t>(page) >= g_record.pages.size())
        return -1;
    return g_record.pages[static_cast<size_t>(page)].firstOfName;
}

void RecordPageOutcome(int page, bool written)
{
    g_record.anyPageWritten = g_record.anyPageWritten || written;
    if (page < 0 || static_cast<size_t>(page) >= g_record.pages.size())
        return;  // a page the record could not keep
    g_record.pages[static_cast<size_t>(page)].written = written;
}
