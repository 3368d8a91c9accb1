#ifndef INDEX_INDEX_TEXT_H
#define INDEX_INDEX_TEXT_H

// The text of an index page: names as HTML shows them, and file names as
// link targets that a browser finds them by. Shared by the pages part of
// the index and its tree part.

#include <string>
#include <string_view>

// Text with the bytes that HTML gives a meaning to (& < > ") as entities.
void AppendEscaped(std::string* out, std::string_view text);

// A file or folder name as one relative path segment of a link: the bytes
// a browser must find it by, every one outside letters, digits and -._~ as
// %XX.
void AppendLinkTarget(std::string* out, std::string_view fileName);

// Text that AppendEscaped wrote, back as it was; false when it holds an
// entity or a byte that AppendEscaped never writes.
bool Unescaped(std::string_view shown, std::string* text);

#endif
