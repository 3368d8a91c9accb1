#ifndef INDEX_INDEX_LAYOUT_H
#define INDEX_INDEX_LAYOUT_H

// The markup of the tree's list of functions (functions.htm), and of the
// links to it and the filter box that indexes carry: written here and read
// back here, so that what is read is exactly what was written.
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

extern const char kFunctionsFileName[];  // "functions.htm", beside the start page

// One page of the tree as the list names it.
struct FunctionEntry {
    std::string name;    // as the source spells it; empty for a @function without one
    std::string source;  // the source file, as its folder's index names it
    std::string folder;  // from the top of the tree, parts split by backslashes; empty for the top
    std::string link;    // the page's file name as a link segment (AppendLinkTarget's form)
};

// A count as the pages show it, thousands separated by commas: "2,978".
std::string CountText(size_t count);

// The head of the list, titled with the top's name, and its box.
void AppendFunctionsHead(std::string* out, std::string_view topName, size_t count);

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

// Behind the start page's foot: the box's script.
void AppendStartPageScript(std::string* index);

#endif
