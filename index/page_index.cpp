// The run's record of pages and the index page.
//
// While the run goes on, the record only collects: the source files, the
// pages in the order the run met them, what became of each page (whenever
// that is known), and the chosen files that could not be read. What the index
// shows is worked out from it when the run ends, together with a listing of
// the output folder: which page holds each file now, how the file system
// spells each file, and which pages in the folder this run did not write.

#include "page_index.h"

#include "page_record.h"
#include "page_writer.h"

#include "file_names.h"
#include "function_list.h"
#include "index_layout.h"
#include "index_text.h"
#include "paths.h"
#include "platform.h"
#include "run_state.h"
#include "text_writer.h"
#include "tree_place.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

PageRecord& Record() { return RunPageRecord(); }

const char kPageFileEnd[] = ".html";                   // what every page's file name ends in
const size_t kIndexPathSize = kFolderPrefixSize + 32;  // prefix, folder name, index name

// Sets and maps of the names that the record and a folder listing hold,
// which stay in place while the index is made.
using FileNameSet = std::unordered_set<std::string_view, FileNameHash, FileNameEqual>;
using FileNameMap = std::unordered_map<std::string_view, size_t, FileNameHash, FileNameEqual>;

bool IsPageFileName(std::string_view name)
{
    size_t endLength = strlen(kPageFileEnd);
    return name.size() >= endLength && SameFileName(name.substr(name.size() - endLength), kPageFileEnd);
}

// The run's pages under their source files. A page that a later page of the
// run replaced on disk is left out; a written page is linked under the name
// its file has on disk. Gives the number of pages linked.
size_t AppendPages(std::string* out, const FileNameMap& holders, const FileNameSet& onDisk)
{
    size_t linked = 0;
    size_t shownSource = SIZE_MAX;
    for (size_t i = 0; i < Record().pages.size(); ++i) {
        const PageEntry& page = Record().pages[i];
        bool holdsFile = !page.fileName.empty() && page.opened;
        if (holdsFile && holders.at(page.fileName) != i)
            continue;  // replaced
        if (page.source != shownSource) {
            AppendSourceHeading(out, Record().sources[page.source]);
            shownSource = page.source;
        }
        if (holdsFile && page.written) {
            FileNameSet::const_iterator file = onDisk.find(page.fileName);
            AppendPageLink(out, file != onDisk.end() ? *file : page.fileName, page.name);
            ++linked;
        } else {
            AppendPageNotWritten(out, page.name);
        }
    }
    return linked;
}

// The page that holds each file now: the last one opened for it. Each page
// opened over a file that an earlier page of the run holds replaced it.
FileNameMap FindHolders(std::vector<std::pair<size_t, size_t>>* replaced)
{
    FileNameMap holders;
    holders.reserve(Record().pages.size());
    for (size_t i = 0; i < Record().pages.size(); ++i) {
        const PageEntry& page = Record().pages[i];
        if (!page.opened || page.fileName.empty())
            continue;
        auto held = holders.emplace(page.fileName, i);
        if (!held.second) {
            replaced->emplace_back(held.first->second, i);
            held.first->second = i;
        }
    }
    return holders;
}

// The head of the index (the count of pages it links, for the indexes of
// the folders above, and its title, the folder's name in its tree); under
// the title the link up to the tree's start page, and in a tree the link
// to its list of functions.
void AppendHeadOfIndex(std::string* index, const char* folder, const TreePlace& place, int pages,
                       const FunctionListOutcome& functions)
{
    AppendIndexHead(index, FolderTitle(folder, place.levels), pages);
    AppendStartPageLink(index, folder, place.levels, functions.inTree);
    if (functions.inTree && functions.startPage)
        AppendStartPageFunctions(index, functions.count);
}

// The pages the index links: one for each file that a written page of the
// run holds now, and the pages from earlier runs.
int CountLinkedPages(const FileNameMap& holders, size_t earlierPages)
{
    size_t linked = earlierPages;
    for (const auto& holder : holders)
        linked += Record().pages[holder.second].written ? 1 : 0;
    return linked < static_cast<size_t>(INT_MAX) ? static_cast<int>(linked) : INT_MAX;
}

