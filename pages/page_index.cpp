// The run's record of pages and the index page.
//
// While the run goes on, the record only collects: the source files, the
// pages in the order the run met them, what became of each page (whenever
// that is known), and the chosen files that could not be read. What the index
// shows is worked out from it when the run ends, together with a listing of
// the output folder: which page holds each file now, how the file system
// spells each file, and which pages in the folder this run did not write.

#include "page_index.h"

#include "page_writer.h"

#include "file_names.h"
#include "function_list.h"
#include "index_layout.h"
#include "index_text.h"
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
#include <vector>

const char kIndexFileName[] = "index.htm";

namespace {

const char kPageFileEnd[] = ".html";                   // what every page's file name ends in
const size_t kIndexPathSize = kFolderPrefixSize + 32;  // prefix, folder name, index name

struct PageEntry {
    std::string name;
    std::string fileName;  // empty when no path could be made
    size_t source;         // its source file, in PageRecord::sources
    bool opened;           // its file was created or emptied
    bool written;          // the page reached its file whole
};

struct PageRecord {
    std::vector<std::string> sources;      // in the order the run scanned them
    std::vector<PageEntry> pages;          // in the order the run met them
};

PageRecord g_record;      // the current run's
bool g_recordIncomplete;  // memory ran out: the record misses pages
bool g_anyPageWritten;    // some page of the run reached the disk
bool g_listFolder;        // the output folder may tell what the record cannot

struct FileNameHash {
    size_t operator()(std::string_view name) const { return HashFileName(name); }
};

struct FileNameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return SameFileName(a, b); }
};

// Sets and maps of the names that the record and a folder listing hold,
// which stay in place while the index is made.
using FileNameSet = std::unordered_set<std::string_view, FileNameHash, FileNameEqual>;
using FileNameMap = std::unordered_map<std::string_view, size_t, FileNameHash, FileNameEqual>;

bool IsPageFileName(std::string_view name)
{
    size_t endLength = strlen(kPageFileEnd);
    return name.size() >= endLength && SameFileName(name.substr(name.size() - endLength), kPageFileEnd);
}

void ReleaseRecord()
{
    g_record = PageRecord();
    g_recordIncomplete = false;
    g_anyPageWritten = false;
}

// Runs step, a step of the record or of the index, unless memory ran out in
// an earlier one. When memory runs out in it, the record is incomplete, and
// its memory goes back to the rest of the run: no index can be written, since
// one that missed pages would mislead.
template <typename Step>
void UnlessMemoryRanOut(Step step)
{
    if (g_recordIncomplete)
        return;
    try {
        step();
    } catch (const std::bad_alloc&) {
        g_record = PageRecord();
        g_recordIncomplete = true;
    }
}

// The index is in the pages' look: the title in large bold type, each
// heading in bold, the lines under it indented.
void AppendHeading(std::string* out, const std::string& text)
{
    *out += "<br><b>";
    AppendEscaped(out, text);
    *out += "</b><br>\n";
}

// What a line shows for a page name; an empty one would leave an empty,
// invisible link.
std::string_view Shown(std::string_view name) { return name.empty() ? std::string_view("(no name)") : name; }

void AppendLine(std::string* out, const std::string& text, const char* after)
{
    *out += "<font style=\"margin-left: 30px\">";
    AppendEscaped(out, Shown(text));
    *out += after;
    *out += "</font><br>\n";
}

void AppendLink(std::string* out, std::string_view fileName, std::string_view text)
{
    *out += "<font style=\"margin-left: 30px\"><a href=\"";
    AppendLinkTarget(out, fileName);
    *out += "\">";
    AppendEscaped(out, Shown(text));
    *out += "</a></font><br>\n";
}

// The run's pages under their source files. A page that a later page of the
// run replaced on disk is left out; a written page is linked under the name
// its file has on disk. Gives the number of pages linked.
size_t AppendPages(std::string* out, const FileNameMap& holders, const FileNameSet& onDisk)
{
    size_t linked = 0;
    size_t shownSource = SIZE_MAX;
    for (size_t i = 0; i < g_record.pages.size(); ++i) {
        const PageEntry& page = g_record.pages[i];
        bool holdsFile = !page.fileName.empty() && page.opened;
        if (holdsFile && holders.at(page.fileName) != i)
            continue;  // replaced
        if (page.source != shownSource) {
            AppendHeading(out, g_record.sources[page.source]);
            shownSource = page.source;
        }
        if (holdsFile && page.written) {
            FileNameSet::const_iterator file = onDisk.find(page.fileName);
            AppendLink(out, file != onDisk.end() ? *file : page.fileName, page.name);
            ++linked;
        } else {
            AppendLine(out, page.name, " (not written)");
        }
    }
    return linked;
}

