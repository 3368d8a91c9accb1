#ifndef INDEX_SHARED_MARKUP_H
#define INDEX_SHARED_MARKUP_H

// What the markup of an index, a start page and the list of functions
// shares: the document's frame and title, the small line under the title
// that links the start page, links, a page without a name, counts as the
// pages show them, and how such a file ends on disk. The index and the start
// page are spelt in index_layout.h, the list in list_layout.h, both with
// these pieces; a reader of an earlier file takes how it ends from here.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char kDocumentStart[] = "<html>\n<head>";
inline constexpr char kTagEnd[] = "\">";
inline constexpr char kTitleStart[] = "<title>Brindlewright - ";
inline constexpr char kBodyStart[] =
    "<body>\n<p  style=\"font-size: 12pt\">\n<font style=\"font-size: 14pt\"><b>Brindlewright - ";
inline constexpr char kTitleLineEnd[] = "</b></font><br>\n";
inline constexpr char kDocumentEnd[] = "</body>\n</html>\n";

// The small line under the title that links up to the start page.
inline constexpr char kStartPageLinkStart[] = "<font style=\"font-size: 9pt\">Start page: <a href=\"";
inline constexpr char kSmallLineEnd[] = "</font><br>\n";

inline constexpr char kLinkStart[] = "<a href=\"";
inline constexpr char kLinkEnd[] = "</a>";
inline constexpr char kCountStart[] = " (";
inline constexpr char kNoName[] = "(no name)";  // shown for a page without a name

// The longest end on disk that an index or a list of ours has, line ends and
// all.
const size_t kIndexTailSize = 64;

// The start of the document and its head, with the code page's tag.
void AppendDocumentStart(std::string* out);

// The folder as its index names it: its path from the top of its tree,
// levels folders up, or its own name when it is a top or in no tree.
std::string FolderTitle(std::string_view folder, int levels);

// What a line shows for a page name; an empty one would leave an empty,
// invisible link.
std::string_view ShownName(std::string_view name);

// A count as the pages show it, thousands separated by commas: "2,978".
std::string CountText(size_t count);

// A script behind its tag, its end tag behind it.
void AppendScript(std::string* out, const char* script);

// True when tail, the last bytes of a file, ends as the program ends its
// start pages and its lists of functions on disk: the end of the document
// right behind a script.
bool EndsAfterItsScript(std::string_view tail);

// Takes text off the end of *tail when *tail ends in it as the text writer
// puts it on disk: each line end as CR LF. Asks for no memory.
bool CutOnDisk(std::string_view* tail, std::string_view text);

bool StartsWith(std::string_view text, std::string_view start);
bool EndsWith(std::string_view text, std::string_view end);

#endif
