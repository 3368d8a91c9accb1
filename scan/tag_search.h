#ifndef SCAN_TAG_SEARCH_H
#define SCAN_TAG_SEARCH_H

// The one pass over a source's bytes that looks for what matters to the
// reader: an '@', which every tag begins with, and a Ctrl-Z, which ends a
// text stream's input; and that counts the LFs it passes, so that a tagged
// line knows its number. Everything else is passed over.

const char kCtrlZ = 26;

// The first '@' or Ctrl-Z in [from, to), or to when there is none; the LFs
// before it are added to *lineEnds.
const char* FindAtOrCtrlZ(const char* from, const char* to, unsigned long long* lineEnds);

// The same with the C runtime's memchr and a count of its own; where the
// processor has SSE2, in one pass of 16-byte compares; and in a build by GCC
// or clang, in one pass of AVX2's 32-byte compares when the processor and
// the system have them (SearchHasAvx2). FindAtOrCtrlZ is one of them; all
// are here for the tests.
const char* FindAtOrCtrlZWithMemchr(const char* from, const char* to, unsigned long long* lineEnds);
#if defined(__SSE2__) || defined(__i386__) || defined(_M_IX86) || defined(_M_X64)
#define TAG_SEARCH_HAS_SSE2 1
const char* FindAtOrCtrlZWithSse2(const char* from, const char* to, unsigned long long* lineEnds);
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TAG_SEARCH_HAS_AVX2 1
bool SearchHasAvx2();
const char* FindAtOrCtrlZWithAvx2(const char* from, const char* to, unsigned long long* lineEnds);
#endif

#endif
