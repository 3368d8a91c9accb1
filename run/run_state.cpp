// The run's counts and failures, kept apart from the code that fills them in.

#include "run_state.h"

#include "output_names.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <utility>

char g_folderPrefix[kFolderPrefixSize];
size_t g_namedPrefixLength;
bool g_tagsFound;
int g_filesNotScanned;
int g_pagesTried;
int g_pagesFailed;

namespace {

// Set by RequestStop from whatever thread the stop arrives on; read by the
// run's thread between pages and files.
std::atomic<bool> stopRequested{false};

RunTotals runSoFar;              // the run under way, but for its counts
bool outputFolderRefused;        // the output folder is a link: nothing goes into it, and the report names it once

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

// Why a file was not written, as the report says it.
const char* ReasonText(NotWrittenReason reason)
{
    switch (reason) {
    case kOutputFolderIsLink: return "a link";
    case kNameIsLink: return "a link";
    case kNameIsFolder: return "a folder";
    case kNameIsSpecial: return "a pipe or a device";
    case kFileInTheWay: return "a file in the way";
    case kReadOnly: return "read-only";
    case kDiskFull: return "the disk is full";
    case kOutOfMemory: return "memory ran out";
    case kPathTooLong: return "the path is too long";
    case kHeldByProgram: return "another program holds it";
    case kLockHeld: return "another run holds functions.lock";
    case kLockIsLink: return "functions.lock is a link";
    case kLockIsFolder: return "functions.lock is a folder";
    case kLockIsSpecial: return "functions.lock is a pipe or a device";
    case kNameTooLong: return "the name is longer than 255 characters";
    case kNameShortened: return "the file system shortened the name";
    case kNoReason: break;
    }
    return "the system refused it";
}

// The report's one line for an output folder that is a link: its pages and
// its index are not written.
std::string RefusedFolderLine()
{
    std::string folder = OutputFolderPath();
    folder.pop_back();  // its trailing backslash
    return NotWrittenLine(folder, kOutputFolderIsLink);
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
    g_namedPrefixLength = 0;  // the run's folder itself, until the run says otherwise
    g_tagsFound = false;
    g_filesNotScanned = 0;
    g_pagesTried = 0;
    g_pagesFailed = 0;
    outputFolderRefused = false;
    runSoFar = RunTotals();
}

void NoteFileNotRead(std::string_view path, std::string_view reason)
{
    ++g_filesNotScanned;
    Keep(&runSoFar.unreadFiles, [&] { return FileNotRead{std::string(path), std::string(reason)}; });
}

std::string NameOfFileNotRead(const FileNotRead& file)
{
    size_t separator = file.path.find_last_of("\\/");
    return separator == std::string::npos ? file.path : file.path.substr(separator + 1);
}

bool UnreadFilesAllKept() { return runSoFar.unreadFiles.size() == static_cast<size_t>(g_filesNotScanned); }

void NotePageNotWritten(const std::string& path, NotWrittenReason reason)
{
    ++g_pagesFailed;
    if (reason == kOutputFolderIsLink) {
        if (!std::exchange(outputFolderRefused, true))
            Keep(&runSoFar.unwrittenPages, [&] { return RefusedFolderLine(); });
    } else if (!path.empty()) {  // empty when memory ran out before its path was made
        Keep(&runSoFar.unwrittenPages, [&] { return NotWrittenLine(path, reason); });
    }
}

void NoteIndexTorn(const std::string& path)
{
    Keep(&runSoFar.tornIndexes, [&] { return path; });
}

void NoteTagWarning(int id, std::string_view source, unsigned long long line, std::string_view text)
{
    ++runSoFar.warningCount;
    Keep(&runSoFar.warnings, [&] { return TagWarning{id, std::string(source), line, std::string(text)}; });
}

void NoteTagWarningUntold() { ++runSoFar.warningCount; }

void SortTagWarningsFrom(size_t first)
{
    std::vector<TagWarning>& warnings = runSoFar.warnings;
    if (first >= warnings.size())
        return;
    // An insertion sort of moves alone, which asks for no memory: the lines
    // are in order but for a page's few warnings told when it is named,
    // each moved back over its own page's lines only.
    auto before = [](const TagWarning& a, const TagWarning& b) { return a.line != b.line ? a.line < b.line : a.id < b.id; };
    for (size_t i = first + 1; i < warnings.size(); ++i) {
        for (size_t j = i; j > first && before(warnings[j], warnings[j - 1]); --j)
            std::swap(warnings[j], warnings[j - 1]);
    }
}

void NoteListTorn(const std::string& path)
{
    Keep(&runSoFar.tornLists, [&] { return path; });
}

std::string NotWrittenLine(const std::string& path, NotWrittenReason reason)
{
    return path + " (" + ReasonText(reason) + ")";
}

void NotePageUnchanged() { ++runSoFar.pagesUnchanged; }

const RunTotals& RunSoFar() { return runSoFar; }

void NoteIndexNotWritten(const char* fileName, NotWrittenReason reason, bool startPage)
{
    RunTotals* totals = &runSoFar;
    ++totals->indexesNotWritten;
    if (reason == kOutputFolderIsLink && !std::exchange(outputFolderRefused, true))
        Keep(&totals->unwrittenIndexes, [&] { return RefusedFolderLine(); });
    if (reason != kOutputFolderIsLink || startPage)
        Keep(&totals->unwrittenIndexes, [&] { return NotWrittenLine(OutputFolderPath() + fileName, reason); });
}

void NoteIndexPathNotWritten(const std::string& path, NotWrittenReason reason)
{
    RunTotals* totals = &runSoFar;
    ++totals->indexesNotWritten;
    Keep(&totals->unwrittenIndexes, [&] { return NotWrittenLine(path, reason); });
}

void NoteStartPage(const char* fileName)
{
    Keep(&runSoFar.startPages, [&] { return OutputFolderPath() + fileName; });
}

RunTotals TotalsOfRun()
{
    RunTotals run;
    run.tagsFound = g_tagsFound;
    run.pagesTried = g_pagesTried;
    run.pagesFailed = g_pagesFailed;
    run.filesNotScanned = g_filesNotScanned;
    run.outputFolders = g_pagesTried > g_pagesFailed ? 1 : 0;
    if (g_pagesFailed > 0) {
        run.foldersWithFailures = 1;
        try {
            run.firstFailedFolder = OutputFolderPath();
        } catch (const std::bad_alloc&) {
            // the message names no folder
        }
    }
    AddTotals(&run, runSoFar);
    return run;
}

void AddTotals(RunTotals* totals, const RunTotals& more)
{
    totals->tagsFound = totals->tagsFound || more.tagsFound;
    totals->pagesTried += more.pagesTried;
    totals->pagesFailed += more.pagesFailed;
    totals->pagesUnchanged += more.pagesUnchanged;
    totals->filesNotScanned += more.filesNotScanned;
    totals->outputFolders += more.outputFolders;
    totals->indexesNotWritten += more.indexesNotWritten;
    if (totals->foldersWithFailures == 0 && more.foldersWithFailures > 0)
        totals->firstFailedFolder = more.firstFailedFolder;
    totals->foldersWithFailures += more.foldersWithFailures;
    Append(&totals->unreadFiles, more.unreadFiles);
    Append(&totals->unwrittenPages, more.unwrittenPages);
    Append(&totals->unwrittenIndexes, more.unwrittenIndexes);
    Append(&totals->tornIndexes, more.tornIndexes);
    Append(&totals->tornLists, more.tornLists);
    Append(&totals->startPages, more.startPages);
    totals->stopped = totals->stopped || more.stopped;
    totals->warningCount += more.warningCount;
    Append(&totals->warnings, more.warnings);
}

void AddTotals(RunTotals* totals, RunTotals&& more)
{
    std::vector<TagWarning> warnings;
    warnings.swap(more.warnings);
    AddTotals(totals, static_cast<const RunTotals&>(more));
    if (totals->warnings.empty()) {
        totals->warnings.swap(warnings);
        return;
    }
    for (TagWarning& warning : warnings)
        Keep(&totals->warnings, [&] { return std::move(warning); });
}

void RequestStop() { stopRequested.store(true); }

bool StopRequested() { return stopRequested.load(); }

void ClearStopRequest() { stopRequested.store(false); }

bool SomethingFailed(const RunTotals& totals)
{
    return totals.pagesFailed > 0 || totals.filesNotScanned > 0 || totals.indexesNotWritten > 0 ||
           !totals.tornIndexes.empty() || !totals.tornLists.empty() || !totals.unwrittenLog.empty();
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
