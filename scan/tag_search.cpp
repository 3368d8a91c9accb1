// Which search serves: glibc's memchr compares 32 bytes or more at a step,
// so two of its passes over a block that sits in the cache cost less than
// one pass of our own. The Windows runtime's memchr (Wine's msvcrt at least)
// looks at one byte at a time, and there one pass of SSE2 compares over both
// bytes takes a 256 MB scan from about twice the read floor to the floor
// (docs/performance.md).

#include "tag_search.h"

#include <cstddef>
#include <cstring>

#ifdef TAG_SEARCH_HAS_SSE2
#include <emmintrin.h>
#endif

namespace {

const char* FindByteByByte(const char* from, const char* to)
{
    for (; from < to; ++from) {
        if (*from == '@' || *from == kCtrlZ)
            return from;
    }
    return to;
}

}  // namespace

const char* FindAtOrCtrlZWithMemchr(const char* from, const char* to)
{
    const char* at = static_cast<const char*>(memchr(from, '@', static_cast<size_t>(to - from)));
    const char* until = at != nullptr ? at : to;
    const char* ctrlZ = static_cast<const char*>(memchr(from, kCtrlZ, static_cast<size_t>(until - from)));
    return ctrlZ != nullptr ? ctrlZ : until;
}

#ifdef TAG_SEARCH_HAS_SSE2
// Every Windows that runs today's programs needs a processor with SSE2, so a
// 32-bit build may use it without asking the processor first.
#if defined(__GNUC__) && !defined(__SSE2__)
__attribute__((target("sse2")))
#endif
const char* FindAtOrCtrlZWithSse2(const char* from, const char* to)
{
    const __m128i ats = _mm_set1_epi8('@');
    const __m128i ctrlZs = _mm_set1_epi8(kCtrlZ);
    // 64 bytes at a step; the step that holds a match is looked at byte by byte.
    for (; to - from >= 64; from += 64) {
        __m128i hits = _mm_setzero_si128();
        for (int i = 0; i < 64; i += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(bytes, ats), _mm_cmpeq_epi8(bytes, ctrlZs)));
        }
        if (_mm_movemask_epi8(hits) != 0)
            return FindByteByByte(from, from + 64);
    }
    return FindByteByByte(from, to);
}
#endif

const char* FindAtOrCtrlZ(const char* from, const char* to)
{
#if defined(_WIN32) && defined(TAG_SEARCH_HAS_SSE2)
    return FindAtOrCtrlZWithSse2(from, to);
#else
    return FindAtOrCtrlZWithMemchr(from, to);
#endif
}
