// The warnings of tagged lines, from the piece the scanner has just read:
// what stands before the deciding tag, right behind it, and whether a page
// was open to take it.

#include "tag_warnings.h"

#include "page_record.h"
#include "platform.h"
#include "run_state.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace {

const size_t kShownWordMax = 64;  // bytes of a word quoted in a warning at most

// A letter or a digit, as far as a tag's end goes: ASCII ones, and every
// byte above 127, which in the ANSI code pages and in UTF-8 spells letters
// as a rule.
bool IsLetterOrDigit(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte >= 0x80;
}

bool IsLetter(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte >= 0x80;
}

bool IsWordByte(char c) { return IsLetterOrDigit(c) || c == '_'; }

// The word that starts at from, up to kShownWordMax bytes, never ending
// inside a UTF-8 sequence.
std::string WordAt(const char* from)
{
    size_t length = 0;
    while (IsWordByte(from[length]) && length < kShownWordMax)
        ++length;
    if (IsWordByte(from[length])) {
        while (length > 0 && (static_cast<unsigned char>(from[length]) & 0xC0) == 0x80)
            --length;  // the cut falls inside a character: before it
    }
    return std::string(from, length);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Where the line's comment text starts: past blanks and comment marks
// ("//", "///" and more slashes, "//!", "/*", "/**" and more stars, "/*!",
// a line's leading "*"), and on a file's first line its UTF-8 byte order
// mark.
const char* CommentTextStart(const char* line, unsigned long long lineNumber)
{
    const char* p = line;
    if (lineNumber == 1 && strncmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    for (;;) {
        if (*p == ' ' || *p == '\t') {
            ++p;
        } else if (p[0] == '/' && (p[1] == '/' || p[1] == '*')) {
            char mark = p[1];
            p += 2;
            while (*p == mark)
                ++p;
            if (*p == '!')
                ++p;
        } else if (*p == '*') {
            ++p;
        } else {
            return p;
        }
    }
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The tag that text starts with in another letter case, or null.
const char* TagInOtherCase(const char* text)
{
    for (const char* tag : kTags) {
        size_t i = 0;
        while (tag[i] != '\0' && AsciiLower(text[i]) == tag[i])
            ++i;
        if (tag[i] == '\0')
            return tag;
    }
    return nullptr;
}

// Notes the warning id of the piece with the text compose gives. Out of
// memory it is counted and not told, and the scan goes on.
template <typename Compose>
void Warn(const TagWarnings* warnings, unsigned long long line, int id, Compose compose)
{
    try {
        NoteTagWarning(id, warnings->source, line, compose());
    } catch (const std::bad_alloc&) {
        NoteTagWarningUntold();
    }
}

// BW102: a line of no tag whose comment text starts with "@" and a word.
void CheckUnknownTag(const TagWarnings* warnings, const TaggedPiece& piece)
{
    const char* start = CommentTextStart(piece.line, piece.lineNumber);
    if (start[0] != '@' || !IsLetter(start[1]))
        return;
    const char* tag = TagInOtherCase(start);
    Warn(warnings, piece.lineNumber, kWarnNoTagOfOurs, [&] {
        if (tag == nullptr)
            return Quoted("@" + WordAt(start + 1)) + " is not a tag of this program; the line is ignored";
        std::string word = std::string(start, strlen(tag)) + WordAt(start + strlen(tag));
        return Quoted(word) + " is not a tag of this program (letter case counts: " + Quoted(tag) +
               "); the line is ignored";
    });
}

// A name or file name of page as the report spells it: a UTF-8 page's in
// the ANSI code page, '?' for what it lacks, as its "not written" line has
// it.
std::string ForReport(const PageEntry& page, const std::string& name)
{
    if (!page.utf8)
        return name;
    std::string ansi;
    (void)PlatformUtf8ToAnsi(name, &ansi);  // '?' for what the code page lacks
    return ansi;
}

// BW104: a page without a name, or with blanks at the end of its name.
void CheckPageName(const TagWarnings* warnings, const PageEntry& page, unsigned long long line)
{
    const std::string& name = page.name;
    if (!name.empty() && name.back() != ' ' && name.back() != '\t')
        return;
    Warn(warnings, line, kWarnNameMissing, [&] {
        std::string text = name.empty() ? "\"@function\" without a name"
                                        : "\"@function\" name " + Quoted(ForReport(page, name)) + " ends in a blank";
        if (!page.fileName.empty())
            text += ": the page is " + Quoted(ForReport(page, page.fileName));
        return text;
    });
}

// BW106: the page's file name was taken by an earlier page of the run, and
// so is numbered.
void CheckNameTaken(const TagWarnings* warnings, const PageRecord& record, const PageEntry& page,
                    unsigned long long line, int earlier)
{
    if (earlier < 0 || static_cast<size_t>(earlier) >= record.pages.size() || page.fileName.empty())
        return;
    const PageEntry& first = record.pages[static_cast<size_t>(earlier)];
    const std::string& source = first.source < record.sources.size() ? record.sources[first.source] : std::string();
    Warn(warnings, line, kWarnNameTaken, [&] {
        return Quoted(ForReport(page, page.name)) + " is also at " + source + "(" + std::to_string(first.line) +
               "); this page is " + Quoted(ForReport(page, page.fileName));
    });
}

// BW105: the deciding tag stands behind other text than blanks and comment
// marks.
void CheckTagPlace(const TagWarnings* warnings, const TaggedPiece& piece)
{
    const char* start = CommentTextStart(piece.line, piece.lineNumber);
    if (start == piece.tagAt)
        return;
    Warn(warnings, piece.lineNumber, kWarnTagInMidLine, [&] {
        std::string text = Quoted(kTags[piece.tag]) + " in the middle of the line ";
        if (piece.tag == kFunction)
            return text + (piece.text[0] == '\0' ? "starts a page without a name" : "starts a page " + Quoted(piece.text));
        text += "is read as its tag";
        if (start[0] == '@' && IsLetter(start[1]))
            text += ", not " + Quoted("@" + WordAt(start + 1)) + " at its start";
        return text;
    });
}

}  // namespace

void StartTagWarnings(TagWarnings* warnings, const char* source)
{
    warnings->source = source;
    warnings->functionMet = false;
    warnings->pageEntry = -1;
    warnings->first = RunSoFar().warnings.size();
}

bool PageWithoutPath(const Page& page)
{
    // Named, and closed while still in memory: a page that got a path left
    // memory for its file, or for a writer, when it was named.
    return page.named && !page.open && page.inMemory;
}

void NoteTagWarnings(TagWarnings* warnings, const TaggedPiece& piece)
{
    if (piece.tag == kNoTag) {
        CheckUnknownTag(warnings, piece);
        return;
    }
    const char* tag = kTags[piece.tag];
    const char* behind = piece.tagAt + strlen(tag);
    if (IsLetterOrDigit(*behind)) {
        Warn(warnings, piece.lineNumber, kWarnReadAsShorterTag, [&] {
            return Quoted(tag + WordAt(behind)) + " is read as " + Quoted(tag) + " followed by " + Quoted(WordAt(behind));
        });
    }
    if (piece.tag != kFunction && (!warnings->functionMet || piece.pageWithoutPath)) {
        Warn(warnings, piece.lineNumber, kWarnNoPageOpen, [&] {
            return Quoted(tag) + (warnings->functionMet ? " after a page that could not be opened: ignored"
                                                        : " before any \"@function\": ignored");
        });
    }
    if (piece.tag == kFunction) {
        warnings->functionMet = true;
        warnings->pageEntry = piece.entry;
        RecordPageLine(piece.entry, piece.lineNumber);
    }
    CheckTagPlace(warnings, piece);
}

void NoteClosedPage(TagWarnings* warnings)
{
    const PageRecord& record = RunPageRecord();
    int entry = std::exchange(warnings->pageEntry, -1);
    if (entry < 0 || static_cast<size_t>(entry) >= record.pages.size())
        return;  // no page, or one the record could not keep
    const PageEntry& page = record.pages[static_cast<size_t>(entry)];
    CheckPageName(warnings, page, page.line);
    CheckNameTaken(warnings, record, page, page.line, EarlierPageOfName(entry));
}

void FinishTagWarnings(TagWarnings* warnings)
{
    SortTagWarningsFrom(warnings->first);
}
