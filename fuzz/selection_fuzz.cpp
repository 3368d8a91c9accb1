// An arbitrary selection buffer through the three steps of a start command:
// counting, the one-file form, the folder prefix and the run's path building.
// The buffer is a heap block of exactly the selection's size, so any read or
// write past it is caught.
//
// The run goes to the empty disk in memory of stubs/memory_files.cpp: no
// file is opened and nothing touches the real disk, whatever folder the
// buffer names. Each path the run asks to open is checked against the list
// instead.

#include "fuzz_check.h"

#include "stubs/memory_files.h"

#include "output_names.h"
#include "page_index.h"
#include "page_queue.h"
#include "run_state.h"
#include "selection.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the run and the disk kept is let go before the next input: libFuzzer
// looks for leaks in every input that frees less than it allocates.
void ForgetInput()
{
    ClearRunState();  // its totals too, memory and all
    ReleaseMemoryDisk();
}

// The list as the buffer spells it, worked out here on its own terms.
struct ListModel {
    int folderLength;            // -1: no folder (empty, or no NUL in the buffer)
    std::vector<std::string_view> names;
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

// Every path the run handed the seam ends within a path buffer: no string
// the run builds runs on past its NUL.
void CheckPathsEnd(const std::vector<std::string>& paths, size_t size)
{
    for (const std::string& path : paths)
        FUZZ_CHECK(path.size() < size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_pageWriters = 1;  // no writer threads: no page is ever written here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte fills whatever the input leaves of the buffer: a zero
    // ends the list there, anything else leaves the last string unterminated.
    // Both blocks are made once: a fresh 32 KB pair for every input would
    // cost more than the run.
    static std::vector<char> buffer(kSelectionSize), expectedBuffer(kSelectionSize);
    memset(buffer.data(), data[0], buffer.size());
    size_t copied = size - 1 < buffer.size() ? size - 1 : buffer.size();
    memcpy(buffer.data(), data + 1, copied);
    char* list = buffer.data();

    ListModel before = ModelOf(list);
    int count = CountSelectedNames(list);
    int names = static_cast<int>(before.names.size());
    FUZZ_CHECK(count == (before.folderLength < 0 ? -1 : (names > kMaxListPosition + 1 ? kMaxListPosition + 1 : names)));

    // Only a one-file result changes: its last backslash becomes the NUL
    // that ends the folder.
    memcpy(expectedBuffer.data(), list, buffer.size());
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
    MakeFolderPrefix(list, g_folderPrefix);
    FUZZ_CHECK(g_folderPrefix[kFolderPrefixSize - 1] == '\0');
    if (folderFits) {
        FUZZ_CHECK(memcmp(g_folderPrefix, list, static_cast<size_t>(after.folderLength)) == 0);
        FUZZ_CHECK(strcmp(g_folderPrefix + after.folderLength, "\\") == 0);
    } else {
        FUZZ_CHECK(g_folderPrefix[0] == '\0');
    }

    ResetMemoryDisk(std::string());
    ProcessSelection(list);
    FUZZ_CHECK(!g_tagsFound && g_pagesTried == 0 && g_pagesFailed == 0);

    // Every chosen file is either opened at folder\name or counted unread.
    const std::vector<std::string>& opened = g_memoryDisk.opened;
    size_t next = 0;
    int total = static_cast<int>(after.names.size());
    if (folderFits) {
        std::string_view folder(list, static_cast<size_t>(after.folderLength));
        for (int i = 0; i < total && i <= kMaxListPosition; ++i) {
            std::string_view name = after.names[static_cast<size_t>(i)];
            if (folder.size() + 1 + name.size() - prefix > static_cast<size_t>(kMaxSourcePathLength))
                continue;
            FUZZ_CHECK(next < opened.size());
            std::string_view path = opened[next++];
            FUZZ_CHECK(path.size() == folder.size() + 1 + name.size() && path.substr(0, folder.size()) == folder &&
                       path[folder.size()] == '\\' && path.substr(folder.size() + 1) == name);
        }
    }
    FUZZ_CHECK(next == opened.size());
    CheckPathsEnd(g_memoryDisk.opened, static_cast<size_t>(kSourcePathSize));
    // Only the output folder and its index can be made or removed here.
    CheckPathsEnd(g_memoryDisk.changed,
                  static_cast<size_t>(kFolderPrefixSize) + strlen(kOutputFolderName) + 1 + strlen(kIndexFileName));
    int unread = after.folderLength <= 0 ? 0 : (total == 0 ? 1 : total);
    FUZZ_CHECK(g_filesNotScanned == unread);
    ForgetInput();
    return 0;
}
