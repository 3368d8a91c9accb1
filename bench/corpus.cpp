/*
 * Turns a file number and a block number into the tag texts of one documentation block.
 * MakeDenseBlock seeds a generator of its own from the two numbers, so a block does not depend on
 * which blocks were made before it. Inside a block each draw moves the generator on, so adding or
 * removing one changes the texts drawn after it.
 */
#include "corpus.h"

#include <cstdio>

namespace {

// The order and number of the words are part of the corpus: changing either changes the generated
// texts.
const char* const kWords[] = {"item",  "count", "buffer", "list",  "node",   "index", "value", "flags",
                              "size",  "name",  "handle", "state", "offset", "entry", "table", "key"};
const char* const kAuthors[] = {"A. Keller", "B. Nowak", "C. Ortiz", "D. Lindqvist", "E. Haddad"};
const int kWordCount = sizeof kWords / sizeof kWords[0];
const int kAuthorCount = sizeof kAuthors / sizeof kAuthors[0];

const char* Word(Random* random)
{
    return kWords[RandomBetween(random, 0, kWordCount - 1)];
}

}  // namespace

uint64_t NextRandom(Random* random)
{
    // Only this addition is kept in the state; the mixing below works on a copy. Unsigned overflow
    // wraps, as the generator needs.
    uint64_t z = (random->state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int RandomBetween(Random* random, int low, int high)
{
    // The span counts both ends: 1 to 12 gives remainders 0 to 11, then 1 to 12. low must not
    // exceed high.
    return low + static_cast<int>(NextRandom(random) % static_cast<uint64_t>(high - low + 1));
}

std::string DenseFileName(int index)
{
    char name[32];
    snprintf(name, sizeof name, "dense%02d.cpp", index);
    return name;
}

DenseBlock MakeDenseBlock(int file, int block)
{
    // The file number sits above the low 32 bits, so file 1, block 0 and file 0, block 1 get
    // different seeds.
    Random random = {kCorpusSeed ^ (static_cast<uint64_t>(file) << 32) ^ static_cast<uint64_t>(block)};
    char text[160];
    DenseBlock b;

    // Class and method numbers keep every name, and so every page, distinct.
    snprintf(text, sizeof text, "C%s%d::Update%d", Word(&random), file, block);
    b.name = text;
    // Days stop at 28, so the date exists in any month.
    snprintf(text, sizeof text, "%s, 20%02d-%02d-%02d", kAuthors[RandomBetween(&random, 0, kAuthorCount - 1)],
             RandomBetween(&random, 0, 25), RandomBetween(&random, 1, 12), RandomBetween(&random, 1, 28));
    b.author = text;
    snprintf(text, sizeof text, "Updates the %s of the %s and keeps the %s in step.", Word(&random), Word(&random),
             Word(&random));
    b.description = text;
    for (std::string& param : b.params) {
        // Drawn once and used twice, so the parameter's name and its description agree.
        const char* word = Word(&random);
        snprintf(text, sizeof text, "%s: the %s to use, or 0 for the default %s", word, word, Word(&random));
        param = text;
    }
    snprintf(text, sizeof text, "the new %s, or -1 when the %s is full", Word(&random), Word(&random));
    b.returnValue = text;
    snprintf(text, sizeof text, "Call it only while the %s is locked.", Word(&random));
    b.remark = text;
    return b;
}
