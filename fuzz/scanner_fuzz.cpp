// Arbitrary bytes as a source file, run the way the program runs a one-file
// choice. Every page must be whole (header first, footer last, every LF as
// CR LF), the source must come out untouched, and nothing may appear outside
// the output folder.

#include "fuzz_check.h"

#include "page_index.h"
#include "selection.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char kSourceName[] = "src.c";
const char kPageStart[] = "<html>\r\n<head><title>src.c - ";
const char kIndexStart[] =
    "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
    "<meta name=\"brindlewright-pages\" content=\"";
const char kPageEnd[] = "<br></p>\r\n</body>\r\n</html>\r\n";

fs::path g_sandbox;     // this process's own temporary folder
fs::path g_sources;     // the chosen files' folder, inside the sandbox
fs::path g_standHere;   // the working folder: must stay empty

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RemoveSandbox()
{
    std::error_code error;
    fs::remove_all(g_sandbox, error);
}

bool EndsWith(const std::string& text, const char* end)
{
    size_t length = strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

void CheckPage(const fs::path& path, const char* start)
{
    std::string page = ReadAll(path);
    FUZZ_CHECK(page.compare(0, strlen(start), start) == 0);
    FUZZ_CHECK(EndsWith(page, kPageEnd));
    for (size_t lf = page.find('\n'); lf != std::string::npos; lf = page.find('\n', lf + 1))
        FUZZ_CHECK(lf > 0 && page[lf - 1] == '\r');
}

// Only the source, the pages of the output folder and their index may exist
// afterwards; the index only beside a page.
int CheckSandboxAndPages()
{
    int pages = 0;
    bool index = false;
    const fs::path output = g_sources / "Brindlewright";
    for (const auto& entry : fs::recursive_directory_iterator(g_sandbox)) {
        const fs::path& path = entry.path();
        if (path == g_sources || path == g_standHere || path == g_sources / kSourceName || path == output)
            continue;
        FUZZ_CHECK(path.parent_path() == output);
        FUZZ_CHECK(entry.is_regular_file());
        if (path.filename() == kIndexFileName) {
            CheckPage(path, kIndexStart);
            index = true;
            continue;
        }
        CheckPage(path, kPageStart);
        ++pages;
    }
    FUZZ_CHECK(index == (pages > 0));
    return pages;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_sandbox = fs::temp_directory_path() / ("bw-scanner-fuzz-" + std::to_string(getpid()));
    g_sources = g_sandbox / "sources";
    g_standHere = g_sandbox / "cwd";
    fs::create_directories(g_sources);
    fs::create_directories(g_standHere);
    fs::current_path(g_standHere);
    atexit(RemoveSandbox);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    const fs::path sourcePath = g_sources / kSourceName;
    {
        std::ofstream out(sourcePath, std::ios::binary | std::ios::trunc);
        out.write(source.data(), static_cast<std::streamsize>(source.size()));
        FUZZ_CHECK(out.good());
    }
    const fs::file_time_type written = fs::last_write_time(sourcePath);

    // The open dialog's one-file result: a full path and the empty string.
    std::string path = (g_sources / kSourceName).string();
    memset(g_selection, 0, sizeof g_selection);
    memcpy(g_selection, path.c_str(), path.size());
    g_selection[g_sources.string().size()] = '\\';
    NormalizeSelection(g_selection);
    g_folderPrefix = MakeFolderPrefix(g_selection, g_folderPrefix);
    ProcessSelection(g_selection);

    // A source that starts with a UTF-16 byte order mark is not read, by design.
    bool utf16 = size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
    FUZZ_CHECK(g_filesNotScanned == (utf16 ? 1 : 0));
    FUZZ_CHECK(g_tagsFound == (g_pagesTried > 0));
    FUZZ_CHECK(g_pagesFailed >= 0 && g_pagesFailed <= g_pagesTried);
    int pages = CheckSandboxAndPages();
    FUZZ_CHECK(pages <= g_pagesTried - g_pagesFailed);
    FUZZ_CHECK(ReadAll(sourcePath) == source);
    FUZZ_CHECK(fs::last_write_time(sourcePath) == written);

    std::error_code error;
    fs::remove_all(g_sources / "Brindlewright", error);
    return 0;
}
