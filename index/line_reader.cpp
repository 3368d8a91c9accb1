// Earlier files, a line at a time.

#include "line_reader.h"

#include "platform.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The last bytes of an open file, at most size of them, read into tail; the
// file is read from its start again afterwards.
std::string_view ReadTail(FILE* file, char* tail, size_t size)
{
    size_t got = 0;
    if (fseek(file, 0, SEEK_END) == 0) {
        long length = ftell(file);
        if (length > static_cast<long>(size))
            length = static_cast<long>(size);
        if (length > 0 && fseek(file, -length, SEEK_END) == 0)
            got = fread(tail, 1, static_cast<size_t>(length), file);
    }
    rewind(file);
    return std::string_view(tail, got);
}

// Hands take each line of file, as ReadLinesWith tells.
void TakeLines(FILE* file, const LineReading& reading, LineTaker take, void* context)
{
    char* block = reading.block;
    std::string line;
    bool tooLong = false;
    bool going = true;
    auto hand = [&]() {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        going = take(context, std::string_view(line));
    };
    for (size_t got; going && (got = fread(block, 1, reading.blockSize, file)) > 0;) {
        for (size_t start = 0; going && start < got;) {
            const void* end = memchr(block + start, '\n', got - start);
            size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - (block + start))
                                           : got - start;
            tooLong = tooLong || line.size() + length > reading.maxLine;
            if (!tooLong)
                line.append(block + start, length);
            start += length + 1;
            if (end == nullptr)
                break;  // the line goes on in the next block
            if (!tooLong)
                hand();
            line.clear();
            tooLong = false;
        }
    }
    if (going && !tooLong && !line.empty())
        hand();  // the last line, without a line end
}

}  // namespace

bool ReadLinesWith(const char* path, const LineReading& reading, std::string_view* last, LineTaker take, void* context)
{
    FILE* file = PlatformOpenPlainFile(path);  // nothing through a link, nor a wait on a pipe
    if (file == nullptr)
        return false;
    *last = ReadTail(file, reading.tail, reading.tailSize);
    try {
        TakeLines(file, reading, take, context);
    } catch (...) {
        fclose(file);  // memory ran out: the caller hears of it
        throw;
    }
    fclose(file);
    return true;
}
