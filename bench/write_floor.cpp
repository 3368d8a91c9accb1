// The least that telling a report costs: a file's bytes, read into memory
// first, written to standard output in parts of 1 MB, as the program writes
// a long report. Prints the seconds of the writing alone to standard error.
//
//   bench_write_floor FILE > OUTPUT

#include <chrono>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: bench_write_floor FILE\n");
        return 1;
    }
    FILE* file = fopen(argv[1], "rb");
    if (file == nullptr) {
        perror(argv[1]);
        return 1;
    }
    std::string bytes;
    char block[1 << 16];
    for (size_t count; (count = fread(block, 1, sizeof block, file)) > 0;)
        bytes.append(block, count);
    fclose(file);
#ifdef _WIN32
    (void)_setmode(_fileno(stdout), _O_BINARY);  // the bytes as they are, as the program writes them
#endif
    const size_t kPart = 1 << 20;
    auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < bytes.size(); at += kPart) {
        size_t size = bytes.size() - at < kPart ? bytes.size() - at : kPart;
        if (fwrite(bytes.data() + at, 1, size, stdout) != size)
            return 1;
    }
    fflush(stdout);
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    fprintf(stderr, "seconds %.6f bytes %zu\n", seconds.count(), bytes.size());
    return 0;
}
