// Writes one benchmark corpus into a folder and prints how many pages a run
// over it tries to write, so that a run can be checked against it.
//
//   bench_corpus sparse FOLDER MEGABYTES FILES lf|crlf
//   bench_corpus dense  FOLDER FILES
//   bench_corpus long   FOLDER MEGABYTES FILES
//   bench_corpus tree   FOLDER FOLDERS FILES
//   bench_corpus flat   FOLDER FOLDERS

#include "corpus.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const size_t kMegabyte = 1024 * 1024;
const size_t kPiece = 2047;  // bytes a line is read in at most

const char* const kTypes[] = {"int", "size_t", "unsigned", "long", "char*", "struct node*", "double"};
const char* const kNames[] = {"count", "index", "value", "result", "length", "offset", "flags", "cursor",
                              "buffer", "entry", "total", "limit", "first", "last", "next", "prev"};
const char* const kCalls[] = {"memcpy", "strlen", "list_append", "table_find", "node_free", "hash_update",
                              "buffer_grow", "printf"};

template <size_t N>
const char* Pick(Random* random, const char* const (&words)[N])
{
    return words[RandomBetween(random, 0, static_cast<int>(N) - 1)];
}

void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* out, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out->append(line, static_cast<size_t>(length < 0 ? 0 : length));
}

// One documentation block in the shape the sources of a project carry it.
void AppendDocBlock(std::string* out, const DenseBlock& b)
{
    Append(out, "/*\n * @function %s\n", b.name.c_str());
    Append(out, " * @author&date %s\n", b.author.c_str());
    Append(out, " * @description %s\n", b.description.c_str());
    Append(out, " * @param %s\n", b.params[0].c_str());
    Append(out, " * @param\t%s\n", b.params[1].c_str());
    Append(out, " * @return %s\n", b.returnValue.c_str());
    Append(out, " * @remark %s\n */\n", b.remark.c_str());
}

// One function of ordinary code: a comment, a signature, a body of loops,
// branches, calls and assignments.
void AppendFunction(std::string* out, Random* random, int number)
{
    Append(out, "\n// Works out the %s of the %s for the caller.\n", Pick(random, kNames), Pick(random, kNames));
    Append(out, "static %s %s_%s_%d(%s %s, %s %s)\n{\n", Pick(random, kTypes), Pick(random, kNames),
           Pick(random, kNames), number, Pick(random, kTypes), Pick(random, kNames), Pick(random, kTypes),
           Pick(random, kNames));
    int statements = RandomBetween(random, 4, 24);
    for (int i = 0; i < statements; ++i) {
        switch (RandomBetween(random, 0, 5)) {
        case 0:
            Append(out, "    %s %s = %d;\n", Pick(random, kTypes), Pick(random, kNames), RandomBetween(random, 0, 4096));
            break;
        case 1:
            Append(out, "    for (int i = 0; i < %s; ++i) {\n        %s += %s[i] * %d;\n    }\n", Pick(random, kNames),
                   Pick(random, kNames), Pick(random, kNames), RandomBetween(random, 2, 9));
            break;
        case 2:
            Append(out, "    if (%s > %s)\n        return %s - %d;\n", Pick(random, kNames), Pick(random, kNames),
                   Pick(random, kNames), RandomBetween(random, 1, 99));
            break;
        case 3:
            Append(out, "    %s(%s, %s, sizeof %s);\n", Pick(random, kCalls), Pick(random, kNames),
                   Pick(random, kNames), Pick(random, kNames));
            break;
        case 4:
            Append(out, "    /* The %s must not pass the %s here. */\n", Pick(random, kNames), Pick(random, kNames));
            break;
        default:
            out->append("\n");
            break;
        }
    }
    Append(out, "    return %s;\n}\n", Pick(random, kNames));
}

// How many pages a run tries over text (LF line ends): every piece that holds
// a whole "@function" starts one.
long CountFunctionPieces(const std::string& text)
{
    long count = 0;
    size_t next = text.find("@function");
    size_t start = 0;
    while (start < text.size() && next != std::string::npos) {
        size_t lf = text.find('\n', start);
        size_t lineEnd = lf == std::string::npos ? text.size() : lf + 1;
        while (start < lineEnd) {
            size_t end = start + kPiece < lineEnd ? start + kPiece : lineEnd;
            if (next != std::string::npos && next < start)
                next = text.find("@function", start);
            if (next != std::string::npos && next + 9 <= end)
                ++count;
            start = end;
        }
    }
    return count;
}

bool WriteSource(const std::string& folder, const std::string& name, const std::string& text, bool crlf)
{
    std::string path = folder + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        perror(path.c_str());
        return false;
    }
    std::string out;
    if (crlf) {
        out.reserve(text.size() + text.size() / 16);
        for (char c : text) {
            if (c == '\n')
                out += '\r';
            out += c;
        }
    }
    const std::string& bytes = crlf ? out : text;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = fclose(file) == 0 && ok;
    if (!ok)
        perror(path.c_str());
    return ok;
}

