#ifndef INDEX_INDEX_TEXT_H
#define INDEX_INDEX_TEXT_H

// The text of an index page: names as HTML shows them, and file names as
// link targets that a browser finds them by. Shared by the pages part of
// the index and its tree part.

#include <string>
#include <string_view>

// Text with the bytes that HTML gives a meaning to (& < > ") as entities.
void AppendEscaped(std::string* out, std::string_view text);

// A name as the index shows it: in the ANSI code page as AppendEscaped
// writes it, or, when utf8, each character beyond ASCII as a character
// reference ("&#x65E5;"), so that the index shows it whatever code page it
// declares for the others.
void AppendShownName(std::string* out, std::string_view name, bool utf8);

// A file or folder name as one relative path segment of a link: the bytes
// a browser must find it by (a UTF-8 name's own when utf8), every one
// outside letters, digits and -._~ as %XX.
void AppendLinkTarget(std::string* out, std::string_view fileName, bool utf8 = false);

// True when c stands for itself in a link segment: letters, digits and -._~.
bool IsLinkCharacter(char c);

// True when link is a segment as AppendLinkTarget writes one: link
// characters and %XX, no other byte (no slash, so it names a file in the
// folder), and not "." or "..".
bool IsLinkSegment(std::string_view link);

// The bytes of a link segment that AppendLinkTarget wrote: each %XX as its
// byte.
std::string LinkBytesOf(std::string_view link);

// Text that AppendEscaped wrote, back as it was; false when it holds an
// entity or a byte that AppendEscaped never writes.
bool Unescaped(std::string_view shown, std::string* text);

// A name that AppendShownName wrote, back as it was, and in *utf8 whether
// it is UTF-8 (it held a character reference); false when it holds what
// AppendShownName never writes.
bool UnescapedName(std::string_view shown, std::string* name, bool* utf8);

#endif
