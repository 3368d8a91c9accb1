#ifndef BENCH_CORPUS_H
#define BENCH_CORPUS_H

// The benchmark corpora, made the same way on every machine: one fixed seed
// and a random number generator of our own, so that no standard library's
// distributions change the bytes.

#include <cstdint>
#include <string>

// splitmix64: small, fast and the same everywhere.
struct Random {
    uint64_t state;
};

uint64_t NextRandom(Random* random);

// A number in [low, high].
int RandomBetween(Random* random, int low, int high);

const uint64_t kCorpusSeed = 20050526;  // every corpus starts from it

// The dense corpus: kDenseBlocksPerFile "@function" blocks in each file, each
// with all five other tags. The floor program writes the same pages from the
// same description, so both sides of the comparison produce equal bytes.
const int kDenseBlocksPerFile = 312;

struct DenseBlock {
    std::string name;         // the page name, as written inside the page
    std::string author;       // tag texts, each without its LF
    std::string description;
    std::string params[2];
    std::string returnValue;
    std::string remark;
};

// Source file name of file number index of the dense corpus.
std::string DenseFileName(int index);

// Block number block of file number file of the dense corpus.
DenseBlock MakeDenseBlock(int file, int block);

#endif