// The output folder as it is now: it tells how each file is spelt, and
// which pages in it this run did not write. Unlisted, names stay as
// recorded. onDisk points into entries, so a listing stays where it is made.
struct OutputListing {
    std::vector<FolderEntry> entries;
    FileNameSet onDisk;
    std::vector<std::string> earlierPages;
};

void ListOutputFolder(const FileNameMap& holders, OutputListing* listing)
{
    std::string outputFolder = OutputFolderPath();
    outputFolder.pop_back();  // its trailing backslash
    if (!Record().listFolder || !PlatformListFolder(outputFolder.c_str(), &listing->entries))
        listing->entries.clear();
    for (const FolderEntry& entry : listing->entries) {
        if (entry.isFolder)
            continue;
        listing->onDisk.insert(entry.name);
        if (IsPageFileName(entry.name) && holders.count(entry.name) == 0)
            listing->earlierPages.push_back(entry.name);
    }
    std::sort(listing->earlierPages.begin(), listing->earlierPages.end());
}

// The run's pages that its index links, for the tree's list of functions:
// as AppendPages links them.
std::vector<WrittenPage> LinkedPages(const FileNameMap& holders, const FileNameSet& onDisk)
{
    std::vector<WrittenPage> linked;
    for (const auto& holder : holders) {
        const PageEntry& page = Record().pages[holder.second];
        if (!page.written)
            continue;
        FileNameSet::const_iterator file = onDisk.find(page.fileName);
        linked.push_back({page.name, std::string(file != onDisk.end() ? *file : page.fileName),
                          Record().sources[page.source]});
    }
    return linked;
}

// The whole index, or an empty text when it would link no page and no
// folder below; *pages tells how many pages it links.
std::string ComposeIndex(const char* folder, const FileNameMap& holders, const TreePlace& place,
                         const OutputListing& listing, const FunctionListOutcome& functions, int* pages)
{
    const FileNameSet& onDisk = listing.onDisk;
    const std::vector<std::string>& earlierPages = listing.earlierPages;

    // Room for about the whole text at once: grown by doubling, the index
    // would need half as much again while it is copied.
    size_t about = 700 + 3 * strlen(folder);
    for (const PageEntry& page : Record().pages)
        about += 72 + page.name.size() + page.fileName.size();
    for (const FolderBelow& below : place.below)
        about += 100 + 3 * below.path.size();
    about += functions.names.size();
    std::string index;
    index.reserve(about);
    *pages = CountLinkedPages(holders, earlierPages.size());
    AppendHeadOfIndex(&index, folder, place, *pages, functions);
    if (AppendPages(&index, holders, onDisk) == 0 && place.below.empty())
        return std::string();

    if (!RunSoFar().unreadFiles.empty()) {
        AppendUnreadFilesHeading(&index);
        for (const FileNotRead& file : RunSoFar().unreadFiles)
            AppendUnreadFile(&index, NameOfFileNotRead(file));
    }
    if (!earlierPages.empty()) {
        AppendEarlierPagesHeading(&index);
        for (const std::string& name : earlierPages)
            AppendPageLink(&index, name, name);
    }
    AppendFoldersBelow(&index, place.below);
    AppendIndexFoot(&index, functions.inTree && functions.startPage, functions.names);
    return index;
}

// False, with *problem, when the whole index did not take the place of the
// earlier one, which then stays as it was. It is written as the pages are,
// a temporary put in place, so that two runs at once each leave it whole,
// unless the file holds it already. Leftovers of runs that were killed go
// with a run that writes into the folder: a run that leaves every file as it
// was touches none.
bool WriteIndexFile(const char* path, const std::string& index, PlatformFolder* folder, NotWrittenReason* problem)
{
    OutputFile file;
    if (!OpenOutputFile(path, folder, &file, problem, false))
        return false;
    TextWriter writer;
    StartTextToFile(&writer, &file);
    WriteText(&writer, index.c_str());
    bool whole = FinishTextWriter(&writer);
    if (!whole)
        *problem = ReasonOfProblem(writer.problem);
    bool written = PutOutputFile(path, folder, &file, whole, problem);
    bool pagesWritten = g_pagesTried - g_pagesFailed > RunSoFar().pagesUnchanged;
    if (!(written && file.unchanged) || pagesWritten)
        PlatformRemoveLeftovers(folder);
    return written;
}

