// The run's record of pages and the index page.
//
// While the run goes on, the record only collects: the source files, the
// pages in the order the run met them, what became of each page (whenever
// that is known), and the chosen files that could not be read. What the index
// shows is worked out from it when the run ends, together with a listing of
// the output folder: which page holds each file now, how the file system
// spells each file, and which pages in the folder this run did not write.

#include "page_index.h"

#include "platform.h"
#include "run_state.h"
#include "text_writer.h"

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
    std::vector<std::string> unreadFiles;  // chosen names, in run order
};

PageRecord g_record;      // the current run's
bool g_recordIncomplete;  // memory ran out: the record misses pages
bool g_anyPageWritten;    // some page of the run reached the disk
bool g_ignoreCase;        // file names differing only in case are one file
bool g_listFolder;        // the output folder may tell what the record cannot

// File names compared as the file system compares them.
char FoldCase(char c)
{
    return g_ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct FileNameHash {
    size_t operator()(std::string_view name) const
    {
        uint32_t hash = 2166136261u;  // FNV-1a
        for (char c : name)
            hash = (hash ^ static_cast<unsigned char>(FoldCase(c))) * 16777619u;
        return hash;
    }
};

struct SameFileName {
    bool operator()(std::string_view a, std::string_view b) const
    {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
    }
};

// Sets and maps of the names that the record and a folder listing hold,
// which stay in place while the index is made.
using FileNameSet = std::unordered_set<std::string_view, FileNameHash, SameFileName>;
using FileNameMap = std::unordered_map<std::string_view, size_t, FileNameHash, SameFileName>;

bool IsPageFileName(std::string_view name)
{
    size_t endLength = strlen(kPageFileEnd);
    return name.size() >= endLength && SameFileName()(name.substr(name.size() - endLength), kPageFileEnd);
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

// Text with the bytes that HTML gives a meaning to as entities. The plain
// runs between them go in whole.
void AppendEscaped(std::string* out, std::string_view text)
{
    size_t plain = 0;  // where the run not yet appended starts
    for (size_t i = 0; i < text.size(); ++i) {
        const char* entity;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        default: continue;
        }
        out->append(text.data() + plain, i - plain);
        *out += entity;
        plain = i + 1;
    }
    out->append(text.data() + plain, text.size() - plain);
}

// A file name as a link target: every byte outside letters, digits and -._~
// as %XX, so that any name stays one relative path segment.
void AppendLinkTarget(std::string* out, std::string_view fileName)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    for (char c : fileName) {
        unsigned char byte = static_cast<unsigned char>(c);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            *out += c;
        } else {
            *out += '%';
            *out += kHexDigits[byte >> 4];
            *out += kHexDigits[byte & 15];
        }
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

void AppendLine(std::string* out, const std::string& text, const char* after)
{
    *out += "<font style=\"margin-left: 30px\">";
    AppendEscaped(out, text);
    *out += after;
    *out += "</font><br>\n";
}

void AppendLink(std::string* out, std::string_view fileName, std::string_view text)
{
    *out += "<font style=\"margin-left: 30px\"><a href=\"";
    AppendLinkTarget(out, fileName);
    *out += "\">";
    AppendEscaped(out, text);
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

// The whole index, or an empty text when it would link no page.
std::string ComposeIndex(const char* folder)
{
    // The page that holds each file now is the last one opened for it.
    FileNameMap holders;
    holders.reserve(g_record.pages.size());
    for (size_t i = 0; i < g_record.pages.size(); ++i) {
        if (g_record.pages[i].opened && !g_record.pages[i].fileName.empty())
            holders[g_record.pages[i].fileName] = i;
    }

    // The folder as it is now: it tells how each file is spelt, and which
    // pages in it this run did not write. Unlisted, names stay as recorded.
    std::vector<FolderEntry> entries;
    std::string outputFolder = std::string(g_folderPrefix) + kOutputFolderName;
    if (!g_listFolder || !PlatformListFolder(outputFolder.c_str(), &entries))
        entries.clear();
    FileNameSet onDisk;
    std::vector<std::string> earlierPages;
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder)
            continue;
        onDisk.insert(entry.name);
        if (IsPageFileName(entry.name) && holders.count(entry.name) == 0)
            earlierPages.push_back(entry.name);
    }
    std::sort(earlierPages.begin(), earlierPages.end());

    // Room for about the whole text at once: grown by doubling, the index
    // would need half as much again while it is copied.
    size_t about = 512 + 2 * strlen(folder);
    for (const PageEntry& page : g_record.pages)
        about += 72 + page.name.size() + page.fileName.size();
    std::string index;
    index.reserve(about);
    index += "<html>\n<head><title>Brindlewright - ";
    AppendEscaped(&index, folder);
    index += "</title></head>\n<body>\n<p  style=\"font-size: 12pt\">\n"
             "<font style=\"font-size: 14pt\"><b>Brindlewright - ";
    AppendEscaped(&index, folder);
    index += "</b></font><br>\n";
    if (AppendPages(&index, holders, onDisk) == 0)
        return std::string();

    if (!g_record.unreadFiles.empty()) {
        index += "<br><b><i>Files that could not be read</i></b><br>\n";
        for (const std::string& name : g_record.unreadFiles)
            AppendLine(&index, name, "");
    }
    if (!earlierPages.empty()) {
        index += "<br><b><i>Pages from earlier runs</i></b><br>\n";
        for (const std::string& name : earlierPages)
            AppendLink(&index, name, name);
    }
    index += "<br></p>\n</body>\n</html>\n";
    return index;
}

void WriteIndexFile(const char* path, const std::string& index)
{
    FILE* file = PlatformOpenFile(path, "wb");
    if (file == nullptr)
        return;
    TextWriter writer;
    StartTextWriter(&writer, file);
    WriteText(&writer, index.c_str());
    if (!FinishTextWriter(&writer))
        (void)PlatformRemoveFile(path);  // a cut-short index is worse than none
}

}  // namespace

void StartPageIndex()
{
    ReleaseRecord();
    g_ignoreCase = PlatformFileNamesIgnoreCase();
    // A folder that the run makes holds nothing but its pages, and where
    // letter case counts they are spelt as recorded: listing it would only
    // cost time.
    g_listFolder = true;
    UnlessMemoryRanOut([] {
        bool known = g_folderPrefix != nullptr && g_folderPrefix[0] != '\0';
        g_listFolder = g_ignoreCase || !known || PlatformPathKind(OutputFolderPath().c_str()) != kPathMissing;
    });
}

void RecordSourceFile(const char* name)
{
    UnlessMemoryRanOut([&] { g_record.sources.emplace_back(name); });
}

void RecordFileNotRead(const char* name)
{
    UnlessMemoryRanOut([&] { g_record.unreadFiles.emplace_back(name); });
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

void FinishPageIndex(const char* folder)
{
    char path[kIndexPathSize];
    int length = snprintf(path, sizeof path, "%s%s\\%s", g_folderPrefix != nullptr ? g_folderPrefix : "",
                          kOutputFolderName, kIndexFileName);
    bool fits = length > 0 && static_cast<size_t>(length) < sizeof path && g_folderPrefix != nullptr &&
                g_folderPrefix[0] != '\0';

    if (fits && g_anyPageWritten) {
        std::string index;
        UnlessMemoryRanOut([&] { index = ComposeIndex(folder); });
        if (g_recordIncomplete)
            (void)PlatformRemoveFile(path);  // an index that misses pages would mislead
        else if (!index.empty())
            WriteIndexFile(path, index);
    }
    ReleaseRecord();
}
