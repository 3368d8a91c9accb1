// Arbitrary bytes as a source file, run the way the program runs a one-file
// choice. Every page must be whole (header first, footer last, every LF as
// CR LF), the source must come out untouched, and nothing may appear outside
// the output folder.
//
// The run reads and writes the disk in memory of stubs/memory_files.cpp,
// with no writer threads: pages are written in line, so every input costs
// what the scanner and the page writer do, not what a file system does.

#include "fuzz_check.h"
#include "stubs/memory_files.h"

#include "output_names.h"
#include "page_index.h"
#include "page_queue.h"
#include "selection.h"
#include "utf8_text.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the run and the disk kept is let go before the next input: libFuzzer
// looks for leaks in every input that frees less than it allocates.
void ForgetInput()
{
    ClearRunState();  // its totals too, memory and all
    ReleaseMemoryDisk();
}

const char kSources[] = "C:\\src";
const char kSourcePath[] = "C:\\src\\src.c";
const char kOutput[] = "C:\\src\\Brindlewright";
const char kPageStart[] = "<html>\r\n<head><title>src.c - ";
const char kIndexStart[] =
    "<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
    "<meta name=\"brindlewright-pages\" content=\"";
const char kPageEnd[] = "<br></p>\r\n</body>\r\n</html>\r\n";

bool StartsWith(const std::string& text, const char* start)
{
    return text.compare(0, strlen(start), start) == 0;
}

bool EndsWith(const std::string& text, const char* end)
{
    size_t length = strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// A page of UTF-8 text starts with the byte order mark, then as any page.
void CheckPage(std::string page, const char* start)
{
    if (StartsWith(page, kUtf8Mark))
        page.erase(0, kUtf8MarkLength);
    FUZZ_CHECK(StartsWith(page, start));
    FUZZ_CHECK(EndsWith(page, kPageEnd));
    for (size_t lf = page.find('\n'); lf != std::string::npos; lf = page.find('\n', lf + 1))
        FUZZ_CHECK(lf > 0 && page[lf - 1] == '\r');
}

// Only the source, the pages of the output folder and their index may exist
// afterwards, the index only beside a page, and nothing else was ever made,
// written or removed.
int CheckDiskAndPages(const std::string& source)
{
    const std::string inOutput = std::string(kOutput) + "\\";
    for (const std::string& path : g_memoryDisk.changed)
        FUZZ_CHECK(path == kOutput || (StartsWith(path, inOutput.c_str()) && path.find('\\', inOutput.size()) == std::string::npos));
    for (const std::string& folder : g_memoryDisk.folders)
        FUZZ_CHECK(folder == kOutput || StartsWith(kSources, folder.c_str()));
    int pages = 0;
    bool index = false;
    for (const auto& file : g_memoryDisk.files) {
        if (file.first == kSourcePath) {
            FUZZ_CHECK(file.second == source);
            continue;
        }
        FUZZ_CHECK(StartsWith(file.first, inOutput.c_str()));
        if (file.first == inOutput + kIndexFileName) {
            CheckPage(file.second, kIndexStart);
            index = true;
            continue;
        }
        CheckPage(file.second, kPageStart);
        ++pages;
    }
    FUZZ_CHECK(g_memoryDisk.files.count(kSourcePath) == 1);
    FUZZ_CHECK(!StartsWith(g_memoryDisk.files[std::string(kOutput) + "\\" + kIndexFileName], kUtf8Mark));
    FUZZ_CHECK(index == (pages > 0));
    return pages;
}

// Every warning is of a line of the source that holds an '@', in the order
// of the lines, and each one counted is told.
void CheckWarnings(const std::string& source)
{
    const std::string text = source.substr(0, source.find('\x1a'));  // a Ctrl-Z ends the input
    std::vector<size_t> lineStarts = {0};
    for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lf + 1))
        lineStarts.push_back(lf + 1);
    unsigned long long previous = 1;
    for (const TagWarning& warning : RunSoFar().warnings) {
        FUZZ_CHECK(warning.id >= kFirstWarningId && warning.id <= kLastWarningId);
        FUZZ_CHECK(warning.source == kSourcePath);
        FUZZ_CHECK(warning.line >= previous && warning.line <= lineStarts.size());
        size_t start = lineStarts[warning.line - 1];
        size_t end = warning.line < lineStarts.size() ? lineStarts[warning.line] : text.size();
        FUZZ_CHECK(text.substr(start, end - start).find('@') != std::string::npos);
        previous = warning.line;
    }
    FUZZ_CHECK(RunSoFar().warningCount == static_cast<int>(RunSoFar().warnings.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_pageWriters = 1;  // pages in line on the scanner's thread
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    ResetMemoryDisk(kSources);
    g_memoryDisk.files[kSourcePath] = source;

    // The open dialog's one-file result: a full path and the empty string.
    memset(g_selection, 0, sizeof g_selection);
    memcpy(g_selection, kSourcePath, sizeof kSourcePath);
    NormalizeSelection(g_selection);
    MakeFolderPrefix(g_selection, g_folderPrefix);
    ProcessSelection(g_selection);

    // A source in UTF-16, told by its byte order mark, is not read: the
    // program reads 8-bit text alone.
    bool utf16 = size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff));
    FUZZ_CHECK(g_filesNotScanned == (utf16 ? 1 : 0));
    FUZZ_CHECK(!utf16 || g_pagesTried == 0);
    FUZZ_CHECK(g_tagsFound == (g_pagesTried > 0));
    FUZZ_CHECK(g_pagesFailed >= 0 && g_pagesFailed <= g_pagesTried);
    int pages = CheckDiskAndPages(source);
    // Every page tried is on the disk, or was not written: no page of the
    // run took another's file.
    FUZZ_CHECK(pages == g_pagesTried - g_pagesFailed);
    CheckWarnings(source);
    ForgetInput();
    return 0;
}
