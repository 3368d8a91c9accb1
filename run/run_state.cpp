// The run's counts and failures, kept apart from the code that fills them in.

#include "run_state.h"

#include <new>

const char kOutputFolderName[] = "Brindlewright";

char* g_folderPrefix;
bool g_tagsFound;
int g_filesNotScanned;
int g_pagesTried;
int g_pagesFailed;
bool g_outputFolderMade;
std::vector<std::string> g_unreadFiles;
std::vector<std::string> g_unwrittenPages;

void ClearRunState()
{
    g_tagsFound = false;
    g_filesNotScanned = 0;
    g_pagesTried = 0;
    g_pagesFailed = 0;
    g_outputFolderMade = false;  // the run's first page makes it
    g_unreadFiles.clear();
    g_unwrittenPages.clear();
}

// Keeps a failure's path for the report. Out of memory, the count alone
// must do: the run goes on.
void KeepPath(std::vector<std::string>* paths, const std::string& path)
{
    try {
        paths->push_back(path);
    } catch (const std::bad_alloc&) {
        // the report misses a line; its sums stay right
    }
}

void NoteFileNotRead(const std::string& path)
{
    ++g_filesNotScanned;
    KeepPath(&g_unreadFiles, path);
}

void NotePageNotWritten(const std::string& path)
{
    ++g_pagesFailed;
    KeepPath(&g_unwrittenPages, path);
}

void AddRunToTotals(RunTotals* totals)
{
    totals->tagsFound = totals->tagsFound || g_tagsFound;
    totals->pagesTried += g_pagesTried;
    totals->pagesFailed += g_pagesFailed;
    totals->filesNotScanned += g_filesNotScanned;
    if (g_pagesTried > g_pagesFailed)
        ++totals->outputFolders;
    if (g_pagesFailed > 0 && totals->foldersWithFailures++ == 0)
        totals->firstFailedFolder = OutputFolderPath();
    totals->unreadFiles.insert(totals->unreadFiles.end(), g_unreadFiles.begin(), g_unreadFiles.end());
    totals->unwrittenPages.insert(totals->unwrittenPages.end(), g_unwrittenPages.begin(), g_unwrittenPages.end());
}

std::string OutputFolderPath()
{
    return std::string(g_folderPrefix != nullptr ? g_folderPrefix : "") + kOutputFolderName + "\\";
}
