#ifndef INDEX_INDEX_LAYOUT_H
#define INDEX_INDEX_LAYOUT_H

// The markup of a folder's index (index.htm) and of a tree's start page:
// written here and read back here, so that what is read is exactly what was
// written. The other index modules decide what an index says; this one
// alone spells it (the list of functions: list_layout.h).
//
// An index is its head (the code page, the count of pages it links, the
// title), the link up to the tree's start page, then its sections, each
// headed by a line of its own: the pages under their source files, the files
// that could not be read, the pages from earlier runs, the folders below;
// then its foot. Each line of the markup ends in a line end of its own, so
// that a reader takes it line by line. A start page is the index of a tree's
// top: under its title the link to the tree's list of functions and the box
// that narrows its folders, behind its foot the box's script.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A folder below, as "Folders below" lists it.
struct FolderBelow {
    std::string path;  // from the folder above, its parts split by backslashes
    int pages;         // the pages its index links
};

// The index's page count is within its first bytes.
const size_t kPageCountWithin = 512;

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

// Under the start page's title: the link to the list with its count (none
// when it is not known), and the box that narrows the folders below.
void AppendStartPageFunctions(std::string* index, long count);

// One name of the tree's list, as the list shows it (UTF-8 when utf8), for
// the start page.
void AppendStartPageName(std::string* names, std::string_view name, bool utf8 = false);

// Behind the start page's foot: the box's script.
void AppendStartPageScript(std::string* index);

#endif