// The pages of the run that a later page replaced, to the run's ledger.
void NoteReplacedPages(const std::vector<std::pair<size_t, size_t>>& replaced)
{
    std::string outputFolder = OutputFolderPath();
    for (const auto& pair : replaced) {
        const PageEntry& first = Record().pages[pair.first];
        NotePageReplaced(outputFolder + first.fileName, std::string(ShownName(first.name)),
                         std::string(ShownName(Record().pages[pair.second].name)));
    }
}

}  // namespace

bool WriteIndexText(const char* path, const std::string& text, PlatformFolder* folder, NotWrittenReason* problem)
{
    return WriteIndexFile(path, text, folder, problem);
}

void StartPageIndex()
{
    ReleasePageRecord();
    // A folder that the run makes holds nothing but its pages, and where
    // letter case counts they are spelt as recorded: listing it would only
    // cost time.
    Record().listFolder = true;
    UnlessMemoryRanOut([] {
        bool known = g_folderPrefix[0] != '\0';
        Record().listFolder = FileNamesIgnoreCase() || !known || PlatformPathKind(OutputFolderPath().c_str()) != kPathMissing;
    });
}

IndexOutcome FinishPageIndex(const char* folder, NotWrittenReason* problem, FunctionListOutcome* list,
                             TreeRuns* trees)
{
    *problem = kNoReason;
    char path[kIndexPathSize];
    bool fits = BuildOutputPath(kIndexFileName, path, sizeof path) >= 0;

    std::vector<std::pair<size_t, size_t>> replaced;  // earlier and later page
    FileNameMap holders;
    UnlessMemoryRanOut([&] {
        holders = FindHolders(&replaced);
        NoteReplacedPages(replaced);
    });

    // A start page is written even without pages of its own, when it has
    // folders below to lead to.
    IndexOutcome outcome = kIndexNotNeeded;
    bool startPage = IsTreeTop(trees, folder);
    TreePlace place;
    if (Record().anyPageWritten || startPage)
        UnlessMemoryRanOut([&] { place = FindTreePlace(trees, folder); });
    // A run that read sources of a tree's folder and wrote no page still
    // takes their entries out of the tree's list of functions: outside the
    // runs of a /s, it looks up where the folder stands for that alone.
    TreePlace listPlace;
    TreeRunFunctions inRuns;
    if (!Record().anyPageWritten && !startPage && !Record().sources.empty())
        UnlessMemoryRanOut([&] {
            if (!FindTreeRunFunctions(trees, folder, &inRuns))
                listPlace = FindTreePlace(trees, folder);
        });
    bool compose = Record().anyPageWritten || !place.below.empty() || (startPage && Record().incomplete);
    OutputListing listing;
    std::vector<WrittenPage> linked;
    if (compose) {
        UnlessMemoryRanOut([&] {
            ListOutputFolder(holders, &listing);
            linked = LinkedPages(holders, listing.onDisk);
        });
    }
    FunctionListOutcome functions =
        KeepFunctionList(trees, folder, Record().anyPageWritten || startPage ? place : listPlace, startPage, Record().sources, linked,
                         Record().incomplete);
    if (compose) {
        std::string index;
        int pages = 0;
        if (!UnreadFilesAllKept())
            Record().incomplete = true;  // the ledger misses a file the index would list
        UnlessMemoryRanOut([&] { index = ComposeIndex(folder, holders, place, listing, functions, &pages); });
        if (!fits) {
            outcome = kIndexNotWritten;
            *problem = kPathTooLong;
        } else if (Record().incomplete) {
            outcome = kIndexNotWritten;  // one that missed pages would mislead; an earlier one stays
            *problem = kOutOfMemory;
        } else if (!index.empty()) {
            // When no page has made the output folder, the index makes it; a
            // failure shows as the index's.
            outcome = WriteIndexFile(path, index, &g_runOutputFolder, problem) ? kIndexWritten : kIndexNotWritten;
            if (outcome == kIndexWritten)
                NoteFolderIndexed(trees, folder, pages);
        }
    }
    ReleasePageRecord();
    if (list != nullptr)
        *list = std::move(functions);  // asks for no memory
    return outcome;
}
