// The file system's own cost of the dense run's pages: the same files with the
// same bytes, each made with one open, one write and one close. The pages are
// put together first; only the writing is timed, and its seconds printed.
//
//   bench_floor FOLDER FILES

#include "corpus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: bench_floor FOLDER FILES\n");
        return 2;
    }
    std::string folder = argv[1];
    int files = atoi(argv[2]);

    std::vector<PageFile> pages;
    for (int f = 0; f < files; ++f) {
        for (int block = 0; block < kDenseBlocksPerFile; ++block) {
            DenseBlock b = MakeDenseBlock(f, block);
            pages.push_back({folder + "/" + PageFileName(b.name), PageBytes(DenseFileName(f), b)});
        }
    }

    auto start = std::chrono::steady_clock::now();
    (void)mkdir(folder.c_str(), 0777);  // an existing folder is fine
    for (const PageFile& page : pages) {
        int fd = open(page.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || write(fd, page.bytes.data(), page.bytes.size()) != static_cast<ssize_t>(page.bytes.size()) ||
            close(fd) != 0) {
            perror(page.path.c_str());
            return 1;
        }
    }
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    printf("seconds %.6f pages %zu\n", seconds.count(), pages.size());
    return 0;
}