// Ordinary code with about one documentation block per megabyte.
bool MakeSparse(const std::string& folder, size_t megabytes, int files, bool crlf, long* pages)
{
    size_t fileSize = megabytes * kMegabyte / static_cast<size_t>(files);
    for (int f = 0; f < files; ++f) {
        Random random = {kCorpusSeed + static_cast<uint64_t>(f)};
        char name[32];
        snprintf(name, sizeof name, "sparse%02d.%s", f, f % 2 == 0 ? "c" : "cpp");
        std::string text;
        text.reserve(fileSize + 4096);
        Append(&text, "/*\n * %s: part of the widget library.\n * Questions to maintainer@example.org\n */\n", name);
        text += "#include <stdio.h>\n#include <string.h>\n#include \"widget.h\"\n";
        size_t nextBlock = static_cast<size_t>(RandomBetween(&random, 0, static_cast<int>(kMegabyte)));
        int blocks = 0;
        for (int number = 0; text.size() < fileSize; ++number) {
            if (text.size() >= nextBlock) {
                AppendDocBlock(&text, MakeDenseBlock(1000 + f, blocks++));
                nextBlock += kMegabyte / 2 + static_cast<size_t>(RandomBetween(&random, 0, static_cast<int>(kMegabyte)));
            }
            AppendFunction(&text, &random, number);
        }
        *pages += CountFunctionPieces(text);
        if (!WriteSource(folder, name, text, crlf))
            return false;
    }
    return true;
}

// Documentation blocks one after the other, each ahead of a short function.
bool MakeDense(const std::string& folder, int files, long* pages)
{
    for (int f = 0; f < files; ++f) {
        Random random = {kCorpusSeed + 500 + static_cast<uint64_t>(f)};
        std::string text = "#include \"widget.h\"\n";
        for (int block = 0; block < kDenseBlocksPerFile; ++block) {
            AppendDocBlock(&text, MakeDenseBlock(f, block));
            Append(&text, "int %s_%s_%d(int %s)\n{\n    return %s + %d;\n}\n\n", Pick(&random, kNames),
                   Pick(&random, kNames), block, Pick(&random, kNames), Pick(&random, kNames),
                   RandomBetween(&random, 1, 99));
        }
        *pages += CountFunctionPieces(text);
        if (!WriteSource(folder, DenseFileName(f), text, false))
            return false;
    }
    return true;
}

// Writes a tag at the end of line so that it ends at offset end of the line,
// padding with table bytes up to there.
void PadTo(std::string* line, size_t end, Random* random)
{
    while (line->size() < end) {
        char byte[8];
        snprintf(byte, sizeof byte, "0x%02x, ", RandomBetween(random, 0, 255));
        size_t room = end - line->size();
        line->append(byte, room < 6 ? room : 6);
    }
}

// Data tables on single lines of 10,000 to 100,000 bytes, with tags in their
// comments: some inside a piece, some cut by a piece boundary, and page names
// that end where a piece does.
bool MakeLong(const std::string& folder, size_t megabytes, int files, long* pages)
{
    static const char* const kTags[] = {"@author&date", "@description", "@param", "@return", "@remark", "@function"};
    size_t fileSize = megabytes * kMegabyte / static_cast<size_t>(files);
    for (int f = 0; f < files; ++f) {
        Random random = {kCorpusSeed + 900 + static_cast<uint64_t>(f)};
        char name[32];
        snprintf(name, sizeof name, "long%02d.c", f);
        std::string text;
        for (int table = 0; text.size() < fileSize; ++table) {
            std::string line;
            Append(&line, "static const unsigned char kTable%d[] = { ", table);
            size_t length = static_cast<size_t>(RandomBetween(&random, 10000, 100000));
            while (line.size() + 200 < length) {
                size_t at = line.size() + static_cast<size_t>(RandomBetween(&random, 200, 6000));
                size_t boundary = (at / kPiece + 1) * kPiece;
                char tag[96];
                int kind = RandomBetween(&random, 0, 2);
                if (kind == 0) {
                    // A page name that ends with its piece.
                    int tagLength = snprintf(tag, sizeof tag, "/* @function Table%d_%d_%zu ", f, table, boundary);
                    PadTo(&line, boundary - static_cast<size_t>(tagLength), &random);
                    line += tag;
                } else if (kind == 1) {
                    // A tag cut in two by a piece boundary.
                    const char* t = Pick(&random, kTags);
                    PadTo(&line, boundary - static_cast<size_t>(RandomBetween(&random, 1, static_cast<int>(strlen(t)) - 1)),
                          &random);
                    Append(&line, "/* %s row %zu */ ", t, line.size());
                } else {
                    PadTo(&line, at, &random);
                    Append(&line, "/* %s row %zu */ ", Pick(&random, kTags), at);
                }
            }
            PadTo(&line, length, &random);
            line += "};\n";
            text += line;
        }
        *pages += CountFunctionPieces(text);
        if (!WriteSource(folder, name, text, false))
            return false;
    }
    return true;
}

