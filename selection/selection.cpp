// The selection list, its folder prefix and the run over the chosen files.

#include "selection.h"

#include "function_list.h"
#include "output_names.h"
#include "page_index.h"
#include "page_queue.h"
#include "page_record.h"
#include "page_writer.h"
#include "scanner.h"
#include "tree_place.h"

#include <cstring>

#include <string>
#include <string_view>
#include <utility>

char g_selection[kSelectionSize];

namespace {

// Whether the list's folder of folderLength characters is within the limit.
bool FolderFits(const char* list, int folderLength)
{
    size_t prefix = PathPrefixLength(std::string_view(list, static_cast<size_t>(folderLength)));
    return static_cast<size_t>(folderLength) - prefix <= static_cast<size_t>(kMaxFolderLength);
}

// Length of the list's string at offset; -1 when no string starts there: the
// offset is past the buffer, or the string has no NUL inside the buffer.
int ListStringLength(const char* list, int offset)
{
    if (offset >= kSelectionSize)
        return -1;
    const void* nul = memchr(list + offset, '\0', static_cast<size_t>(kSelectionSize - offset));
    if (nul == nullptr)
        return -1;
    return static_cast<int>(static_cast<const char*>(nul) - (list + offset));
}

// The name, as a path behind the list's folder, counts as not read.
void NoteNameNotRead(const char* list, int folderLength, const char* name, const char* reason)
{
    try {
        NoteFileNotRead(std::string(list, static_cast<size_t>(folderLength)) + "\\" + name, reason);
    } catch (const std::bad_alloc&) {
        ++g_filesNotScanned;  // the path could not be made: the count stays right
    }
}

// Every name from offset on counts as not read.
void NoteNamesNotRead(const char* list, int folderLength, int offset, const char* reason)
{
    for (int length; (length = ListStringLength(list, offset)) > 0; offset += length + 1)
        NoteNameNotRead(list, folderLength, list + offset, reason);
}

// The run's end, where its folder stands among the trees of the runs.
RunTotals FinishRunAt(const char* folder, const FolderInTrees& at)
{
    FinishPageWriting();  // every page's outcome is in the record before the index
    NotWrittenReason problem = kNoReason;
    FunctionListOutcome list;
    IndexOutcome index = FinishPageIndex(folder, at, &problem, &list);
    ReleaseRunOutputFolder();
    bool startPage = IsTreeTop(at);
    if (index == kIndexNotWritten)
        NoteIndexNotWritten(kIndexFileName, problem, startPage);
    else if (index == kIndexWritten && startPage)
        NoteStartPage(kIndexFileName);
    if (list.notWritten)
        NoteIndexPathNotWritten(list.path, list.problem);
    return TotalsOfRun();
}

// Why the files of a source folder that could not be opened are not read;
// empty when the system said nothing more than for a file.
const char* UnreadReason(FolderOpening opened)
{
    return opened == kFolderIsLink    ? "its folder is reached through a link"
           : opened == kFolderChanged ? "its folder is not the one that was listed"
                                      : "";
}

// Scans each name of the list, read through sources, the list's folder
// opened; without it each counts as not read, unread telling why (empty:
// as a file that cannot be opened).
void ScanNames(const char* list, int folderLength, const PlatformFolder* sources, const char* unread)
{
    int firstName = folderLength + 1;
    int offset = firstName;
    for (int position = 0;; ++position) {
        if (position > kMaxListPosition) {
            NoteNamesNotRead(list, folderLength, offset, "more names than one run takes");
            break;
        }
        int nameLength = ListStringLength(list, offset);
        if (nameLength <= 0 || StopRequested())
            break;
        size_t prefix = PathPrefixLength(std::string_view(list, static_cast<size_t>(folderLength)));
        if (static_cast<size_t>(folderLength + 1 + nameLength) - prefix > static_cast<size_t>(kMaxSourcePathLength)) {
            NoteNameNotRead(list, folderLength, list + offset, "the path is too long");
        } else {
            char path[kSourcePathSize] = {0};
            memcpy(path, list, static_cast<size_t>(folderLength));
            path[folderLength] = '\\';
            memcpy(path + folderLength + 1, list + offset, static_cast<size_t>(nameLength));
            g_titlePrefix = list + offset;
            RecordSourceFile(list + offset);
            if (sources != nullptr)
                ProcessSourceFile(sources, list + offset, path);
            else
                NoteFileNotRead(path, unread);
        }
        offset += nameLength + 1;
    }
    g_titlePrefix = nullptr;
}

}  // namespace

