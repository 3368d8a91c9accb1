/*
 * Gives each test a folder of its own on disk, reads and writes its files byte for byte, and
 * drives the program's run over a selection list. A test puts sources in the folder, then
 * RunSelection fills g_selection, splits a one-file choice, makes g_folderPrefix and hands the
 * list to ProcessSelection; StartRunOver and ScanMore take a run in steps. The list, the prefix
 * and the page writers are globals, so each step reads what the one before it left there. On
 * Windows, paths too long for the runtime go to the system directly.
 */
#include "test_support.h"

#include "page_queue.h"
#include "platform.h"
#include "selection.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Removes folder, a \\?\ path, and all below it: the runtime's own removal
// stops at MAX_PATH, and tests make paths of 2,000 characters.
void RemoveLongFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following . would recurse without end, and .. would climb out to the folder above.
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder + L"\\" + name;
            // A link to a folder is removed as a link and not entered, so what it points to stays.
            bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link)
                RemoveLongFolder(path);
            else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                (void)RemoveDirectoryW(path.c_str());  // a test's leftovers: nothing to do on failure
            else
                (void)DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    (void)RemoveDirectoryW(folder.c_str());
}
#endif

}  // namespace

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Records a fatal failure but returns only from this function; the calling test goes on.
    ASSERT_TRUE(out.good()) << path;
}

bool WriteFileAtLength(const std::string& path, const std::string& bytes)
{
#ifdef _WIN32
    // Behind \\?\ the system takes the path as it stands, however long, and
    // trims no name that ends in a dot or a space. Test paths are ASCII.
    std::string full = FullPathOf(path);
    // The prefix turns off the system's own path parsing, so the path must already be absolute
    // with backslashes. Each byte is widened alone, which is right for ASCII only.
    std::wstring wide = L"\\\\?\\" + std::wstring(full.begin(), full.end());
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool made = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                written == bytes.size();
    // CloseHandle stands first so that the file is closed after a failed or short write too.
    return CloseHandle(file) && made;
#else
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    std::ofstream out(native, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
#endif
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

std::string FullPathOf(const std::string& path)
{
    std::string full;
    EXPECT_TRUE(PlatformFullPath(path.c_str(), &full)) << path;
    return full;
}

std::vector<std::string> ListFilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> LinkTargetsOf(const std::string& html)
{
    std::vector<std::string> targets;
    const std::string start = "<a href=";
    for (size_t at = html.find(start); at != std::string::npos; at = html.find(start, at)) {
        at += start.size();
        bool quoted = html[at] == '"';
        at += quoted ? 1 : 0;
        size_t end = html.find(quoted ? '"' : '>', at);
        std::string target;
        for (size_t i = at; i < end; ++i) {
            // a%20b gives a, a space and b. A percent sign without two characters left before the
            // end is kept as it stands; an escaped character of several bytes arrives as those
            // bytes.
            if (html[i] == '%' && i + 2 < end) {
                target += static_cast<char>(std::stoi(html.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                target += html[i];
            }
        }
        targets.push_back(target);
    }
    return targets;
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void FillSelection(char* list, const std::string& folder, const std::vector<std::string>& names)
{
    memset(list, 0, kSelectionSize);
    size_t offset = 0;
    auto put = [&](const std::string& s) {
        // Leaves room for this string's NUL and the list's ending one. On failure only the lambda
        // returns, and later names are still tried.
        ASSERT_LT(offset + s.size() + 2, static_cast<size_t>(kSelectionSize));
        memcpy(list + offset, s.c_str(), s.size() + 1);
        offset += s.size() + 1;
    };
    put(folder);
    for (const auto& name : names)
        put(name);
}

RunTotals RunSelection(const std::string& folder, const std::vector<std::string>& names)
{
    FillSelection(g_selection, folder, names);
    NormalizeSelection(g_selection);
    MakeFolderPrefix(g_selection, g_folderPrefix);
    return ProcessSelection(g_selection);
}

void StartRunOver(const std::string& folder, const std::vector<std::string>& names)
{
    // Unlike RunSelection this does not split a lone full path, so folder must be a folder with
    // names behind it.
    FillSelection(g_selection, folder, names);
    MakeFolderPrefix(g_selection, g_folderPrefix);
    StartRun();
}

void ScanMore(const std::string& folder, const std::vector<std::string>& names)
{
    // The prefix stays as StartRunOver made it, so folder must be the same one.
    FillSelection(g_selection, folder, names);
    ScanSelection(g_selection);
}

WritersForRuns::WritersForRuns(int writers) { g_pageWriters = writers; }
// Sets 0, not the value found, so leaving an inner scope also ends the outer one's choice.
WritersForRuns::~WritersForRuns() { g_pageWriters = 0; }

// Tests also call TearDown and SetUp between cases; folder_ then names a new folder, and paths
// taken before are stale.
void TempFolderTest::SetUp()
{
    std::random_device entropy;
    std::string name = "bw-test-" + std::to_string(entropy()) + "-" + std::to_string(entropy());
    folder_ = (fs::temp_directory_path() / name).string();
    fs::create_directories(folder_);
}

void TempFolderTest::TearDown()
{
    std::error_code error;
#ifdef _WIN32
    // Behind \\?\: tests make paths past MAX_PATH through the seam, and
    // names ending in a dot, which the runtime's removal would take for
    // others.
    RemoveLongFolder(L"\\\\?\\" + fs::absolute(folder_).make_preferred().wstring());
#endif
    fs::remove_all(folder_, error);
}

std::string TempFolderTest::PathOf(const std::string& name) const
{
    return (fs::path(folder_) / name).string();
}

std::string TempFolderTest::OutputPath(const std::string& name) const
{
    return (fs::path(folder_) / "Brindlewright" / name).string();
}

void TempFolderTest::WriteSource(const std::string& name, const std::string& bytes) const
{
    // Makes no folders: a name with a subfolder needs that folder there first.
    WriteFileBytes(PathOf(name), bytes);
}
