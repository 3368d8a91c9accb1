// The file system's rules for names, read from the platform once.

#include "file_names.h"

#include "platform.h"
#include "utf8_text.h"

#include <cstring>

namespace {

const FileNameRules& Rules()
{
    static const FileNameRules rules = [] {
        FileNameRules read;
        PlatformGetFileNameRules(&read);
        return read;
    }();
    return rules;
}

// Calls take(byte) for each byte of name as it is compared: single bytes
// folded, the two bytes of a double-byte character as they stand.
template <typename Take>
void ForEachFoldedByte(std::string_view name, Take take)
{
    const FileNameRules& rules = Rules();
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(name[i]);
        if (rules.leadByte[byte] && i + 1 < name.size()) {
            take(byte);
            take(static_cast<unsigned char>(name[++i]));
        } else {
            take(rules.fold[byte]);
        }
    }
}

}  // namespace

bool FileNamesIgnoreCase() { return Rules().ignoreCase; }

unsigned char FoldedFileNameByte(unsigned char byte) { return Rules().fold[byte]; }

std::string FoldedFileName(std::string_view name)
{
    std::string folded;
    folded.reserve(name.size());
    ForEachFoldedByte(name, [&](unsigned char byte) { folded += static_cast<char>(byte); });
    return folded;
}

bool SameFileName(std::string_view a, std::string_view b)
{
    const FileNameRules& rules = Rules();
    if (a.size() != b.size())
        return false;
    if (!rules.ignoreCase)
        return a == b;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (rules.leadByte[x] && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (rules.fold[x] != rules.fold[y]) {
            return false;
        }
    }
    return true;
}

uint32_t HashFileName(std::string_view name)
{
    uint32_t hash = 2166136261u;
    ForEachFoldedByte(name, [&](unsigned char byte) { hash = (hash ^ byte) * 16777619u; });
    return hash;
}

bool FileNameComesBefore(std::string_view a, std::string_view b)
{
    // ASCII letters are ordered without regard to case even where the file
    // system tells them apart, as a listing on Windows would order them.
    auto key = [](std::string_view name) {
        std::string folded = FoldedFileName(name);
        for (char& c : folded)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return folded;
    };
    std::string keyA = key(a), keyB = key(b);
    return keyA != keyB ? keyA < keyB : a < b;
}

size_t FileNameCharacters(std::string_view name, bool utf8)
{
    if (utf8)
        return Utf16Length(name);
    // A character of a double-byte code page is one unit in two bytes.
    const FileNameRules& rules = Rules();
    size_t characters = 0;
    for (size_t i = 0; i < name.size(); ++i, ++characters) {
        if (rules.leadByte[static_cast<unsigned char>(name[i])] && i + 1 < name.size())
            ++i;
    }
    return characters;
}
