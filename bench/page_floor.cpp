// The file system's own cost of a run's pages: the same files with the same
// bytes, each made with one open, one write and one close (CreateFile,
// WriteFile and CloseHandle on Windows), by one thread or by a few that take
// the next page as they are free. The pages are put together first; only the
// writing is timed, and its seconds printed.
//
//   bench_floor [--threads N] FOLDER FILES        the dense corpus's pages,
//                                   from the description the corpus was made from
//   bench_floor [--threads N] --like PAGES FOLDER the files an earlier run
//                                   wrote into PAGES

#include "corpus.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

#ifdef _WIN32
const char kSeparator[] = "\\";

void MakeFolder(const std::string& folder) { (void)CreateDirectoryA(folder.c_str(), nullptr); }

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size();
    return CloseHandle(file) && whole;
}
#else
const char kSeparator[] = "/";

void MakeFolder(const std::string& folder) { (void)mkdir(folder.c_str(), 0777); }

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        return false;
    bool whole = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return close(fd) == 0 && whole;
}
#endif

struct PageFile {
    std::string path;
    std::string bytes;
};

// The page as the program writes it, each LF of a text as CR LF.
std::string PageBytes(const std::string& title, const DenseBlock& b)
{
    std::string page = "<html>\r\n<head><title>" + title + " - " + b.name + "</title></head>\r\n<body>\r\n" +
                       "<p  style=\"font-size: 12pt\">\r\n<font style=\"font-size: 14pt\"><b>" + b.name +
                       "</b></font><br>\r\n";
    page += "<font style=\"font-size: 9pt\">" + b.author + "\r\n</font><br>\r\n";
    page += "<br>" + b.description + "\r\n<br>\r\n";
    page += "<br><b>Parameters:</b><br>\r\n";
    for (const std::string& param : b.params)
        page += "<font style=\"margin-left: 30px\">" + param + "\r\n</font><br>\r\n";
    page += "<br><b>Return Value:</b><br>\r\n";
    page += "<font style=\"margin-left: 30px\">" + b.returnValue + "\r\n</font><br>\r\n";
    page += "<br><b>Remarks:</b><br>\r\n";
    page += b.remark + "\r\n<br>\r\n";
    page += "<br></p>\r\n</body>\r\n</html>\r\n";
    return page;
}

// The page's file name: the name with ':' made '_' (no other character of
// the corpus's names needs it).
std::string PageFileName(const std::string& name)
{
    std::string file = name;
    for (char& c : file) {
        if (c == ':')
            c = '_';
    }
    return file + ".html";
}

// The dense corpus's pages, into folder.
void DescribeDensePages(const std::string& folder, int files, std::vector<PageFile>* pages)
{
    for (int f = 0; f < files; ++f) {
        for (int block = 0; block < kDenseBlocksPerFile; ++block) {
            DenseBlock b = MakeDenseBlock(f, block);
            pages->push_back({folder + kSeparator + PageFileName(b.name), PageBytes(DenseFileName(f), b)});
        }
    }
}

// Every file of from, into folder under the same name; false when from
// cannot be read.
bool CopyPagesOf(const std::string& from, const std::string& folder, std::vector<PageFile>* pages)
{
    DIR* dir = opendir(from.c_str());
    if (dir == nullptr) {
        perror(from.c_str());
        return false;
    }
    for (dirent* entry; (entry = readdir(dir)) != nullptr;) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::ifstream in(from + kSeparator + name, std::ios::binary);
        pages->push_back({folder + kSeparator + name,
                          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    closedir(dir);
    return true;
}

// Writes the pages with threads taking the next one as they are free; false
// when any page could not be written.
bool WritePages(const std::vector<PageFile>& pages, int threads)
{
    std::atomic<size_t> next(0);
    std::atomic<bool> failed(false);
    auto work = [&] {
        for (size_t i; (i = next++) < pages.size();) {
            if (!WriteWholeFile(pages[i].path, pages[i].bytes)) {
                perror(pages[i].path.c_str());
                failed = true;
            }
        }
    };
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t)
        others.emplace_back(work);
    work();
    for (std::thread& other : others)
        other.join();
    return !failed;
}

}  // namespace

int main(int argc, char** argv)
{
    int threads = 1;
    if (argc >= 3 && std::string(argv[1]) == "--threads") {
        threads = atoi(argv[2]);
        argc -= 2;
        argv += 2;
    }
    std::vector<PageFile> pages;
    std::string folder;
    if (argc == 4 && std::string(argv[1]) == "--like") {
        folder = argv[3];
        if (!CopyPagesOf(argv[2], folder, &pages))
            return 1;
    } else if (argc == 3) {
        folder = argv[1];
        DescribeDensePages(folder, atoi(argv[2]), &pages);
    } else {
        fprintf(stderr, "usage: bench_floor [--threads N] FOLDER FILES\n"
                        "       bench_floor [--threads N] --like PAGES FOLDER\n");
        return 2;
    }

    auto start = std::chrono::steady_clock::now();
    MakeFolder(folder);  // an existing folder is fine
    if (!WritePages(pages, threads < 1 ? 1 : threads))
        return 1;
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    printf("seconds %.6f pages %zu threads %d\n", seconds.count(), pages.size(), threads);
    return 0;
}
