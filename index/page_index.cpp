// A folder's index, from the run's record of its pages.
//
// While the run goes on, the record only collects: the source files, the
// pages in the order the run met them, what became of each page (whenever
// that is known), and the chosen files that could not be read. What the index
// shows is worked out from it when the run ends, together with a listing of
// the output folder: which page holds each file now, how the file system
// spells each file, and which pages in the folder this run did not write.

#include "page_index.h"

#include "file_names.h"
#include "function_list.h"
#include "index_file.h"
#include "index_layout.h"
#include "output_file.h"
#include "output_names.h"
#include "page_record.h"
#include "paths.h"
#include "platform.h"
#include "run_state.h"
#include "tree_place.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

PageRecord& Record() { return RunPageRecord(); }

const size_t kIndexPathSize = kFolderPrefixSize + 32;  // prefix, folder name, index name

// A file name as the disk spells it, and whether it is UTF-8.
struct DiskName {
    std::string name;
    bool utf8;
};

struct DiskNameView {
    std::string_view name;
    bool utf8;
};

// Files of the output folder and of the run's pages by the form the file
// system compares their names in (PlatformFileNameKey): a UTF-8 name and an
// ANSI one of one file meet there.
using FileKeyMap = std::unordered_map<std::string, size_t>;

bool IsPageFileName(std::string_view name)
{
    size_t endLength = strlen(kPageFileEnd);
    return name.size() >= endLength && SameFileName(name.substr(name.size() - endLength), kPageFileEnd);
}

bool IsLinked(const PageEntry& page) { return !page.fileName.empty() && page.written; }

// The output folder as it is now: it tells how each file is spelt, and
// which pages in it this run did not write. Unlisted, names stay as
// recorded. No two pages of a run are given one name (page_names.h).
struct OutputListing {
    std::vector<DiskName> files;        // every file listed, as the disk spells it
    FileKeyMap onDisk;                  // key: its place in files
    std::vector<std::string> pageKeys;  // by page of the run, its file name's key, once a file is listed
    std::vector<DiskName> earlierPages;
};

// The file of the run's page i as the disk spells it: where file names
// ignore letter case, a page "twice" written over "Twice.html" links
// "Twice.html".
DiskNameView SpeltOnDisk(size_t i, const OutputListing& listing)
{
    const PageEntry& page = Record().pages[i];
    auto file = listing.onDisk.empty() ? listing.onDisk.end() : listing.onDisk.find(listing.pageKeys[i]);
    if (file == listing.onDisk.end())
        return {page.fileName, page.utf8};
    const DiskName& spelt = listing.files[file->second];
    return {spelt.name, spelt.utf8};
}

// The run's pages under their source files, each in the order the run met
// it; a written page is linked under the name its file has on disk. Gives
// the number of pages linked.
size_t AppendPages(std::string* out, const OutputListing& listing)
{
    size_t linked = 0;
    size_t shownSource = SIZE_MAX;
    for (size_t i = 0; i < Record().pages.size(); ++i) {
        const PageEntry& page = Record().pages[i];
        if (page.source != shownSource) {
            AppendSourceHeading(out, Record().sources[page.source]);
            shownSource = page.source;
        }
        if (IsLinked(page)) {
            DiskNameView file = SpeltOnDisk(i, listing);
            AppendPageLink(out, file.name, file.utf8, page.name, page.utf8);
            ++linked;
        } else {
            AppendPageNotWritten(out, page.name, page.utf8);
        }
    }
    return linked;
}

// The head of the index (the count of pages it links, for the indexes of
// the folders above, and its title, the folder's name in its tree); under
// the title the link up to the tree's start page, and in a tree the link
// to its list of functions.
void AppendHeadOfIndex(std::string* index, const char* folder, const TreePlace& place, int pages,
                       const FunctionListOutcome& functions)
{
    AppendIndexHead(index, folder, place.levels, pages);
    AppendStartPageLink(index, folder, place.levels, functions.inTree);
    if (functions.inTree && functions.startPage)
        AppendStartPageFunctions(index, functions.count);
}

// The pages the index links: the run's written pages, and the pages from
// earlier runs.
int CountLinkedPages(size_t earlierPages)
{
    size_t linked = earlierPages;
    for (const PageEntry& page : Record().pages)
        linked += IsLinked(page) ? 1 : 0;
    return linked < static_cast<size_t>(INT_MAX) ? static_cast<int>(linked) : INT_MAX;
}

void ListOutputFolder(OutputListing* listing)
{
    std::string outputFolder = OutputFolderPath();
    outputFolder.pop_back();  // its trailing backslash
    std::vector<FolderEntry> entries;
    if (!Record().listFolder || !PlatformListFolder(outputFolder.c_str(), &entries))
        entries.clear();
    if (entries.empty())
        return;  // the names stay as recorded
    // The run's pages by the form the file system compares their names in.
    FileKeyMap written;
    listing->pageKeys.resize(Record().pages.size());
    written.reserve(Record().pages.size());
    for (size_t i = 0; i < Record().pages.size(); ++i) {
        const PageEntry& page = Record().pages[i];
        if (page.fileName.empty())
            continue;
        listing->pageKeys[i] = PlatformFileNameKey(page.fileName, page.utf8);
        if (page.written)
            written.emplace(listing->pageKeys[i], i);
    }
    listing->files.reserve(entries.size());
    listing->onDisk.reserve(entries.size());
    for (FolderEntry& entry : entries) {
        if (entry.isFolder)
            continue;
        // A name the code page cannot spell is a UTF-8 page's, as a rule.
        bool utf8 = entry.misspelt && !entry.utf8Name.empty();
        listing->files.push_back({std::move(utf8 ? entry.utf8Name : entry.name), utf8});
        const DiskName& file = listing->files.back();
        std::string key = PlatformFileNameKey(file.name, file.utf8);
        if (IsPageFileName(file.name) && written.count(key) == 0)
            listing->earlierPages.push_back(file);
        listing->onDisk.emplace(std::move(key), listing->files.size() - 1);
    }
    std::sort(listing->earlierPages.begin(), listing->earlierPages.end(),
              [](const DiskName& a, const DiskName& b) { return a.name < b.name; });
}

