// The tree lines of an index, written and read back.

#include "tree_index.h"

#include "file_names.h"
#include "index_layout.h"
#include "index_text.h"
#include "page_index.h"
#include "paths.h"
#include "platform.h"
#include "run_state.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

const char kPageCountStart[] = "<meta name=\"brindlewright-pages\" content=\"";
const char kStartPageLinkStart[] = "<font style=\"font-size: 9pt\">Start page: <a href=\"";
const char kFoldersBelowHeading[] = "<br><b><i>Folders below</i></b><br>";
const char kFolderLineStart[] = "<font style=\"margin-left: 30px\"><a href=\"";
const char kUp[] = "../";
const char kSectionStart[] = "<br>";  // every section's lines begin so, and the foot
const char kIndexEnd[] = "<br></p>\r\n</body>\r\n</html>\r\n";  // how every index of ours ends
const char kStartPageEnd[] = "</script>\r\n</body>\r\n</html>\r\n";  // and a start page, its box's script last

const size_t kIndexHeadSize = 512;     // the page count is within it
const size_t kIndexReadSize = 16384;   // what reading an earlier index takes at a time
const size_t kMaxIndexLine = 16384;    // longer lines are none of the tree's

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A number of up to nine digits at the start of text; -1 when there is none.
int LeadingNumber(std::string_view text, size_t* length)
{
    int number = 0;
    size_t i = 0;
    for (; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + (text[i] - '0');
    *length = i;
    return i > 0 ? number : -1;
}

void AppendCount(std::string* out, int pages)
{
    *out += " (" + std::to_string(pages) + (pages == 1 ? " page)" : " pages)");
}

// The link to the index of the folder path below: up out of this output
// folder, down through the path's parts, each escaped as one segment.
void AppendLinkBelow(std::string* out, std::string_view path)
{
    *out += kUp;
    for (std::string_view part : PartsOf(path)) {
        AppendLinkTarget(out, part);
        *out += '/';
    }
    AppendLinkTarget(out, kOutputFolderName);
    *out += '/';
    *out += kIndexFileName;
}

// The link up to the start page: out of this output folder and up levels
// folders, into the top's output folder.
void AppendLinkUp(std::string* out, int levels)
{
    for (int i = 0; i <= levels; ++i)
        *out += kUp;
    AppendLinkTarget(out, kOutputFolderName);
    *out += '/';
    *out += kIndexFileName;
}

// The levels that a line linking up to the start page tells; 0 when it
// links anything else.
int LevelsOfStartPageLink(std::string_view line)
{
    std::string_view href = line.substr(strlen(kStartPageLinkStart));
    int ups = 0;
    for (; StartsWith(href, kUp); href.remove_prefix(strlen(kUp)))
        ++ups;
    std::string rest;
    AppendLinkTarget(&rest, kOutputFolderName);
    rest += std::string("/") + kIndexFileName + "\">";
    return ups >= 2 && StartsWith(href, rest) ? ups - 1 : 0;
}

// One line of the section "Folders below": the folder's path as shown and
// its page count, and in *below whether that path stays below the folder.
// False when the line is none of the section's.
bool ReadFolderLine(std::string_view line, FolderBelow* folder, bool* below)
{
    if (!StartsWith(line, kFolderLineStart))
        return false;
    line.remove_prefix(strlen(kFolderLineStart));
    size_t hrefEnd = line.find("\">");
    size_t shownEnd = line.find("</a> (");
    if (hrefEnd == std::string_view::npos || shownEnd == std::string_view::npos || shownEnd < hrefEnd)
        return false;
    std::string_view shown = line.substr(hrefEnd + 2, shownEnd - hrefEnd - 2);
    std::string_view count = line.substr(shownEnd + strlen("</a> ("));
    size_t digits = 0;
    folder->pages = LeadingNumber(count, &digits);
    count.remove_prefix(digits);
    if (folder->pages < 0 || (count != " page)</font><br>" && count != " pages)</font><br>"))
        return false;
    *below = Unescaped(shown, &folder->path) && IsPathBelow(folder->path);
    return true;
}

// True when the file ends as the program ends its indexes; the file is
// read from its start again afterwards.
bool EndsAsAnIndex(FILE* file)
{
    bool ends = false;
    for (const char* ending : {kIndexEnd, kStartPageEnd}) {
        const size_t endLength = strlen(ending);
        char end[sizeof kIndexEnd > sizeof kStartPageEnd ? sizeof kIndexEnd : sizeof kStartPageEnd];
        ends = ends || (fseek(file, -static_cast<long>(endLength), SEEK_END) == 0 &&
                        fread(end, 1, endLength, file) == endLength && memcmp(end, ending, endLength) == 0);
    }
    rewind(file);
    return ends;
}

// Calls take(line) for each line of the file at path, without its line end,
// until take gives false. Lines too long to be the index's own are passed
// over. False when the file cannot be read; *torn when it does not end as
// an index of ours: it was cut short.
template <typename Take>
bool ForEachLine(const char* path, bool* torn, Take take)
{
    FILE* file = PlatformOpenPlainFile(path);  // nothing through a link, nor a wait on a pipe
    if (file == nullptr)
        return false;
    *torn = !EndsAsAnIndex(file);
    try {
        char block[kIndexReadSize];
        std::string line;
        bool tooLong = false;
        bool going = true;
        for (size_t got; going && (got = fread(block, 1, sizeof block, file)) > 0;) {
            for (size_t start = 0; going && start < got;) {
                const void* end = memchr(block + start, '\n', got - start);
                size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - (block + start))
                                               : got - start;
                tooLong = tooLong || line.size() + length > kMaxIndexLine;
                if (!tooLong)
                    line.append(block + start, length);
                start += length + 1;
                if (end == nullptr)
                    break;  // the line goes on in the next block
                if (!tooLong) {
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    going = take(std::string_view(line));
                }
                line.clear();
                tooLong = false;
            }
        }
        if (going && !tooLong && !line.empty())
            (void)take(std::string_view(line));  // the last line, without a line end; nothing follows it
    } catch (...) {
        fclose(file);  // memory ran out: the caller hears of it
        throw;
    }
    fclose(file);
    return true;
}

}  // namespace

