// Arbitrary page names behind arbitrary folders: the file name must never
// hold a separator or a colon, never name a device, and the page path must
// fit its buffer and its limits or be refused, its file name taken as ANSI
// and, when it is UTF-8, as UTF-8. The input is the folder, a NUL, and the
// name.

#include "fuzz_check.h"

#include "file_names.h"
#include "page_names.h"
#include "page_record.h"
#include "page_writer.h"
#include "selection.h"
#include "utf8_text.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kOutputFolder[] = "Brindlewright\\";

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The names that open a device on Windows, written out here on their own.
bool NamesADevice(const std::string& fileName)
{
    std::string stem = fileName.substr(0, fileName.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = Upper(c);
    static const char* const kDevices[] = {
        "CON",     "PRN",     "AUX",     "NUL",     "CONIN$",  "CONOUT$", "COM0",   "COM1",   "COM2",
        "COM3",    "COM4",    "COM5",    "COM6",    "COM7",    "COM8",    "COM9",   "COM\xb9", "COM\xb2",
        "COM\xb3", "LPT0",    "LPT1",    "LPT2",    "LPT3",    "LPT4",    "LPT5",   "LPT6",   "LPT7",
        "LPT8",    "LPT9",    "LPT\xb9", "LPT\xb2", "LPT\xb3"};
    for (const char* device : kDevices) {
        if (stem == device)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(memchr(bytes, '\0', size));
    std::string folder = nul != nullptr ? std::string(bytes, static_cast<size_t>(nul - bytes)) : std::string();
    size_t nameStart = nul != nullptr ? static_cast<size_t>(nul - bytes) + 1 : 0;

    // The name in a block of its own size, so that reading past it is caught.
    std::vector<char> name(bytes + nameStart, bytes + size);
    name.push_back('\0');
    const std::string original(name.data());

    // SanitizePageName works in place and only on the control characters
    // and the nine others.
    std::vector<char> copy = name;
    FUZZ_CHECK(SanitizePageName(copy.data()) == copy.data());
    FUZZ_CHECK(strlen(copy.data()) == original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        bool unsafe = strchr("/\\:*?\"<>|", original[i]) != nullptr || static_cast<unsigned char>(original[i]) < 32;
        FUZZ_CHECK(copy[i] == (unsafe ? '_' : original[i]));
    }
    FUZZ_CHECK(IsReservedDeviceName(original.c_str()) == NamesADevice(original));

    // The folder prefix as a run makes it, from a list of that folder.
    std::vector<char> list(kSelectionSize, '\0');
    memcpy(list.data(), folder.data(), folder.size() < list.size() - 2 ? folder.size() : list.size() - 2);
    MakeFolderPrefix(list.data(), g_folderPrefix);
    const std::string prefix(g_folderPrefix);

    std::string fileName = std::string(copy.data()) + ".html";
    if (NamesADevice(fileName))
        fileName = "_" + fileName;
    std::string expected = prefix + kOutputFolder + fileName;

    if (original.size() >= kPageNameSize)
        return 0;  // no name of a page: it is at most a piece of a line
    ReleasePageRecord();  // the names given go with the record
    char given[kPageFileNameSize];
    int firstOfName = -1;
    PagePathOutcome built = BuildPagePath(name.data(), false, RecordPage(name.data()), given, &firstOfName);
    RecordPageFileName(0, given, false, firstOfName);
    FUZZ_CHECK(memchr(g_pagePath, '\0', sizeof g_pagePath) != nullptr);
    FUZZ_CHECK(strcmp(name.data(), original.c_str()) == 0);  // the name itself is left alone
    FUZZ_CHECK(fileName == given && firstOfName == -1);      // the run's first page keeps its name
    bool tooLong = prefix.empty() || expected.size() - PathPrefixLength(expected) > static_cast<size_t>(kMaxPagePathLength) ||
                   fileName.size() > static_cast<size_t>(kMaxPageFileNameLength);
    FUZZ_CHECK((built == kPagePathMade) == !tooLong);
    if (built == kPagePathMade) {
        FUZZ_CHECK(expected == g_pagePath);
        const char* behind = g_pagePath + prefix.size() + strlen(kOutputFolder);
        FUZZ_CHECK(strpbrk(behind, "/\\:") == nullptr);
        FUZZ_CHECK(!IsReservedDeviceName(behind) && !NamesADevice(behind));
        FUZZ_CHECK(strlen(g_pagePath) <= static_cast<size_t>(kPagePathSize - 1));
    }

    // The same name again is numbered, and the number counts in the limits.
    PagePathOutcome again = BuildPagePath(name.data(), false, RecordPage(name.data()), given, &firstOfName);
    FUZZ_CHECK(firstOfName == 0);
    FUZZ_CHECK(std::string(given) == fileName.substr(0, fileName.size() - 5) + " (2).html");
    FUZZ_CHECK(again != kPagePathMade || built == kPagePathMade);
    ReleasePageRecord();

    // A UTF-8 name counts its characters, not its bytes.
    if (IsUtf8(original)) {
        ReleasePageRecord();
        PagePathOutcome utf8 = BuildPagePath(name.data(), true, RecordPage(name.data()), given, &firstOfName);
        FUZZ_CHECK(FileNameCharacters(given, true) <= strlen(given));
        FUZZ_CHECK(utf8 != kPagePathMade || FileNameCharacters(given, true) <= static_cast<size_t>(kMaxPageFileNameLength));
        FUZZ_CHECK(utf8 != kPagePathMade || strpbrk(strrchr(g_pagePath, '\\') + 1, "/:") == nullptr);
        FUZZ_CHECK(utf8 != kPagePathMade || !IsReservedDeviceName(strrchr(g_pagePath, '\\') + 1, true));
        ReleasePageRecord();
    }
    return 0;
}
