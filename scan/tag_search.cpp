// Which search serves: one pass of SSE2 compares that looks for both bytes
// and counts the LFs on the way, wherever the processor has SSE2. Over a
// block in the cache it runs at about half the speed of glibc's memchr for
// '@' alone, and faster than memchr's two passes and a count of LFs after
// them, on Linux and under Wine alike; the Windows runtime's memchr (Wine's
// msvcrt at least) looks at one byte at a time (docs/performance.md).

#include "tag_search.h"

#include <cstddef>
#include <cstring>

#ifdef TAG_SEARCH_HAS_SSE2
#include <emmintrin.h>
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

const char* FindAtOrCtrlZ(const char* from, const char* to, unsigned long long* lineEnds)
{
#ifdef TAG_SEARCH_HAS_SSE2
    return FindAtOrCtrlZWithSse2(from, to, lineEnds);
#else
    return FindAtOrCtrlZWithMemchr(from, to, lineEnds);
#endif
}
