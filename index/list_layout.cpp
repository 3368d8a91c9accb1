// The markup of the tree's list of functions.

#include "list_layout.h"

#include "functions_page_script.h"
#include "index_text.h"
#include "output_names.h"
#include "paths.h"
#include "shared_markup.h"

#include <cstring>

namespace {

const char kAllFunctionsOf[] = "All functions of ";

const char kEntryStart[] = "<a href=";  // the page's link: unquoted, as link segments need no quotes
const char kEntrySource[] = "</a> ";    // between the name and the source
const char kEntryFolder[] = " <a href=";
const char kEntryEnd[] = "</a>";

// The text between start and the first end after it; false when there is none.
bool Cut(std::string_view* line, std::string_view start, std::string_view end, std::string_view* piece)
{
    if (!StartsWith(*line, start))
        return false;
    line->remove_prefix(start.size());
    size_t at = line->find(end);
    if (at == std::string_view::npos)
        return false;
    *piece = line->substr(0, at);
    line->remove_prefix(at + end.size());
    return true;
}

}  // namespace

void AppendFunctionsHead(std::string* out, std::string_view top, size_t count)
{
    std::string topName = FolderTitle(top, 0);
    AppendDocumentStart(out);
    *out += "<base href=\"../\">";
    *out += kTitleStart;
    *out += kAllFunctionsOf;
    AppendEscaped(out, topName);
    *out += "</title>\n<style>pre { font-family: inherit; } a.on { background: #cde; }\n"
            "#view { height: calc(100vh - 120px); overflow: auto; } #space { position: relative; }\n"
            "#rows { position: absolute; top: 0; margin: 0; line-height: 1.4; }</style></head>\n";
    *out += kBodyStart;
    *out += kAllFunctionsOf;
    AppendEscaped(out, topName);
    *out += kTitleLineEnd;
    *out += kStartPageLinkStart;
    AppendLinkTarget(out, kOutputFolderName);
    *out += '/';
    *out += kIndexFileName;
    *out += kTagEnd;
    AppendEscaped(out, topName);
    *out += kLinkEnd;
    *out += ", " + CountText(count) + (count == 1 ? " function" : " functions") + kSmallLineEnd;
    *out += "<span id=\"box\" hidden><input id=\"q\" size=\"40\" autofocus> <span id=\"n\"></span></span></p>\n"
            "<div id=\"view\" hidden><div id=\"space\"><pre id=\"rows\"></pre></div></div>\n"
            "<noscript id=\"data\"><pre id=\"all\">\n";
}

void AppendFunctionEntry(std::string* out, const FunctionEntry& entry, std::string_view folderLink)
{
    *out += kEntryStart;
    *out += folderLink;
    *out += entry.link;
    *out += '>';
    AppendShownName(out, ShownName(entry.name), entry.utf8);
    *out += kEntrySource;
    AppendEscaped(out, entry.source);
    *out += kEntryFolder;
    *out += folderLink;
    *out += kIndexFileName;
    *out += '>';
    if (entry.folder.empty())
        *out += '.';  // the top itself
    else
        AppendEscaped(out, entry.folder);
    *out += kEntryEnd;
    *out += '\n';
}

void AppendFunctionsFoot(std::string* out)
{
    *out += "</pre></noscript>\n";
    AppendScript(out, kFunctionsPageScript);
    *out += kDocumentEnd;
}

std::string FolderLinkFromTop(std::string_view folder)
{
    std::string link;
    size_t start = 0;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '\\')
            continue;
        if (i > start) {
            AppendLinkTarget(&link, folder.substr(start, i - start));
            link += '/';
        }
        start = i + 1;
    }
    AppendLinkTarget(&link, kOutputFolderName);
    link += '/';
    return link;
}

const std::string& FolderLinkOf(FolderLinks* links, const std::string& folder)
{
    auto link = links->find(folder);
    if (link == links->end())
        link = links->emplace(folder, FolderLinkFromTop(folder)).first;
    return link->second;
}

bool ReadFunctionEntry(std::string_view line, FunctionEntry* entry, FolderLinks* links)
{
    std::string_view href, shown, source, folderHref, folder;
    if (!Cut(&line, kEntryStart, ">", &href) || !Cut(&line, "", kEntrySource, &shown) ||
        !Cut(&line, "", kEntryFolder, &source) || !Cut(&line, "", ">", &folderHref) ||
        !Cut(&line, "", kEntryEnd, &folder) || !line.empty())
        return false;
    // The folder's link is its output folder and the index in it; the
    // page's is the same output folder and one file in it.
    size_t indexLength = strlen(kIndexFileName);
    if (folderHref.size() <= indexLength || folderHref.substr(folderHref.size() - indexLength) != kIndexFileName)
        return false;
    std::string_view outputLink = folderHref.substr(0, folderHref.size() - indexLength);
    if (!StartsWith(href, outputLink))
        return false;
    std::string_view link = href.substr(outputLink.size());
    size_t endLength = strlen(kPageFileEnd);
    if (!IsLinkSegment(link) || link.size() < endLength || link.substr(link.size() - endLength) != kPageFileEnd)
        return false;
    if (shown.empty() || !UnescapedName(shown, &entry->name, &entry->utf8) || !Unescaped(source, &entry->source))
        return false;  // an empty name is written as "(no name)"
    if (folder == ".") {
        entry->folder.clear();
    } else if (!Unescaped(folder, &entry->folder)) {
        return false;
    }
    // A folder is looked at once: its link is made only once it stays below the top.
    auto known = links->find(entry->folder);
    if (known == links->end()) {
        if (!entry->folder.empty() && !IsPathBelow(entry->folder))
            return false;
        known = links->emplace(entry->folder, FolderLinkFromTop(entry->folder)).first;
    }
    if (known->second != outputLink)
        return false;  // a link that would lead elsewhere than its folder shows
    if (entry->name == kNoName && link == kPageFileEnd)
        entry->name.clear();
    entry->link = std::string(link);
    return true;
}
