// Which search serves: one pass that looks for both bytes and counts the
// LFs on the way. Over a block in the cache, glibc's memchr finds '@' and
// Ctrl-Z in two passes at about 90 GB/s here, and a count of LFs after them
// takes that to 30; one pass of SSE2 compares does all three at 41 (29 in a
// 32-bit program, with half the registers), one of AVX2 at 110. So AVX2
// serves where the processor has it (natively a run is mostly the system's
// reading, and SSE2 cost a sparse run a fifth more), SSE2 elsewhere
// (docs/performance.md). The Windows runtime's memchr (Wine's msvcrt at
// least) looks at one byte at a time.

#include "tag_search.h"

#include <cstddef>
#include <cstring>

#ifdef TAG_SEARCH_HAS_SSE2
#include <emmintrin.h>
#endif
#ifdef TAG_SEARCH_HAS_AVX2
#include <immintrin.h>
#endif

namespace {

const char* FindByteByByte(const char* from, const char* to, unsigned long long* lineEnds)
{
    for (; from < to; ++from) {
        if (*from == '@' || *from == kCtrlZ)
            return from;
        if (*from == '\n')
            ++*lineEnds;
    }
    return to;
}

}  // namespace

const char* FindAtOrCtrlZWithMemchr(const char* from, const char* to, unsigned long long* lineEnds)
{
    const char* at = static_cast<const char*>(memchr(from, '@', static_cast<size_t>(to - from)));
    const char* until = at != nullptr ? at : to;
    const char* ctrlZ = static_cast<const char*>(memchr(from, kCtrlZ, static_cast<size_t>(until - from)));
    const char* found = ctrlZ != nullptr ? ctrlZ : until;
    for (const char* lf = from; (lf = static_cast<const char*>(memchr(lf, '\n', static_cast<size_t>(found - lf)))) != nullptr; ++lf)
        ++*lineEnds;
    return found;
}

#ifdef TAG_SEARCH_HAS_SSE2
// Every Windows that runs today's programs needs a processor with SSE2, so a
// 32-bit build may use it without asking the processor first.
#if defined(__GNUC__) && !defined(__SSE2__)
__attribute__((target("sse2")))
#endif
const char* FindAtOrCtrlZWithSse2(const char* from, const char* to, unsigned long long* lineEnds)
{
    const __m128i ats = _mm_set1_epi8('@');
    const __m128i ctrlZs = _mm_set1_epi8(kCtrlZ);
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    // 64 bytes at a step; the step that holds a match is looked at byte by
    // byte. Each step adds its LFs to byte counters (at most 4 a step), which
    // are summed before 63 steps can carry them past 255.
    __m128i counts = zero;
    int steps = 0;
    unsigned long long passed = 0;
    for (; to - from >= 64; from += 64) {
        __m128i hits = zero;
        __m128i lines = zero;
        for (int i = 0; i < 64; i += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(bytes, ats), _mm_cmpeq_epi8(bytes, ctrlZs)));
            lines = _mm_sub_epi8(lines, _mm_cmpeq_epi8(bytes, lfs));
        }
        if (_mm_movemask_epi8(hits) != 0)
            break;
        counts = _mm_add_epi8(counts, lines);
        if (++steps == 63) {
            __m128i sums = _mm_sad_epu8(counts, zero);
            passed += static_cast<unsigned>(_mm_cvtsi128_si32(sums)) + static_cast<unsigned>(_mm_extract_epi16(sums, 4));
            counts = zero;
            steps = 0;
        }
    }
    __m128i sums = _mm_sad_epu8(counts, zero);
    passed += static_cast<unsigned>(_mm_cvtsi128_si32(sums)) + static_cast<unsigned>(_mm_extract_epi16(sums, 4));
    *lineEnds += passed;
    return FindByteByByte(from, to, lineEnds);
}
#endif

#ifdef TAG_SEARCH_HAS_AVX2
namespace {

// The sum of the 32 byte counters, in the ways a 32-bit build has too.
__attribute__((target("avx2")))
unsigned long long SumOfBytes(__m256i counts)
{
    __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());  // four sums of eight, each below 2,041
    __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<unsigned>(_mm_cvtsi128_si32(halves)) +
           static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
}

}  // namespace

bool SearchHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2")))
const char* FindAtOrCtrlZWithAvx2(const char* from, const char* to, unsigned long long* lineEnds)
{
    // A byte is '@' (0x40) or Ctrl-Z (0x1A) when it equals the entry of this
    // table at its low four bits: one shuffle and one compare for both. A
    // byte above 127 shuffles to 0 and never matches.
    const __m256i table = _mm256_setr_epi8(0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, kCtrlZ, 0, 0, 0, 0, 0,
                                           0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, kCtrlZ, 0, 0, 0, 0, 0);
    const __m256i lfs = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    // 128 bytes a step, the step that holds a match looked at byte by byte;
    // at most 4 LFs a step in each byte counter, summed before 63 steps
    // carry them past 255.
    __m256i counts = zero;
    int steps = 0;
    unsigned long long passed = 0;
    for (; to - from >= 128; from += 128) {
        __m256i hits = zero;
        __m256i lines = zero;
        for (int i = 0; i < 128; i += 32) {
            __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
            hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes));
            lines = _mm256_sub_epi8(lines, _mm256_cmpeq_epi8(bytes, lfs));
        }
        if (_mm256_movemask_epi8(hits) != 0)
            break;
        counts = _mm256_add_epi8(counts, lines);
        if (++steps == 63) {
            passed += SumOfBytes(counts);
            counts = zero;
            steps = 0;
        }
    }
    *lineEnds += passed + SumOfBytes(counts);
    return FindByteByByte(from, to, lineEnds);
}
#endif

const char* FindAtOrCtrlZ(const char* from, const char* to, unsigned long long* lineEnds)
{
#ifdef TAG_SEARCH_HAS_AVX2
    if (SearchHasAvx2())
        return FindAtOrCtrlZWithAvx2(from, to, lineEnds);
#endif
#ifdef TAG_SEARCH_HAS_SSE2
    return FindAtOrCtrlZWithSse2(from, to, lineEnds);
#else
    return FindAtOrCtrlZWithMemchr(from, to, lineEnds);
#endif
}