std::string FolderTitle(std::string_view folder, int levels)
{
    std::vector<std::string_view> parts = PartsOf(folder);
    if (parts.empty())
        return std::string(folder);  // a root, as it is spelt
    size_t shown = levels > 0 ? static_cast<size_t>(levels) : 1;
    if (shown > parts.size())
        shown = parts.size();
    std::string title;
    for (size_t i = parts.size() - shown; i < parts.size(); ++i) {
        if (!title.empty())
            title += '\\';
        title += parts[i];
    }
    return title;
}

void AppendPageCount(std::string* index, int pages)
{
    *index += kPageCountStart;
    *index += std::to_string(pages);
    *index += "\">";
}

void AppendStartPageLink(std::string* index, std::string_view folder, int levels, bool functionsLink)
{
    std::vector<std::string_view> parts = PartsOf(folder);
    if (levels <= 0 || static_cast<size_t>(levels) >= parts.size())
        return;
    *index += kStartPageLinkStart;
    AppendLinkUp(index, levels);
    *index += "\">";
    AppendEscaped(index, parts[parts.size() - 1 - static_cast<size_t>(levels)]);
    *index += "</a>";
    if (functionsLink)
        AppendFunctionsLinkBeside(index, levels);
    *index += "</font><br>\n";
}

void AppendFoldersBelow(std::string* index, const std::vector<FolderBelow>& below)
{
    if (below.empty())
        return;
    *index += kFoldersBelowHeading;
    *index += '\n';
    for (const FolderBelow& folder : below) {
        *index += kFolderLineStart;
        AppendLinkBelow(index, folder.path);
        *index += "\">";
        AppendEscaped(index, folder.path);
        *index += "</a>";
        AppendCount(index, folder.pages);
        *index += "</font><br>\n";
    }
}

int ReadIndexPageCount(const char* path)
{
    FILE* file = PlatformOpenPlainFile(path);  // nothing through a link, nor a wait on a pipe
    if (file == nullptr)
        return kNoIndex;
    char head[kIndexHeadSize];
    size_t got = fread(head, 1, sizeof head, file);
    fclose(file);
    std::string_view text(head, got);
    size_t at = text.find(kPageCountStart);
    if (at == std::string_view::npos)
        return kNoIndex;
    text.remove_prefix(at + strlen(kPageCountStart));
    size_t digits = 0;
    int pages = LeadingNumber(text, &digits);
    return pages >= 0 && text.substr(digits, 2) == "\">" ? pages : kNoIndex;
}

bool ReadEarlierTree(const char* path, bool upOnly, EarlierTree* tree)
{
    *tree = EarlierTree();
    std::unordered_set<std::string> listed;  // so that each folder is kept once
    bool inSections = false;
    bool upRead = false;
    bool inFoldersBelow = false;
    return ForEachLine(path, &tree->torn, [&](std::string_view line) {
        if (inFoldersBelow) {
            FolderBelow folder;
            bool below = false;
            if (!ReadFolderLine(line, &folder, &below))
                return false;  // the section has ended, and it is the last one
            if (below && listed.insert(folder.path).second)
                tree->below.push_back(std::move(folder));
            return true;
        }
        // The link up comes right under the title, before any section, once.
        if (!inSections && !upRead && StartsWith(line, kStartPageLinkStart)) {
            tree->levels = LevelsOfStartPageLink(line);
            upRead = true;
            return !upOnly;
        }
        if (StartsWith(line, kSectionStart)) {
            inSections = true;
            if (upOnly)
                return false;
        }
        inFoldersBelow = line == kFoldersBelowHeading;
        return true;
    });
}

bool IsPathBelow(std::string_view path)
{
    if (path.empty() || path.size() > static_cast<size_t>(kMaxFolderLength))
        return false;  // no folder of a tree is that far below another
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '\\')
            continue;
        std::string_view part = path.substr(start, i - start);
        // Only dots and spaces may be "." or ".." to the system, which drops
        // them at the end of a name.
        bool dotsAndSpaces = part.find_first_not_of(". ") == std::string_view::npos;
        bool control = false;
        for (char c : part)
            control = control || static_cast<unsigned char>(c) < 32 || c == '/';
        if (part.empty() || dotsAndSpaces || control || SameFileName(part, kOutputFolderName))
            return false;
        start = i + 1;
    }
    return true;
}
