// Entities and link targets of the index.

#include "index_text.h"

#include "platform.h"
#include "utf8_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Unescaped reads by this table, while AppendEscaped spells the same four pairs in its switch: a
// change to one needs the other, or names no longer read back.
const struct {
    char byte;
    const char* entity;
} kEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}};

// The entity that stands for c in HTML text; null when c stands for itself.
const char* EntityOf(char c)
{
    for (const auto& entity : kEntities) {
        if (entity.byte == c)
            return entity.entity;
    }
    return nullptr;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool IsLinkCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The plain runs between entities go in whole.
void AppendEscaped(std::string* out, std::string_view text)
{
    size_t plain = 0;  // where the run not yet appended starts
    for (size_t i = 0; i < text.size(); ++i) {
        const char* entity = EntityOf(text[i]);
        if (entity == nullptr)
            continue;
        out->append(text.data() + plain, i - plain);
        *out += entity;
        plain = i + 1;
    }
    out->append(text.data() + plain, text.size() - plain);
}

void AppendShownName(std::string* out, std::string_view name, bool utf8)
{
    if (!utf8) {
        AppendEscaped(out, name);
        return;
    }
    size_t plain = 0;  // the ASCII run not yet appended starts here
    for (size_t at = 0; at < name.size();) {
        if (static_cast<unsigned char>(name[at]) < 0x80) {
            ++at;
            continue;
        }
        AppendEscaped(out, name.substr(plain, at - plain));
        char reference[16];
        snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(NextUtf8Character(name, &at)));
        *out += reference;
        plain = at;
    }
    AppendEscaped(out, name.substr(plain));
}

void AppendLinkTarget(std::string* out, std::string_view fileName, bool utf8)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string bytes;
    if (utf8)
        bytes = fileName;  // a browser finds a UTF-8 name by its own bytes, here as natively
    else if (!PlatformLinkBytes(std::string(fileName), &bytes))
        bytes = fileName;  // no better spelling: the name's own bytes
    for (char c : bytes) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (IsLinkCharacter(c)) {
            *out += c;
        } else {
            *out += '%';
            *out += kHexDigits[byte >> 4];
            *out += kHexDigits[byte & 15];
        }
    }
}

bool IsLinkSegment(std::string_view link)
{
    if (link.empty() || link == "." || link == "..")
        return false;
    for (size_t i = 0; i < link.size(); ++i) {
        if (IsLinkCharacter(link[i]))
            continue;
        if (link[i] != '%' || i + 2 >= link.size() || !IsHexDigit(link[i + 1]) || !IsHexDigit(link[i + 2]))
            return false;
        i += 2;
    }
    return true;
}

std::string LinkBytesOf(std::string_view link)
{
    auto hex = [](char c) { return !IsHexDigit(c) ? -1 : c <= '9' ? c - '0' : c - 'A' + 10; };
    std::string bytes;
    bytes.reserve(link.size());
    for (size_t i = 0; i < link.size(); ++i) {
        if (link[i] == '%' && i + 2 < link.size() && hex(link[i + 1]) >= 0 && hex(link[i + 2]) >= 0) {
            bytes += static_cast<char>(hex(link[i + 1]) * 16 + hex(link[i + 2]));
            i += 2;
        } else {
            bytes += link[i];
        }
    }
    return bytes;
}

bool Unescaped(std::string_view shown, std::string* text)
{
    if (std::none_of(shown.begin(), shown.end(), [](char c) { return EntityOf(c) != nullptr; })) {
        text->assign(shown.data(), shown.size());  // most names hold no entity: in one go
        return true;
    }
    text->clear();
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '&' && EntityOf(shown[i]) != nullptr)
            return false;  // a byte AppendEscaped writes as an entity
        if (shown[i] != '&') {
            *text += shown[i];
            continue;
        }
        bool known = false;
        for (const auto& entity : kEntities) {
            size_t length = strlen(entity.entity);
            if (shown.compare(i, length, entity.entity) == 0) {
                *text += entity.byte;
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

bool UnescapedName(std::string_view shown, std::string* name, bool* utf8)
{
    *utf8 = false;
    const std::string_view kReferenceStart = "&#x";
    if (shown.find(kReferenceStart) == std::string_view::npos)
        return Unescaped(shown, name);
    // References and raw bytes beyond ASCII are never written together.
    *utf8 = true;
    std::string plain;
    name->clear();
    for (size_t at = 0; at < shown.size();) {
        size_t next = shown.find(kReferenceStart, at);
        if (!Unescaped(shown.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at), &plain))
            return false;
        for (char c : plain) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        }
        *name += plain;
        if (next == std::string_view::npos)
            break;
        size_t digits = next + kReferenceStart.size();
        size_t end = shown.find(';', digits);
        if (end == std::string_view::npos || end == digits || end - digits > 6 || shown[digits] == '0')
            return false;
        uint32_t character = 0;
        for (size_t i = digits; i < end; ++i) {
            char c = shown[i];
            bool digit = c >= '0' && c <= '9';
            if (!digit && !(c >= 'A' && c <= 'F'))
                return false;
            character = character * 16 + static_cast<uint32_t>(digit ? c - '0' : c - 'A' + 10);
        }
        if (character < 0x80 || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
            return false;
        AppendUtf8(name, character);
        at = end + 1;
    }
    return true;
}