void StartRun()
{
    ClearRunState();
    ReleaseRunOutputFolder();
    StartPageIndex();
}

RunTotals FinishRun(const char* folder, TreeRuns* trees) { return FinishRunAt(folder, FindFolderInTrees(trees, folder)); }

int CountSelectedNames(const char* list)
{
    int folderLength = ListStringLength(list, 0);
    if (folderLength <= 0)
        return -1;
    int count = 0;
    int offset = folderLength + 1;
    for (int length; count <= kMaxListPosition && (length = ListStringLength(list, offset)) > 0; offset += length + 1)
        ++count;
    return count;
}

void NormalizeSelection(char* list)
{
    if (CountSelectedNames(list) != 0)
        return;
    // One full path: its last backslash separates folder and file name. A path
    // without one stays as it is and the run finds no file in it.
    char* lastBackslash = strrchr(list, '\\');
    if (lastBackslash != nullptr)
        *lastBackslash = '\0';
}

void MakeFolderPrefix(const char* list, char* prefix)
{
    memset(prefix, 0, kFolderPrefixSize);
    int folderLength = ListStringLength(list, 0);
    if (folderLength > 0 && FolderFits(list, folderLength)) {
        memcpy(prefix, list, static_cast<size_t>(folderLength));
        prefix[folderLength] = '\\';
    }
}

void ScanSelection(const char* list, uint64_t identity)
{
    int folderLength = ListStringLength(list, 0);
    if (folderLength <= 0)
        return;
    int firstName = folderLength + 1;
    if (!FolderFits(list, folderLength)) {
        NoteNamesNotRead(list, folderLength, firstName, "the folder's path is too long");
        return;
    }
    if (ListStringLength(list, firstName) <= 0) {
        // A single path that named no folder: the one chosen file is not run.
        NoteFileNotRead(list);
        return;
    }

    // The files are read through their folder as it is opened here: one
    // swapped for a link afterwards reads nothing from where it leads.
    char folderPath[kFolderPrefixSize] = {0};  // it fits: see FolderFits
    memcpy(folderPath, list, static_cast<size_t>(folderLength));
    PlatformFolder folder;
    FolderOpening opened = PlatformOpenSourceFolder(folderPath, g_namedPrefixLength, identity, &folder);
    const PlatformFolder* sources = opened == kFolderOpened ? &folder : nullptr;
    try {
        ScanNames(list, folderLength, sources, UnreadReason(opened));
    } catch (...) {
        PlatformCloseOutputFolder(&folder);
        throw;
    }
    PlatformCloseOutputFolder(&folder);
}

RunTotals RunFolder(const char* folder, const std::vector<FileNotRead>& gone, const std::function<const char*()>& nextList,
                    TreeRuns* trees, uint64_t identity)
{
    MakeFolderPrefix(folder, g_folderPrefix);
    StartRun();
    FolderInTrees at = FindFolderInTrees(trees, folder);  // where it stands, for all its steps
    g_namedPrefixLength = NamedLengthIn(at, folder);
    for (const FileNotRead& file : gone)
        NoteFileNotRead(file.path, file.reason);
    // The folder's one catch of memory running out: the files it has not
    // scanned yet are told as one, and the run ends as any run does, its
    // pages waited for and its index written or told.
    try {
        while (!StopRequested()) {
            const char* list = nextList();
            if (list == nullptr)
                break;
            ScanSelection(list, identity);
        }
    } catch (const std::bad_alloc&) {
        NoteFileNotRead(folder, "memory ran out");
    }
    return FinishRunAt(folder, at);
}

RunTotals ProcessSelection(const char* list)
{
    if (ListStringLength(list, 0) <= 0) {
        MakeFolderPrefix(list, g_folderPrefix);
        ClearRunState();
        return RunTotals();
    }
    bool given = false;
    return RunFolder(list, {}, [&]() -> const char* { return std::exchange(given, true) ? nullptr : list; });
}