// A tree of folders as a project's sources are: each folder below another
// drawn at random from those made before it (a few levels deep, mostly), a
// fifth of them without sources, the files spread over the rest, a quarter
// of them with one to three documentation blocks. The top holds top.c, with
// pages, for a later run over one file of the top. Prints each folder that
// holds sources, from the top, to folders.txt beside the tree.
bool MakeTree(const std::string& folder, int folders, int files, long* pages)
{
    Random random = {kCorpusSeed + 1300};
    std::vector<std::string> paths = {""};  // from the top; "" is the top
    std::vector<int> withSources = {0};
    for (int i = 1; i < folders; ++i) {
        char name[16];
        snprintf(name, sizeof name, "m%03d", i);
        const std::string& parent = paths[static_cast<size_t>(RandomBetween(&random, 0, i - 1))];
        paths.push_back(parent.empty() ? name : parent + "/" + name);
        if (mkdir((folder + "/" + paths.back()).c_str(), 0777) != 0) {
            perror(paths.back().c_str());
            return false;
        }
        if (RandomBetween(&random, 0, 4) != 0)
            withSources.push_back(i);
    }
    std::vector<bool> used(paths.size());
    for (int f = 0; f < files; ++f) {
        int at = f == 0 ? 0 : withSources[static_cast<size_t>(RandomBetween(&random, 0, static_cast<int>(withSources.size()) - 1))];
        used[static_cast<size_t>(at)] = true;
        std::string text = "#include \"widget.h\"\n";
        int blocks = f == 0 ? 2 : RandomBetween(&random, 0, 3) == 0 ? RandomBetween(&random, 1, 3) : 0;
        for (int block = 0; block < blocks; ++block)
            AppendDocBlock(&text, MakeDenseBlock(2000 + f, block));
        for (int number = RandomBetween(&random, 2, 6); number > 0; --number)
            AppendFunction(&text, &random, number);
        *pages += CountFunctionPieces(text);
        char name[32];
        snprintf(name, sizeof name, f == 0 ? "top.c" : "f%04d.%s", f, f % 3 == 0 ? "h" : "c");
        const std::string& path = paths[static_cast<size_t>(at)];
        if (!WriteSource(path.empty() ? folder : folder + "/" + path, name, text, false))
            return false;
    }
    FILE* list = fopen((folder + "/../" + "folders.txt").c_str(), "wb");
    if (list == nullptr)
        return false;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (used[i])
            fprintf(list, "%s\n", paths[i].empty() ? "." : paths[i].c_str());
    }
    return fclose(list) == 0;
}

// A flat tree: FOLDERS folders side by side below the top, each with one
// source without a tag, so that /s over it costs the walk and the planning
// of its folders, and writes nothing.
bool MakeFlat(const std::string& folder, int folders)
{
    for (int i = 0; i < folders; ++i) {
        char name[16];
        snprintf(name, sizeof name, "u%05d", i);
        if (mkdir((folder + "/" + name).c_str(), 0777) != 0 ||
            !WriteSource(folder + "/" + name, "u.c", "int untagged(void) { return 0; }\n", false)) {
            perror(name);
            return false;
        }
    }
    return true;
}

int Usage()
{
    fprintf(stderr,
            "usage: bench_corpus sparse FOLDER MEGABYTES FILES lf|crlf\n"
            "       bench_corpus dense FOLDER FILES\n"
            "       bench_corpus long FOLDER MEGABYTES FILES\n"
            "       bench_corpus tree FOLDER FOLDERS FILES\n"
            "       bench_corpus flat FOLDER FOLDERS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    std::string kind = argv[1];
    std::string folder = argv[2];
    long pages = 0;
    bool ok;
    if (kind == "sparse" && argc == 6)
        ok = MakeSparse(folder, strtoul(argv[3], nullptr, 10), atoi(argv[4]), strcmp(argv[5], "crlf") == 0, &pages);
    else if (kind == "dense" && argc == 4)
        ok = MakeDense(folder, atoi(argv[3]), &pages);
    else if (kind == "long" && argc == 5)
        ok = MakeLong(folder, strtoul(argv[3], nullptr, 10), atoi(argv[4]), &pages);
    else if (kind == "tree" && argc == 5)
        ok = MakeTree(folder, atoi(argv[3]), atoi(argv[4]), &pages);
    else if (kind == "flat" && argc == 4)
        ok = MakeFlat(folder, atoi(argv[3]));
    else
        return Usage();
    if (!ok)
        return 1;
    printf("pages %ld\n", pages);
    return 0;
}
