// The pieces that the indexes, the start page and the list share.

#include "shared_markup.h"

#include "paths.h"
#include "platform.h"

#include <vector>

namespace {

const char kCodePageStart[] = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
const char kScriptStart[] = "<script>\n";
const char kScriptEnd[] = "</script>\n";

}  // namespace

void AppendDocumentStart(std::string* out)
{
    *out += kDocumentStart;
    // Without a code page name the tag is left out whole, so no empty charset is written.
    if (const char* codePage = PlatformCodePageName()) {
        *out += kCodePageStart;
        *out += codePage;
        *out += kTagEnd;
    }
}

std::string FolderTitle(std::string_view folder, int levels)
{
    std::vector<std::string_view> parts = PartsOf(folder);
    if (parts.empty())
        return std::string(folder);  // a root, as it is spelt
    // Levels of 0 or less show the last part alone; the cap below keeps parts.size() - shown from
    // wrapping. Parts a, b, c with levels 2 give "b\c".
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

std::string_view ShownName(std::string_view name) { return name.empty() ? std::string_view(kNoName) : name; }

std::string CountText(size_t count)
{
    std::string digits = std::to_string(count);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: "2978" gets it at i = 1,
        // with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

void AppendScript(std::string* out, const char* script)
{
    *out += kScriptStart;
    *out += script;
    *out += kScriptEnd;
}

bool EndsAfterItsScript(std::string_view tail)
{
    // The first cut shortens this function's own view, so the second looks right before the
    // document's end: 18 bytes on disk, then 11.
    return CutOnDisk(&tail, kDocumentEnd) && CutOnDisk(&tail, kScriptEnd);
}

bool CutOnDisk(std::string_view* tail, std::string_view text)
{
    size_t at = tail->size();
    // Compares backwards; *tail changes only after a full match, so a failed call leaves it whole.
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == '\n') {
            // One '\n' in text uses up two bytes of tail; a bare LF does not match.
            if (at < 2 || (*tail)[at - 1] != '\n' || (*tail)[at - 2] != '\r')
                return false;
            at -= 2;
        } else {
            if (at < 1 || (*tail)[at - 1] != text[i])
                return false;
            --at;
        }
    }
    tail->remove_suffix(tail->size() - at);
    return true;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool EndsWith(std::string_view text, std::string_view end)
{
    // The size test comes first, as the subtraction would wrap on a shorter text.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}
