// Entities and link targets of the index.

#include "index_text.h"

#include "platform.h"

#include <cstring>

namespace {

// Unescaped reads by this table, while AppendEscaped spells the same four pairs in its switch: a
// change to one needs the other, or names no longer read back.
const struct {
    char byte;
    const char* entity;
} kEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}};

}  // namespace

// The plain runs between entities go in whole.
void AppendEscaped(std::string* out, std::string_view text)
{
    size_t plain = 0;  // where the run not yet appended starts
    for (size_t i = 0; i < text.size(); ++i) {
        const char* entity;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        // The byte stays in the plain run; this continue goes on with the for loop, past the
        // appends below.
        default: continue;
        }
        // For "a<b" this appends "a" at i = 1, the entity follows, and the append after the loop
        // adds "b".
        out->append(text.data() + plain, i - plain);
        *out += entity;
        plain = i + 1;
    }
    out->append(text.data() + plain, text.size() - plain);
}

void AppendLinkTarget(std::string* out, std::string_view fileName)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string bytes;
    if (!PlatformLinkBytes(std::string(fileName), &bytes))
        bytes = fileName;  // no better spelling: the name's own bytes
    for (char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and index before kHexDigits.
        unsigned char byte = static_cast<unsigned char>(c);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        // A space (0x20) becomes %20, and % itself %25, so it can't be taken for the start of an
        // escape.
        if (plain) {
            *out += c;
        } else {
            *out += '%';
            *out += kHexDigits[byte >> 4];
            *out += kHexDigits[byte & 15];
        }
    }
}

// On false, text may hold the part decoded so far.
bool Unescaped(std::string_view shown, std::string* text)
{
    if (shown.find_first_of("&<>\"") == std::string_view::npos) {
        text->assign(shown.data(), shown.size());  // most names hold no entity: in one go
        return true;
    }
    text->clear();
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '<' || shown[i] == '>' || shown[i] == '"')
            return false;
        if (shown[i] != '&') {
            *text += shown[i];
            continue;
        }
        bool known = false;
        for (const auto& entity : kEntities) {
            size_t length = strlen(entity.entity);
            // At the end of shown, compare sees only the bytes left, so a cut "&am" matches
            // nothing.
            if (shown.compare(i, length, entity.entity) == 0) {
                *text += entity.byte;
                // The loop's ++i steps over the semicolon. "&amp;lt;" thus gives "&lt;", decoded
                // once and not again to "<".
                i += length - 1;
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    return true;
}
