// The run's counts and failures, kept apart from the code that fills them in.

#include "run_state.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <utility>

const char kOutputFolderName[] = "Brindlewright";

char g_folderPrefix[kFolderPrefixSize];
bool g_tagsFound;
int g_filesNotScanned;
int g_pagesTried;
int g_pagesFailed;
bool g_outputFolderRefused;
std::vector<FileNotRead> g_unreadFiles;
std::vector<std::string> g_unwrittenPages;
std::vector<PageReplaced> g_replacedPages;
std::vector<std::string> g_tornIndexes;

namespace {

// Set by RequestStop from whatever thread the stop arrives on; read by the
// run's thread between pages and files.
std::atomic<bool> stopRequested{false};

// Keeps what make gives for the report. Out of memory, making it or keeping
// it, the count alone must do: the report misses a line, its sums stay
// right, and the run goes on.
template <typename Item, typename Make>
void Keep(std::vector<Item>* items, Make make)
{
    try {
        items->push_back(make());
    } catch (const std::bad_alloc&) {
    }
}

// What the report adds to a path not written, for the reason.
std::string ReasonText(NotWrittenReason reason)
{
    switch (reason) {
    case kNameIsLink: return " (a link)";
    case kNameIsFolder: return " (a folder)";
    case kNameIsSpecial: return " (a pipe or a device)";
    default: return std::string();
    }
}

// The report's one line for an output folder that is a link: its pages and
// its index are not written.
std::string RefusedFolderLine()
{
    std::string folder = OutputFolderPath();
    folder.pop_back();  // its trailing backslash
    return folder + " (a link)";
}

template <typename Item>
void Append(std::vector<Item>* to, const std::vector<Item>& items)
{
    for (const Item& item : items)
        Keep(to, [&] { return item; });
}

}  // namespace

void ClearRunState()
{
    g_tagsFound = false;
    g_filesNotScanned = 0;
    g_pagesTried = 0;
    g_pagesFailed = 0;
    g_outputFolderRefused = false;
    g_unreadFiles.clear();
    g_unwrittenPages.clear();
    g_replacedPages.clear();
    g_tornIndexes.clear();
}

void NoteFileNotRead(std::string_view path, std::string_view reason)
{
    ++g_filesNotScanned;
    Keep(&g_unreadFiles, [&] { return FileNotRead{std::string(path), std::string(reason)}; });
}

std::string NameOfFileNotRead(const FileNotRead& file)
{
    size_t separator = file.path.find_last_of("\\/");
    return separator == std::string::npos ? file.path : file.path.substr(separator + 1);
}

bool UnreadFilesAllKept() { return g_unreadFiles.size() == static_cast<size_t>(g_filesNotScanned); }

void NotePageNotWritten(const std::string& path, NotWrittenReason reason)
{
    ++g_pagesFailed;
    if (reason == kOutputFolderIsLink) {
        if (!std::exchange(g_outputFolderRefused, true))
            Keep(&g_unwrittenPages, [&] { return RefusedFolderLine(); });
    } else if (!path.empty()) {  // empty when memory ran out before its path was made
        Keep(&g_unwrittenPages, [&] { return path + ReasonText(reason); });
    }
}

void NoteIndexTorn(const std::string& path)
{
    Keep(&g_tornIndexes, [&] { return path; });
}

void NotePageReplaced(const std::string& path, const std::string& firstName, const std::string& laterName)
{
    Keep(&g_replacedPages, [&] { return PageReplaced{path, firstName, laterName}; });
}

void NoteIndexNotWritten(RunTotals* totals, const char* fileName, NotWrittenReason reason)
{
    ++totals->indexesNotWritten;
    if (reason == kOutputFolderIsLink) {
        if (!std::exchange(g_outputFolderRefused, true))
            Keep(&totals->unwrittenIndexes, [&] { return RefusedFolderLine(); });
    } else {
        Keep(&totals->unwrittenIndexes, [&] { return OutputFolderPath() + fileName + ReasonText(reason); });
    }
}

void NoteIndexPathNotWritten(RunTotals* totals, const std::string& path)
{
    ++totals->indexesNotWritten;
    Keep(&totals->unwrittenIndexes, [&] { return path; });
}

void NoteStartPage(RunTotals* totals, const char* fileName)
{
    Keep(&totals->startPages, [&] { return OutputFolderPath() + fileName; });
}

void AddRunToTotals(RunTotals* totals)
{
    totals->tagsFound = totals->tagsFound || g_tagsFound;
    totals->pagesTried += g_pagesTried;
    totals->pagesFailed += g_pagesFailed;
    totals->filesNotScanned += g_filesNotScanned;
    if (g_pagesTried > g_pagesFailed)
        ++totals->outputFolders;
    if (g_pagesFailed > 0 && totals->foldersWithFailures++ == 0) {
        try {
            totals->firstFailedFolder = OutputFolderPath();
        } catch (const std::bad_alloc&) {
            // the message names no folder
        }
    }
    Append(&totals->unreadFiles, g_unreadFiles);
    Append(&totals->unwrittenPages, g_unwrittenPages);
    Append(&totals->replacedPages, g_replacedPages);
    Append(&totals->tornIndexes, g_tornIndexes);
}

void AddTotals(RunTotals* totals, const RunTotals& more)
{
    totals->tagsFound = totals->tagsFound || more.tagsFound;
    totals->pagesTried += more.pagesTried;
    totals->pagesFailed += more.pagesFailed;
    totals->filesNotScanned += more.filesNotScanned;
    totals->outputFolders += more.outputFolders;
    totals->indexesNotWritten += more.indexesNotWritten;
    if (totals->foldersWithFailures == 0 && more.foldersWithFailures > 0)
        totals->firstFailedFolder = more.firstFailedFolder;
    totals->foldersWithFailures += more.foldersWithFailures;
    Append(&totals->unreadFiles, more.unreadFiles);
    Append(&totals->unwrittenPages, more.unwrittenPages);
    Append(&totals->unwrittenIndexes, more.unwrittenIndexes);
    Append(&totals->replacedPages, more.replacedPages);
    Append(&totals->tornIndexes, more.tornIndexes);
    Append(&totals->startPages, more.startPages);
    totals->stopped = totals->stopped || more.stopped;
}

void RequestStop() { stopRequested.store(true); }

bool StopRequested() { return stopRequested.load(); }

void ClearStopRequest() { stopRequested.store(false); }

bool SomethingFailed(const RunTotals& totals)
{
    return totals.pagesFailed > 0 || totals.filesNotScanned > 0 || totals.indexesNotWritten > 0 ||
           !totals.tornIndexes.empty();
}

std::string OutputFolderPath()
{
    char path[kOutputFolderPathSize];
    (void)BuildOutputPath("", path, sizeof path);  // "Brindlewright\" alone before any run
    return path;
}

int BuildOutputPath(const char* name, char* path, size_t size)
{
    int length = snprintf(path, size, "%s%s\\%s", g_folderPrefix, kOutputFolderName, name);
    if (length < 0 || static_cast<size_t>(length) >= size || g_folderPrefix[0] == '\0')
        return -1;  // never a path relative to wherever the process stands
    return length;
}
