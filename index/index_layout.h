#ifndef INDEX_INDEX_LAYOUT_H
#define INDEX_INDEX_LAYOUT_H

// The markup of a folder's index (index.htm), of a tree's start page and of
// the tree's list of functions (functions.htm): written here and read back
// here, so that what is read is exactly what was written. The other index
// modules decide what an index says; this one alone spells it.
//
// An index is its head (the code page, the count of pages it links, the
// title), the link up to the tree's start page, then its sections, each
// headed by a line of its own: the pages under their source files, the files
// that could not be read, the pages from earlier runs, the folders below;
// then its foot. Each line of the markup ends in a line end of its own, so
// that a reader takes it line by line.
//
// The list lives in the output folder of the tree's top, beside the start
// page. One line is one entry: the page's name linked to its page, the
// source file, and the folder, by its path from the top, linked to its
// index. Its links are relative to the top (the page's base is the top), so
// that the tree opens from disk and from a web server alike. The script that
// filters the list is written into the page: nothing is fetched.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// --- The index of a folder and the start page ---

// A folder below, as "Folders below" lists it.
struct FolderBelow {
    std::string path;  // from the folder above, its parts split by backslashes
    int pages;         // the pages its index links
};

// The index's page count is within its first bytes.
const size_t kPageCountWithin = 512;

// The longest end on disk that an index of ours has, line ends and all.
const size_t kIndexTailSize = 64;

// What a line shows for a page name; an empty one would leave an empty,
// invisible link.
std::string_view ShownName(std::string_view name);

// The head of an index of folder, levels folders below the top of its tree,
// telling that it links pages, through the title's line. The title is the
// folder's path from the top, or its own name for a top or a folder in no
// tree.
void AppendIndexHead(std::string* index, std::string_view folder, int levels, int pages);

// The head's tag that tells how many pages the index links.
void AppendPageCount(std::string* index, int pages);

// The count that AppendPageCount wrote within head; false when head holds
// none of ours.
bool ReadPageCount(std::string_view head, int* pages);

// The line under the title that links up to the start page of the tree,
// and with functionsLink beside it to the tree's list of functions;
// nothing for a top or a folder in no tree.
void AppendStartPageLink(std::string* index, std::string_view folder, int levels, bool functionsLink = false);

// False when line is no link up of ours; else *levels, the folders up to
// the start page that it tells, or 0 when it links anything else.
bool ReadStartPageLink(std::string_view line, int* levels);

// The heading of a source file's pages.
void AppendSourceHeading(std::string* index, std::string_view source);

// A page of the run, linked to its file, or shown with "(not written)". A
// UTF-8 file name (fileUtf8) links by its own bytes, a UTF-8 name (nameUtf8)
// shows its letters beyond ASCII as character references (AppendShownName).
void AppendPageLink(std::string* index, std::string_view fileName, bool fileUtf8, std::string_view name,
                    bool nameUtf8);
void AppendPageNotWritten(std::string* index, std::string_view name, bool utf8);

// The section of the files that could not be read: its heading, then one
// line for each.
void AppendUnreadFilesHeading(std::string* index);
void AppendUnreadFile(std::string* index, std::string_view name);

// The heading of the pages from earlier runs; each is a page link.
void AppendEarlierPagesHeading(std::string* index);

// The section "Folders below", each folder linked to its index; nothing
// when there is none.
void AppendFoldersBelow(std::string* index, const std::vector<FolderBelow>& below);

// The foot of an index; a start page's carries its box's script, and the
// names of the tree's list of functions (AppendStartPageName's), when known,
// for the box to count.
void AppendIndexFoot(std::string* index, bool startPage, std::string_view names = {});

// True when line, without its line end, begins a section or the foot.
bool IsSectionStart(std::string_view line);

// True when line is the heading of "Folders below".
bool IsFoldersBelowHeading(std::string_view line);

// One line of the section "Folders below": the folder's path as shown and
// its page count, and in *below whether that path stays below the folder.
// False when the line is none of the section's.
bool ReadFolderLine(std::string_view line, FolderBelow* folder, bool* below);

// True when tail, the last bytes of a file, ends as the program ends its
// indexes on disk (the line ends as CR LF): else the file was cut short.
bool EndsAsAnIndex(std::string_view tail);

// True when tail ends as the program ends its start pages and its lists of
// functions on disk: the end of the document right behind a script.
bool EndsAfterItsScript(std::string_view tail);

// --- The list of functions ---

// One page of the tree as the list names it.
struct FunctionEntry {
    std::string name;    // as the source spells it; empty for a @function without one
    std::string source;  // the source file, as its folder's index names it
    std::string folder;  // from the top of the tree, parts split by backslashes; empty for the top
    std::string link;    // the page's file name as a link segment (AppendLinkTarget's form)
    bool utf8 = false;   // the name is a UTF-8 page's
};

// A count as the pages show it, thousands separated by commas: "2,978".
std::string CountText(size_t count);

// The head of the list of the tree whose top is the folder top, titled
// with the top's name, and its box.
void AppendFunctionsHead(std::string* out, std::string_view top, size_t count);

// One entry's line. folderLink is the entry's folder as a link from the top
// with its output folder ("lib/sub/Brindlewright/"), FolderLinkFromTop's form.
void AppendFunctionEntry(std::string* out, const FunctionEntry& entry, std::string_view folderLink);

// The foot of the list, with its script.
void AppendFunctionsFoot(std::string* out);

// The link from the top to the output folder of folder (a path from the
// top), ending in a slash.
std::string FolderLinkFromTop(std::string_view folder);

// The links of folders from the top, FolderLinkFromTop's, made once each.
using FolderLinks = std::unordered_map<std::string, std::string>;
const std::string& FolderLinkOf(FolderLinks* links, const std::string& folder);

// One line of an earlier list, without its line end, back as the entry it
// was written from. False when the line is no entry of the program's own,
// when its links would leave the tree, or when its folder's link does not
// match its folder.
bool ReadFunctionEntry(std::string_view line, FunctionEntry* entry, FolderLinks* links);

// Beside the link up of an index below the top: the link to the list,
// levels folders up.
void AppendFunctionsLinkBeside(std::string* index, int levels);

// Under the start page's title: the link to the list with its count (none
// when it is not known), and the box that narrows the folders below.
void AppendStartPageFunctions(std::string* index, long count);

// One name of the tree's list, as the list shows it (UTF-8 when utf8), for
// the start page.
void AppendStartPageName(std::string* names, std::string_view name, bool utf8 = false);

// Behind the start page's foot: the box's script.
void AppendStartPageScript(std::string* index);

#endif
