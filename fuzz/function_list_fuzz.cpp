// Arbitrary bytes as an earlier functions.htm, read as a later run reads
// it: every entry kept has a folder below the top and a page link that is
// one file of that folder's output folder; and the entries written again
// as the list lays them out read back the same. It uses the disk, as a
// later run reads the list: through the platform's own file calls, in
// blocks, so that lines cut by a block's end are read as the program reads
// them.

#include "disk_sandbox.h"
#include "fuzz_check.h"

#include "function_list.h"
#include "list_layout.h"
#include "paths.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeSandbox("function-list");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path path = WriteSandboxFile("functions.htm", std::string(reinterpret_cast<const char*>(data), size));

    std::vector<FunctionEntry> entries;
    bool torn = false;
    FUZZ_CHECK(ReadFunctionList(path.string().c_str(), &entries, &torn));
    std::string list;
    AppendFunctionsHead(&list, "top", entries.size());
    for (const FunctionEntry& entry : entries) {
        FUZZ_CHECK(entry.folder.empty() || IsPathBelow(entry.folder));
        FUZZ_CHECK(!entry.link.empty() && entry.link.find('/') == std::string::npos && entry.link != "..");
        AppendFunctionEntry(&list, entry, FolderLinkFromTop(entry.folder));
    }
    AppendFunctionsFoot(&list);

    // Written again, the entries read back as they were.
    WriteSandboxFile("functions.htm", list);
    std::vector<FunctionEntry> again;
    FUZZ_CHECK(ReadFunctionList(path.string().c_str(), &again, &torn));
    FUZZ_CHECK(again.size() == entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        FUZZ_CHECK(again[i].name == entries[i].name);
        FUZZ_CHECK(again[i].source == entries[i].source);
        FUZZ_CHECK(again[i].folder == entries[i].folder);
        FUZZ_CHECK(again[i].link == entries[i].link);
    }
    return 0;
}