// The page that holds each file now: the last one opened for it. Each page
// opened over a file that an earlier page of the run holds replaced it.
FileNameMap FindHolders(std::vector<std::pair<size_t, size_t>>* replaced)
{
    FileNameMap holders;
    holders.reserve(g_record.pages.size());
    for (size_t i = 0; i < g_record.pages.size(); ++i) {
        const PageEntry& page = g_record.pages[i];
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

// The head of the index: its code page, so that a browser set to another
// one shows the names right, how many pages it links, for the indexes of
// the folders above, and its title, the folder's name in its tree; under
// the title the link up to the tree's start page, and in a tree the link
// to its list of functions.
void AppendIndexHead(std::string* index, const char* folder, const TreePlace& place, int pages,
                     const FunctionListOutcome& functions)
{
    std::string title = FolderTitle(folder, place.levels);
    *index += "<html>\n<head>";
    if (const char* codePage = PlatformCodePageName()) {
        *index += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
        *index += codePage;
        *index += "\">";
    }
    AppendPageCount(index, pages);
    *index += "<title>Brindlewright - ";
    AppendEscaped(index, title);
    *index += "</title></head>\n<body>\n<p  style=\"font-size: 12pt\">\n"
              "<font style=\"font-size: 14pt\"><b>Brindlewright - ";
    AppendEscaped(index, title);
    *index += "</b></font><br>\n";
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
        linked += g_record.pages[holder.second].written ? 1 : 0;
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
    std::string outputFolder = std::string(g_folderPrefix) + kOutputFolderName;
    if (!g_listFolder || !PlatformListFolder(outputFolder.c_str(), &listing->entries))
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
        const PageEntry& page = g_record.pages[holder.second];
        if (!page.written)
            continue;
        FileNameSet::const_iterator file = onDisk.find(page.fileName);
        linked.push_back({page.name, std::string(file != onDisk.end() ? *file : page.fileName),
                          g_record.sources[page.source]});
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
    for (const PageEntry& page : g_record.pages)
        about += 72 + page.name.size() + page.fileName.size();
    for (const FolderBelow& below : place.below)
        about += 100 + 3 * below.path.size();
    std::string index;
    index.reserve(about);
    *pages = CountLinkedPages(holders, earlierPages.size());
    AppendIndexHead(&index, folder, place, *pages, functions);
    if (AppendPages(&index, holders, onDisk) == 0 && place.below.empty())
        return std::string();

    if (!g_unreadFiles.empty()) {
        index += "<br><b><i>Files that could not be read</i></b><br>\n";
        for (const FileNotRead& file : g_unreadFiles)
            AppendLine(&index, NameOfFileNotRead(file), "");
    }
    if (!earlierPages.empty()) {
        index += "<br><b><i>Pages from earlier runs</i></b><br>\n";
        for (const std::string& name : earlierPages)
            AppendLink(&index, name, name);
    }
    AppendFoldersBelow(&index, place.below);
    index += "<br></p>\n";
    if (functions.inTree && functions.startPage)
        AppendStartPageScript(&index);
    index += "</body>\n</html>\n";
    return index;
}

// False, with *problem, when the whole index did not take the place of the
// earlier one, which then stays as it was. It is written as the pages are,
// a temporary put in place, so that two runs at once each leave it whole.
// Leftovers of runs that were killed go first.
bool WriteIndexFile(const char* path, const std::string& index, NotWrittenReason* problem)
{
    OutputFile file;
    if (!OpenOutputFile(path, &g_runOutputFolder, &file, problem, false))
        return false;
    PlatformRemoveLeftovers(&g_runOutputFolder);
    TextWriter writer;
    StartTextToFile(&writer, file.file);
    WriteText(&writer, index.c_str());
    bool whole = FinishTextWriter(&writer);
    return PutOutputFile(path, &g_runOutputFolder, &file, whole, problem);
}

// The pages of the run that a later page replaced, to the run's ledger.
void NoteReplacedPages(const std::vector<std::pair<size_t, size_t>>& replaced)
{
    std::string outputFolder = OutputFolderPath();
    for (const auto& pair : replaced) {
        const PageEntry& first = g_record.pages[pair.first];
        NotePageReplaced(outputFolder + first.fileName, std::string(Shown(first.name)),
                         std::string(Shown(g_record.pages[pair.second].name)));
    }
}

}  // namespace

bool WriteIndexText(const char* path, const std::string& text)
{
    NotWrittenReason problem = kNoReason;
    return WriteIndexFile(path, text, &problem);
}

void StartPageIndex()
{
    ReleaseRecord();
    // A folder that the run makes holds nothing but its pages, and where
    // letter case counts they are spelt as recorded: listing it would only
    // cost time.
    g_listFolder = true;
    UnlessMemoryRanOut([] {
        bool known = g_folderPrefix != nullptr && g_folderPrefix[0] != '\0';
        g_listFolder = FileNamesIgnoreCase() || !known || PlatformPathKind(OutputFolderPath().c_str()) != kPathMissing;
    });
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

void RecordPageOutcome(int page, bool opened, bool written)
{
    g_anyPageWritten = g_anyPageWritten || (opened && written);
    if (page < 0 || static_cast<size_t>(page) >= g_record.pages.size())
        return;  // a page the record could not keep
    g_record.pages[static_cast<size_t>(page)].opened = opened;
    g_record.pages[static_cast<size_t>(page)].written = opened && written;
}

IndexOutcome FinishPageIndex(const char* folder, NotWrittenReason* problem, std::string* functionListNotWritten)
{
    *problem = kNoReason;
    char path[kIndexPathSize];
    int length = snprintf(path, sizeof path, "%s%s\\%s", g_folderPrefix != nullptr ? g_folderPrefix : "",
                          kOutputFolderName, kIndexFileName);
    bool fits = length > 0 && static_cast<size_t>(length) < sizeof path && g_folderPrefix != nullptr &&
                g_folderPrefix[0] != '\0';

    std::vector<std::pair<size_t, size_t>> replaced;  // earlier and later page
    FileNameMap holders;
    UnlessMemoryRanOut([&] {
        holders = FindHolders(&replaced);
        NoteReplacedPages(replaced);
    });

    // A start page is written even without pages of its own, when it has
    // folders below to lead to.
    IndexOutcome outcome = kIndexNotNeeded;
    bool startPage = IsTreeTop(folder);
    TreePlace place;
    if (g_anyPageWritten || startPage)
        UnlessMemoryRanOut([&] { place = FindTreePlace(folder); });
    // A run that read sources of a tree's folder and wrote no page still
    // takes their entries out of the tree's list of functions: outside the
    // runs of a /s, it looks up where the folder stands for that alone.
    TreePlace listPlace;
    TreeRunFunctions inRuns;
    if (!g_anyPageWritten && !startPage && !g_record.sources.empty())
        UnlessMemoryRanOut([&] {
            if (!FindTreeRunFunctions(folder, &inRuns))
                listPlace = FindTreePlace(folder);
        });
    bool compose = g_anyPageWritten || !place.below.empty() || (startPage && g_recordIncomplete);
    OutputListing listing;
    std::vector<WrittenPage> linked;
    if (compose) {
        UnlessMemoryRanOut([&] {
            ListOutputFolder(holders, &listing);
            linked = LinkedPages(holders, listing.onDisk);
        });
    }
    FunctionListOutcome functions =
        KeepFunctionList(folder, g_anyPageWritten || startPage ? place : listPlace, startPage, g_record.sources, linked,
                         g_recordIncomplete);
    if (functions.notWritten && functionListNotWritten != nullptr)
        functionListNotWritten->swap(functions.path);
    if (compose) {
        std::string index;
        int pages = 0;
        if (!UnreadFilesAllKept())
            g_recordIncomplete = true;  // the ledger misses a file the index would list
        UnlessMemoryRanOut([&] { index = ComposeIndex(folder, holders, place, listing, functions, &pages); });
        if (!fits) {
            outcome = kIndexNotWritten;
        } else if (g_recordIncomplete) {
            outcome = kIndexNotWritten;  // one that missed pages would mislead; an earlier one stays
        } else if (!index.empty()) {
            // When no page has made the output folder, the index makes it; a
            // failure shows as the index's.
            outcome = WriteIndexFile(path, index, problem) ? kIndexWritten : kIndexNotWritten;
            if (outcome == kIndexWritten)
                NoteFolderIndexed(folder, pages);
        }
    }
    ReleaseRecord();
    return outcome;
}
