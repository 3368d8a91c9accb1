// UTF-8 by the rules of its standard: the shortest form only, no
// surrogates, nothing past U+10FFFF.

#include "utf8_text.h"

#include <cstring>

const char kUtf8Mark[] = "\xEF\xBB\xBF";

namespace {

// The length of the first byte at or beyond 0x80 in text, or text's size:
// eight bytes at a time, since nearly every text of a page is ASCII.
size_t AsciiRun(std::string_view text)
{
    const uint64_t kHighBits = 0x8080808080808080ull;
    size_t i = 0;
    uint64_t word;
    for (; i + 8 <= text.size(); i += 8) {
        memcpy(&word, text.data() + i, sizeof word);
        if (word & kHighBits)
            break;
    }
    // The last bytes in one word too, which may go over bytes seen already.
    if (i + 8 > text.size() && text.size() >= 8) {
        memcpy(&word, text.data() + text.size() - 8, sizeof word);
        if (!(word & kHighBits))
            return text.size();
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i;
}

// The bytes of the well-formed sequence at text[at], 0 when there is none.
size_t SequenceLength(std::string_view text, size_t at)
{
    auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    auto trailing = [](unsigned b, unsigned low = 0x80, unsigned high = 0xBF) { return b >= low && b <= high; };
    unsigned first = byte(0);
    if (first < 0x80)
        return 1;
    if (first >= 0xC2 && first <= 0xDF)
        return trailing(byte(1)) ? 2 : 0;
    if (first >= 0xE0 && first <= 0xEF) {
        unsigned low = first == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        unsigned high = first == 0xED ? 0x9F : 0xBF;  // no surrogate
        return trailing(byte(1), low, high) && trailing(byte(2)) ? 3 : 0;
    }
    if (first >= 0xF0 && first <= 0xF4) {
        unsigned low = first == 0xF0 ? 0x90 : 0x80;   // no overlong form
        unsigned high = first == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
        return trailing(byte(1), low, high) && trailing(byte(2)) && trailing(byte(3)) ? 4 : 0;
    }
    return 0;  // a trailing byte on its own, C0, C1 or F5 and above
}

}  // namespace

void CheckUtf8(Utf8Check* check, std::string_view text)
{
    size_t at = AsciiRun(text);
    if (at == text.size())
        return;
    check->beyondAscii = true;
    if (!check->invalid && !IsUtf8(text.substr(at)))
        check->invalid = true;
}

bool IsUtf8(std::string_view text)
{
    for (size_t at = AsciiRun(text); at < text.size();) {
        size_t length = SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

uint32_t NextUtf8Character(std::string_view text, size_t* at)
{
    const uint32_t kReplacement = 0xFFFD;
    size_t length = SequenceLength(text, *at);
    if (length == 0) {
        ++*at;
        return kReplacement;
    }
    unsigned char first = static_cast<unsigned char>(text[*at]);
    uint32_t character = length == 1 ? first : first & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i)
        character = (character << 6) | (static_cast<unsigned char>(text[*at + i]) & 0x3Fu);
    *at += length;
    return character;
}

void ReplaceNonUtf8(char* text, char with)
{
    std::string_view view(text);
    for (size_t at = 0; at < view.size();) {
        size_t length = SequenceLength(view, at);
        if (length == 0)
            text[at++] = with;
        else
            at += length;
    }
}

void AppendUtf8(std::string* out, uint32_t character)
{
    if (character < 0x80) {
        *out += static_cast<char>(character);
    } else if (character < 0x800) {
        *out += static_cast<char>(0xC0 | (character >> 6));
        *out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        *out += static_cast<char>(0xE0 | (character >> 12));
        *out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (character >> 18));
        *out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

size_t Utf16Length(std::string_view text)
{
    size_t units = 0;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;  // a character beyond U+FFFF takes a surrogate pair
    }
    return units;
}
