#ifndef PAGES_UTF8_TEXT_H
#define PAGES_UTF8_TEXT_H

// UTF-8 as the pages judge it: whether the texts a page takes from its source
// are UTF-8 beyond ASCII, and the characters of a text known to be UTF-8.
// A page is a UTF-8 page when its source starts with the UTF-8 byte order
// mark, or when its name and tag texts hold a byte beyond ASCII and each of
// them is UTF-8 as a whole; every other page is in the ANSI code page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern const char kUtf8Mark[];      // EF BB BF, in front of a UTF-8 page and of a source that says it is UTF-8
const size_t kUtf8MarkLength = 3;

// What the texts of one page said so far.
struct Utf8Check {
    bool beyondAscii = false;  // some byte was 0x80 or above
    bool invalid = false;      // some text was no UTF-8: an overlong form, a surrogate, a sequence cut short, a stray byte
};

// Takes one whole text of a page into check: a sequence that its end cuts
// short counts as no UTF-8, since the next text does not go on with it.
void CheckUtf8(Utf8Check* check, std::string_view text);

// True when text is UTF-8 as a whole (ASCII is).
bool IsUtf8(std::string_view text);

// The character that starts at *at of text; *at moves past it. A byte that
// starts no UTF-8 sequence (a page marked UTF-8 may hold one) is U+FFFD, the
// replacement character, on its own.
uint32_t NextUtf8Character(std::string_view text, size_t* at);

// Replaces each byte of text, in place, that is no part of a UTF-8 sequence
// with with: what a file name of a page marked UTF-8 holds.
void ReplaceNonUtf8(char* text, char with);

// Appends the UTF-8 of character (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string* out, uint32_t character);

// The UTF-16 units of text, which is UTF-8: what Windows counts a name's and
// a path's characters in.
size_t Utf16Length(std::string_view text);

#endif
