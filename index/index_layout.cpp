// The markup of the indexes and the start page.

#include "index_layout.h"

#include "index_text.h"
#include "output_names.h"
#include "paths.h"
#include "shared_markup.h"
#include "start_page_script.h"

#include <cstring>

namespace {

// Builds the markup of indexes and start pages by appending pieces to the caller's string, and
// reads some of those pieces back out of earlier files. Writers and readers share the constants
// below, so changing the spelling of one also changes which earlier indexes can still be read. An
// index is put together as head, link up, sections, folders below and foot. The line readers
// compare against text without its line end, and nothing is remembered from one call to the next.
const char kPageCountStart[] = "<meta name=\"brindlewright-pages\" content=\"";
const char kTitleEnd[] = "</title></head>\n";

// The link up to the start page, under the title, and the list's beside it.
const char kUp[] = "../";
const char kFunctionsLinkBeside[] = " &middot; <a href=\"";
const char kFunctionsLinkText[] = "\">All functions";

// Each section begins with its heading, a line "<br><b>...</b><br>"; the
// foot begins with its own line.
const char kHeadingStart[] = "<br><b>";
const char kHeadingEnd[] = "</b><br>";
// These italic headings still begin with kHeadingStart and end with kHeadingEnd, which is how
// IsSectionStart knows them without naming each one.
const char kUnreadFilesHeading[] = "<br><b><i>Files that could not be read</i></b><br>";
const char kEarlierPagesHeading[] = "<br><b><i>Pages from earlier runs</i></b><br>";
const char kFoldersBelowHeading[] = "<br><b><i>Folders below</i></b><br>";
const char kFootLine[] = "<br></p>";

// A line of a section: indented, a link or a name.
const char kLineStart[] = "<font style=\"margin-left: 30px\">";
const char kLineEnd[] = "</font><br>";
const char kNotWritten[] = " (not written)";
const char kOnePage[] = " page)";
const char kPages[] = " pages)";

// The list's names behind the start page's foot, as text that the browser
// neither shows nor runs; AppendEscaped leaves no "</script>" in them.
const char kNamesStart[] = "<script type=\"text/plain\" id=\"names\">\n";
const char kNamesEnd[] = "</script>\n";

// A number of up to nine digits at the start of text; -1 when there is none.
int LeadingNumber(std::string_view text, size_t* length)
{
    int number = 0;
    size_t i = 0;
    // Nine digits reach 999999999 at most, which fits an int. A tenth digit stays in the text, so
    // a caller that checks what follows the number turns the line down.
    for (; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + (text[i] - '0');
    *length = i;
    return i > 0 ? number : -1;
}

// Out of this output folder and up levels folders, into the top's output
// folder, ending in a slash.
void AppendUp(std::string* out, int levels)
{
    // One step more than levels, because the page itself lies in an output folder: levels 2 gives
    // ../../../ and then the top's output folder.
    for (int i = 0; i <= levels; ++i)
        *out += kUp;
    AppendLinkTarget(out, kOutputFolderName);
    *out += '/';
}

// The link to the index of the folder path below: up out of this output
// folder, down through the path's parts, each escaped as one segment.
void AppendLinkBelow(std::string* out, std::string_view path)
{
    *out += kUp;
    // For the path a\b this gives ../a/b/ and then the output folder and index name. Escaping part
    // by part keeps the slashes between them as separators.
    for (std::string_view part : PartsOf(path)) {
        AppendLinkTarget(out, part);
        *out += '/';
    }
    AppendLinkTarget(out, kOutputFolderName);
    *out += '/';
    *out += kIndexFileName;
}

void AppendLine(std::string* out, std::string_view name, std::string_view after, bool utf8 = false)
{
    *out += kLineStart;
    AppendShownName(out, ShownName(name), utf8);
    *out += after;
    *out += kLineEnd;
    *out += '\n';
}

// Beside the link up of an index below the top: the link to the list,
// levels folders up.
void AppendFunctionsLinkBeside(std::string* index, int levels)
{
    *index += kFunctionsLinkBeside;
    AppendUp(index, levels);
    *index += kFunctionsFileName;
    *index += kFunctionsLinkText;
    *index += kLinkEnd;
}

}  // namespace

void AppendIndexHead(std::string* index, std::string_view folder, int levels, int pages)
{
    std::string title = FolderTitle(folder, levels);
    AppendDocumentStart(index);
    AppendPageCount(index, pages);
    *index += kTitleStart;
    AppendEscaped(index, title);
    *index += kTitleEnd;
    *index += kBodyStart;
    AppendEscaped(index, title);
    *index += kTitleLineEnd;
}

void AppendPageCount(std::string* index, int pages)
{
    *index += kPageCountStart;
    *index += std::to_string(pages);
    *index += kTagEnd;
}

bool ReadPageCount(std::string_view head, int* pages)
{
    size_t at = head.find(kPageCountStart);
    if (at == std::string_view::npos)
        return false;
    head.remove_prefix(at + strlen(kPageCountStart));
    size_t digits = 0;
    *pages = LeadingNumber(head, &digits);
    // The number must be closed by the end of the tag, so a head cut off within the number gives
    // false. *pages may have been set by then, so it counts only when the result is true.
    return *pages >= 0 && StartsWith(head.substr(digits), kTagEnd);
}

void AppendStartPageLink(std::string* index, std::string_view folder, int levels, bool functionsLink)
{
    std::vector<std::string_view> parts = PartsOf(folder);
    // The top must be one of the folder's parts: with three parts, levels 2 names the first of
    // them, while levels 3 appends nothing. The top itself, at levels 0, has no link up.
    if (levels <= 0 || static_cast<size_t>(levels) >= parts.size())
        return;
    *index += kStartPageLinkStart;
    AppendUp(index, levels);
    *index += kIndexFileName;
    *index += kTagEnd;
    AppendEscaped(index, parts[parts.size() - 1 - static_cast<size_t>(levels)]);
    *index += kLinkEnd;
    // Comes before the small line's end, so both links share one line. ReadStartPageLink looks
    // only at how the line begins, so it reads the same with or without this.
    if (functionsLink)
        AppendFunctionsLinkBeside(index, levels);
    *index += kSmallLineEnd;
}

bool ReadStartPageLink(std::string_view line, int* levels)
{
    if (!StartsWith(line, kStartPageLinkStart))
        return false;
    std::string_view href = line.substr(strlen(kStartPageLinkStart));
    int ups = 0;
    for (; StartsWith(href, kUp); href.remove_prefix(strlen(kUp)))
        ++ups;
    // The rest of the target is built with the same calls as in AppendStartPageLink, so that both
    // spell the output folder alike.
    std::string rest;
    AppendLinkTarget(&rest, kOutputFolderName);
    rest += '/';
    rest += kIndexFileName;
    rest += kTagEnd;
    *levels = ups >= 2 && StartsWith(href, rest) ? ups - 1 : 0;
    return true;
}

void AppendSourceHeading(std::string* index, std::string_view source)
{
    *index += kHeadingStart;
    AppendEscaped(index, source);
    *index += kHeadingEnd;
    *index += '\n';
}

// The file name and the shown name each carry their own UTF-8 flag, since the link and the text
// are encoded apart.
void AppendPageLink(std::string* index, std::string_view fileName, bool fileUtf8, std::string_view name,
                    bool nameUtf8)
{
    *index += kLineStart;
    *index += kLinkStart;
    AppendLinkTarget(index, fileName, fileUtf8);
    *index += kTagEnd;
    AppendShownName(index, ShownName(name), nameUtf8);
    *index += kLinkEnd;
    *index += kLineEnd;
    *index += '\n';
}

void AppendPageNotWritten(std::string* index, std::string_view name, bool utf8)
{
    AppendLine(index, name, kNotWritten, utf8);
}

void AppendUnreadFilesHeading(std::string* index)
{
    *index += kUnreadFilesHeading;
    *index += '\n';
}

void AppendUnreadFile(std::string* index, std::string_view name) { AppendLine(index, name, ""); }

void AppendEarlierPagesHeading(std::string* index)
{
    *index += kEarlierPagesHeading;
    *index += '\n';
}

void AppendFoldersBelow(std::string* index, const std::vector<FolderBelow>& below)
{
    if (below.empty())
        return;
    *index += kFoldersBelowHeading;
    *index += '\n';
    for (const FolderBelow& folder : below) {
        *index += kLineStart;
        *index += kLinkStart;
        // The path is written twice, as a link and as escaped text. ReadFolderLine takes it back
        // from the text alone, so the text must stay the full path.
        AppendLinkBelow(index, folder.path);
        *index += kTagEnd;
        AppendEscaped(index, folder.path);
        *index += kLinkEnd;
        *index += kCountStart + std::to_string(folder.pages) + (folder.pages == 1 ? kOnePage : kPages);
        *index += kLineEnd;
        *index += '\n';
    }
}

void AppendIndexFoot(std::string* index, bool startPage, std::string_view names)
{
    *index += kFootLine;
    *index += '\n';
    // The names go in as they are, so they must come already escaped, as AppendStartPageName makes
    // them. They stand ahead of the script, so they are in the document before it.
    if (startPage && !names.empty()) {
        *index += kNamesStart;
        *index += names;
        *index += kNamesEnd;
    }
    if (startPage)
        AppendStartPageScript(index);
    *index += kDocumentEnd;
}

bool IsSectionStart(std::string_view line)
{
    return line == kFootLine || (StartsWith(line, kHeadingStart) && EndsWith(line, kHeadingEnd));
}

bool IsFoldersBelowHeading(std::string_view line) { return line == kFoldersBelowHeading; }

// Gives two answers: the result tells whether the line has the shape of a folder's line, and
// *below whether its path can be unescaped and lies below the folder. On false, *below is
// untouched and *folder may hold a page count already.
bool ReadFolderLine(std::string_view line, FolderBelow* folder, bool* below)
{
    std::string_view start = line;
    if (!StartsWith(start, kLineStart))
        return false;
    start.remove_prefix(strlen(kLineStart));
    if (!StartsWith(start, kLinkStart))
        return false;
    line = start.substr(strlen(kLinkStart));
    // Made once, as this runs for line after line. The link's end and the count's start are sought
    // together, so a bracket within a folder's name does not end the path.
    static const std::string countStart = std::string(kLinkEnd) + kCountStart;
    size_t hrefEnd = line.find(kTagEnd);
    size_t shownEnd = line.find(countStart);
    if (hrefEnd == std::string_view::npos || shownEnd == std::string_view::npos || shownEnd < hrefEnd)
        return false;
    size_t shownStart = hrefEnd + strlen(kTagEnd);
    std::string_view shown = line.substr(shownStart, shownEnd - shownStart);
    std::string_view count = line.substr(shownEnd + countStart.size());
    size_t digits = 0;
    folder->pages = LeadingNumber(count, &digits);
    count.remove_prefix(digits);
    const char* unit = folder->pages == 1 ? kOnePage : kPages;
    // Either unit is taken whatever the number, so a line that says 1 pages) still reads.
    if (StartsWith(count, kOnePage))
        unit = kOnePage;
    else if (StartsWith(count, kPages))
        unit = kPages;
    // Nothing may follow the unit but the line's end, so a carriage return left on the line would
    // make it fail. Missing digits show as -1.
    if (folder->pages < 0 || !StartsWith(count, unit) || count.substr(strlen(unit)) != kLineEnd)
        return false;
    *below = Unescaped(shown, &folder->path) && IsPathBelow(folder->path);
    return true;
}

bool EndsAsAnIndex(std::string_view tail)
{
    // The end of the document, after the foot's line or the start page's script.
    std::string_view foot = tail;
    // Each CutOnDisk shortens foot from its end: first the document's end, then the line break,
    // which leaves the foot's line last.
    return EndsAfterItsScript(tail) ||
           (CutOnDisk(&foot, kDocumentEnd) && CutOnDisk(&foot, "\n") && EndsWith(foot, kFootLine));
}

void AppendStartPageFunctions(std::string* index, long count)
{
    *index += "<font style=\"font-size: 9pt\">";
    *index += kLinkStart;
    *index += kFunctionsFileName;
    *index += kFunctionsLinkText;
    // A negative count means it is not known, and the link then stands without a number. The link
    // needs no folders, as the list lies in the same output folder as the start page.
    if (count >= 0)
        *index += kCountStart + CountText(static_cast<size_t>(count)) + ")";
    *index += kLinkEnd;
    *index += "</font>";
    *index += "<span id=\"box\" hidden> <input id=\"q\" size=\"30\" autofocus> <span id=\"n\"></span></span><br>\n";
}

void AppendStartPageName(std::string* names, std::string_view name, bool utf8)
{
    AppendShownName(names, ShownName(name), utf8);
    *names += '\n';
}

void AppendStartPageScript(std::string* index) { AppendScript(index, kStartPageScript); }
