// The warnings of tagged lines, from the piece the scanner has just read:
// what stands before the deciding tag, right behind it, and whether a page
// was open to take it.

#include "tag_warnings.h"

#include "run_state.h"

#include <cstring>
#include <new>
#include <string>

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
void Warn(const TagWarnings* warnings, const TaggedPiece& piece, int id, Compose compose)
{
    try {
        NoteTagWarning(id, warnings->source, piece.lineNumber, compose());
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
    Warn(warnings, piece, kWarnNoTagOfOurs, [&] {
        if (tag == nullptr)
            return Quoted("@" + WordAt(start + 1)) + " is not a tag of this program; the line is ignored";
        std::string word = std::string(start, strlen(tag)) + WordAt(start + strlen(tag));
        return Quoted(word) + " is not a tag of this program (letter case counts: " + Quoted(tag) +
               "); the line is ignored";
    });
}

// BW104: a page without a name, or with blanks at the end of its name.
void CheckPageName(const TagWarnings* warnings, const TaggedPiece& piece)
{
    size_t length = strlen(piece.text);
    bool empty = length == 0;
    if (!empty && piece.text[length - 1] != ' ' && piece.text[length - 1] != '\t')
        return;
    Warn(warnings, piece, kWarnNameMissing, [&] {
        std::string text = empty ? "\"@function\" without a name"
                                 : "\"@function\" name " + Quoted(piece.text) + " ends in a blank";
        if (piece.fileName != nullptr)
            text += ": the page is " + Quoted(piece.fileName);
        return text;
    });
}

// BW105: the deciding tag stands behind other text than blanks and comment
// marks.
void CheckTagPlace(const TagWarnings* warnings, const TaggedPiece& piece)
{
    const char* start = CommentTextStart(piece.line, piece.lineNumber);
    if (start == piece.tagAt)
        return;
    Warn(warnings, piece, kWarnTagInMidLine, [&] {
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
    warnings->pageNamed = false;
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
        Warn(warnings, piece, kWarnReadAsShorterTag, [&] {
            return Quoted(tag + WordAt(behind)) + " is read as " + Quoted(tag) + " followed by " + Quoted(WordAt(behind));
        });
    }
    // "Could not be opened" means a page with no path: one whose file cannot
    // be made still takes its tags when writer threads make the files, and
    // a run with threads must tell what a run without them tells.
    if (piece.tag != kFunction && !(warnings->functionMet && warnings->pageNamed)) {
        Warn(warnings, piece, kWarnNoPageOpen, [&] {
            return Quoted(tag) + (warnings->functionMet ? " after a page that could not be opened: ignored"
                                                        : " before any \"@function\": ignored");
        });
    }
    if (piece.tag == kFunction) {
        warnings->functionMet = true;
        warnings->pageNamed = piece.fileName != nullptr;
        CheckPageName(warnings, piece);
    }
    CheckTagPlace(warnings, piece);
}
