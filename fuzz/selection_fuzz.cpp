// An arbitrary selection buffer through the three steps of a start command:
// counting, the one-file form, the folder prefix and the run's path building.
// The buffer is a heap block of exactly the selection's size, so any read or
// write past it is caught.
//
// This target brings its own platform seam: defined here, the core's POSIX
// seam is never linked in, no file is opened and nothing touches the disk,
// whatever folder the buffer names. Each path the run asks to open is checked
// against the list instead.

#include "fuzz_check.h"

#include "platform.h"
#include "selection.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The list as the buffer spells it, worked out here on its own terms.
struct ListModel {
    int folderLength;            // -1: no folder (empty, or no NUL in the buffer)
    std::vector<std::string> names;
};

ListModel ModelOf(const char* list)
{
    ListModel model;
    model.folderLength = -1;
    const void* nul = memchr(list, '\0', kSelectionSize);
    if (nul == nullptr || nul == list)
        return model;
    model.folderLength = static_cast<int>(static_cast<const char*>(nul) - list);
    for (size_t offset = static_cast<size_t>(model.folderLength) + 1; offset < static_cast<size_t>(kSelectionSize);) {
        const void* end = memchr(list + offset, '\0', kSelectionSize - offset);
        if (end == nullptr || end == list + offset)
            break;
        size_t length = static_cast<size_t>(static_cast<const char*>(end) - (list + offset));
        model.names.emplace_back(list + offset, length);
        offset += length + 1;
    }
    return model;
}

std::vector<std::string> g_opened;  // paths the run asked to open for reading

}  // namespace

bool PlatformCreateFolder(const char* path)
{
    FUZZ_CHECK(memchr(path, '\0', kSourcePathSize) != nullptr);
    return false;
}

FILE* PlatformOpenFile(const char* path, const char* mode)
{
    FUZZ_CHECK(memchr(path, '\0', kSourcePathSize) != nullptr);
    if (strcmp(mode, "rb") == 0)
        g_opened.emplace_back(path);
    return nullptr;  // nothing is scanned
}

bool PlatformRemoveFile(const char* path)
{
    FUZZ_CHECK(memchr(path, '\0', kSourcePathSize) != nullptr);
    return false;
}

void PlatformGetFileNameRules(FileNameRules* rules)
{
    rules->ignoreCase = false;
    for (int b = 0; b < 256; ++b) {
        rules->fold[b] = static_cast<unsigned char>(b);
        rules->leadByte[b] = false;
    }
}

bool PlatformLinkBytes(const std::string& name, std::string* bytes)
{
    *bytes = name;
    return true;
}

const char* PlatformCodePageName() { return "windows-1252"; }

PathKind PlatformPathKind(const char* path)
{
    FUZZ_CHECK(strlen(path) < static_cast<size_t>(kFolderPrefixSize) + strlen(kOutputFolderName) + 1);
    return kPathMissing;
}

bool PlatformListFolder(const char* folder, std::vector<FolderEntry>* entries)
{
    FUZZ_CHECK(memchr(folder, '\0', kSourcePathSize) != nullptr);
    entries->clear();
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte fills whatever the input leaves of the buffer: a zero
    // ends the list there, anything else leaves the last string unterminated.
    std::vector<char> buffer(kSelectionSize, static_cast<char>(data[0]));
    size_t copied = size - 1 < buffer.size() ? size - 1 : buffer.size();
    memcpy(buffer.data(), data + 1, copied);
    char* list = buffer.data();

    ListModel before = ModelOf(list);
    int count = CountSelectedNames(list);
    int names = static_cast<int>(before.names.size());
    FUZZ_CHECK(count == (before.folderLength < 0 ? -1 : (names > kMaxListPosition + 1 ? kMaxListPosition + 1 : names)));

    // Only a one-file result changes: its last backslash becomes the NUL
    // that ends the folder.
    std::vector<char> expectedBuffer = buffer;
    if (count == 0) {
        const void* backslash = memrchr(list, '\\', static_cast<size_t>(before.folderLength));
        if (backslash != nullptr)
            expectedBuffer[static_cast<size_t>(static_cast<const char*>(backslash) - list)] = '\0';
    }
    NormalizeSelection(list);
    FUZZ_CHECK(memcmp(list, expectedBuffer.data(), buffer.size()) == 0);

    ListModel after = ModelOf(list);
    // The folder's length behind any \\?\ prefix, which takes nothing from the limit.
    size_t prefix = after.folderLength > 0 ? PathPrefixLength(std::string_view(list, static_cast<size_t>(after.folderLength))) : 0;
    bool folderFits = after.folderLength > 0 && static_cast<size_t>(after.folderLength) - prefix <= static_cast<size_t>(kMaxFolderLength);
    g_folderPrefix = MakeFolderPrefix(list, g_folderPrefix);
    FUZZ_CHECK(g_folderPrefix != nullptr);
    FUZZ_CHECK(g_folderPrefix[kFolderPrefixSize - 1] == '\0');
    if (folderFits) {
        FUZZ_CHECK(memcmp(g_folderPrefix, list, static_cast<size_t>(after.folderLength)) == 0);
        FUZZ_CHECK(strcmp(g_folderPrefix + after.folderLength, "\\") == 0);
    } else {
        FUZZ_CHECK(g_folderPrefix[0] == '\0');
    }

    g_opened.clear();
    ProcessSelection(list);
    FUZZ_CHECK(!g_tagsFound && g_pagesTried == 0 && g_pagesFailed == 0);

    // Every chosen file is either opened at folder\name or counted unread.
    std::vector<std::string> expected;
    int total = static_cast<int>(after.names.size());
    if (folderFits) {
        std::string folder(list, static_cast<size_t>(after.folderLength));
        for (int i = 0; i < total && i <= kMaxListPosition; ++i) {
            std::string path = folder + "\\" + after.names[static_cast<size_t>(i)];
            if (path.size() - prefix <= static_cast<size_t>(kMaxSourcePathLength))
                expected.push_back(path);
        }
    }
    FUZZ_CHECK(g_opened == expected);
    int unread = after.folderLength <= 0 ? 0 : (total == 0 ? 1 : total);
    FUZZ_CHECK(g_filesNotScanned == unread);
    return 0;
}