// The run's pages that its index links, for the tree's list of functions:
// as AppendPages links them, in the order the run met them.
std::vector<WrittenPage> LinkedPages(const OutputListing& listing)
{
    std::vector<WrittenPage> linked;
    for (size_t i = 0; i < Record().pages.size(); ++i) {
        const PageEntry& page = Record().pages[i];
        if (!IsLinked(page))
            continue;
        DiskNameView file = SpeltOnDisk(i, listing);
        linked.push_back({page.name, std::string(file.name), Record().sources[page.source], page.utf8, file.utf8});
    }
    return linked;
}

// The whole index, or an empty text when it would link no page and no
// folder below; *pages tells how many pages it links.
std::string ComposeIndex(const char* folder, const TreePlace& place,
                         const OutputListing& listing, const FunctionListOutcome& functions, int* pages)
{
    const std::vector<DiskName>& earlierPages = listing.earlierPages;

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
    *pages = CountLinkedPages(earlierPages.size());
    AppendHeadOfIndex(&index, folder, place, *pages, functions);
    if (AppendPages(&index, listing) == 0 && place.below.empty())
        return std::string();

    if (!RunSoFar().unreadFiles.empty()) {
        AppendUnreadFilesHeading(&index);
        for (const FileNotRead& file : RunSoFar().unreadFiles)
            AppendUnreadFile(&index, NameOfFileNotRead(file));
    }
    if (!earlierPages.empty()) {
        AppendEarlierPagesHeading(&index);
        for (const DiskName& page : earlierPages)
            AppendPageLink(&index, page.name, page.utf8, page.name, page.utf8);
    }
    AppendFoldersBelow(&index, place.below);
    AppendIndexFoot(&index, functions.inTree && functions.startPage, functions.names);
    return index;
}

// The folder's place in its tree is looked up when its index may be
// written (a page of the run was, or it is a start page, written even
// without pages of its own when it has folders below to lead to), and when
// the list must still take out the entries of the sources the run read
// though it wrote no page: outside the runs of a /s, whose top's run sees to
// their list.
bool NeedsPlace(const FolderInTrees& at, bool startPage)
{
    return Record().anyPageWritten || startPage || (!Record().sources.empty() && at.tree == nullptr);
}

// An index is written when the run wrote a page, and for a start page with
// folders below, or whose record misses pages (to tell so).
bool WritesIndex(const TreePlace& place, bool startPage)
{
    return Record().anyPageWritten || (startPage && (!place.below.empty() || Record().incomplete));
}

// Composes the index and writes it, or tells why it is not written. An
// index not written leaves an earlier one as it was.
IndexOutcome WriteIndex(const char* folder, const FolderInTrees& at, const TreePlace& place,
                        const OutputListing& listing, const FunctionListOutcome& functions, NotWrittenReason* problem)
{
    char path[kIndexPathSize];
    bool fits = BuildOutputPath(kIndexFileName, path, sizeof path) >= 0;
    std::string index;
    int pages = 0;
    if (!UnreadFilesAllKept())
        Record().incomplete = true;  // the ledger misses a file the index would list
    UnlessMemoryRanOut([&] { index = ComposeIndex(folder, place, listing, functions, &pages); });
    if (!fits) {
        *problem = kPathTooLong;
        return kIndexNotWritten;
    }
    if (Record().incomplete) {
        *problem = kOutOfMemory;  // one that missed pages would mislead; an earlier one stays
        return kIndexNotWritten;
    }
    if (index.empty())
        return kIndexNotNeeded;
    // When no page has made the output folder, the index makes it; a
    // failure shows as the index's.
    if (!WriteIndexFile(path, index, &g_runOutputFolder, problem))
        return kIndexNotWritten;
    NoteFolderIndexed(at, pages);
    return kIndexWritten;
}

}  // namespace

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

IndexOutcome FinishPageIndex(const char* folder, const FolderInTrees& at, NotWrittenReason* problem,
                             FunctionListOutcome* list)
{
    *problem = kNoReason;
    bool startPage = IsTreeTop(at);
    TreePlace place;
    if (NeedsPlace(at, startPage))
        UnlessMemoryRanOut([&] { place = FindTreePlace(at, folder); });
    bool compose = WritesIndex(place, startPage);
    OutputListing listing;
    std::vector<WrittenPage> linked;
    if (compose) {
        UnlessMemoryRanOut([&] {
            ListOutputFolder(&listing);
            linked = LinkedPages(listing);
        });
    }
    FunctionListOutcome functions = KeepFunctionList(at, folder, place, {Record().sources, linked, Record().incomplete});
    IndexOutcome outcome = compose ? WriteIndex(folder, at, place, listing, functions, problem) : kIndexNotNeeded;
    ReleasePageRecord();
    if (list != nullptr)
        *list = std::move(functions);  // asks for no memory
    return outcome;
}
