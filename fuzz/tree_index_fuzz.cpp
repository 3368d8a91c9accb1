// Arbitrary bytes as a folder's earlier index, read for its tree as a later
// run reads it: what is kept must be folders below the folder, each once,
// with a page count; read only as far as the link up, it must tell the same
// levels; and the tree written again as an index must read back the same.
//
// It uses the disk: each input is a file in a temporary folder of its own,
// read through the platform seam as the program has it, block by block, the
// way a later run reads an earlier index.

#include "disk_sandbox.h"
#include "fuzz_check.h"

#include "file_names.h"
#include "paths.h"
#include "tree_index.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An index with the tree's lines, as the program lays one out, CR LF and all.
std::string IndexOf(const EarlierTree& tree, int pages)
{
    std::string folder = "C:";
    for (int i = 0; i <= tree.levels; ++i)
        folder += "\\f";
    std::string index = "<html>\n<head>";
    AppendPageCount(&index, pages);
    index += "<title>t</title></head>\n<body>\n<p  style=\"font-size: 12pt\">\n<font><b>t</b></font><br>\n";
    AppendStartPageLink(&index, folder, tree.levels);
    index += "<br><b>a.c</b><br>\n<font style=\"margin-left: 30px\"><a href=\"A.html\">A</a></font><br>\n";
    AppendFoldersBelow(&index, tree.below);
    index += "<br></p>\n</body>\n</html>\n";
    std::string crLf;
    for (char c : index)
        crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crLf;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeSandbox("tree-index");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path path = WriteSandboxFile("index.htm", std::string(reinterpret_cast<const char*>(data), size));

    EarlierTree tree, upOnly;
    FUZZ_CHECK(ReadEarlierTree(path.string().c_str(), false, &tree));
    FUZZ_CHECK(ReadEarlierTree(path.string().c_str(), true, &upOnly));
    FUZZ_CHECK(tree.levels >= 0 && upOnly.levels == tree.levels && upOnly.below.empty());
    std::set<std::string> seen;
    for (const FolderBelow& below : tree.below) {
        FUZZ_CHECK(IsPathBelow(below.path));
        FUZZ_CHECK(below.pages >= 0);
        FUZZ_CHECK(seen.insert(below.path).second);
    }
    FUZZ_CHECK(ReadIndexPageCount(path.string().c_str()) >= kNoIndex);

    // Written again, the tree reads back as it was, and so does the count.
    const int pages = static_cast<int>(size % 1000);
    WriteSandboxFile("index.htm", IndexOf(tree, pages));
    EarlierTree again;
    FUZZ_CHECK(ReadEarlierTree(path.string().c_str(), false, &again));
    FUZZ_CHECK(again.levels == tree.levels);
    FUZZ_CHECK(again.below.size() == tree.below.size());
    for (size_t i = 0; i < tree.below.size(); ++i) {
        FUZZ_CHECK(again.below[i].path == tree.below[i].path);
        FUZZ_CHECK(again.below[i].pages == tree.below[i].pages);
    }
    FUZZ_CHECK(ReadIndexPageCount(path.string().c_str()) == pages);
    return 0;
}
