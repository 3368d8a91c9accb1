#ifndef INDEX_LIST_LAYOUT_H
#define INDEX_LIST_LAYOUT_H

// The markup of the tree's list of functions (functions.htm): written here
// and read back here, so that what is read is exactly what was written.
//
// The list lives in the output folder of the tree's top, beside the start
// page. One line is one entry: the page's name linked to its page, the
// source file, and the folder, by its path from the top, linked to its
// index. Its links are relative to the top (the page's base is the top), so
// that the tree opens from disk and from a web server alike. The script that
// filters the list is written into the page: nothing is fetched.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

// One page of the tree as the list names it.
struct FunctionEntry {
    std::string name;    // as the source spells it; empty for a @function without one
    std::string source;  // the source file, as its folder's index names it
    std::string folder;  // from the top of the tree, parts split by backslashes; empty for the top
    std::string link;    // the page's file name as a link segment (AppendLinkTarget's form)
    bool utf8 = false;   // the name is a UTF-8 page's
};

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

#endif
