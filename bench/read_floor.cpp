// The least that a scan of the sources costs: each file read in large blocks
// with fread, and every '@' found with memchr. Prints how many there were, so
// that no compiler can leave the search out.
//
//   bench_read_floor FILE...

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    const size_t kBlockSize = 1 << 20;
    std::vector<char> block(kBlockSize);
    long ats = 0;
    for (int i = 1; i < argc; ++i) {
        FILE* file = fopen(argv[i], "rb");
        if (file == nullptr) {
            perror(argv[i]);
            return 1;
        }
        for (size_t count; (count = fread(block.data(), 1, block.size(), file)) > 0;) {
            const char* end = block.data() + count;
            for (const char* at = block.data(); (at = static_cast<const char*>(memchr(at, '@', end - at))) != nullptr; ++at)
                ++ats;
        }
        fclose(file);
    }
    printf("at-signs %ld\n", ats);
    return 0;
}
