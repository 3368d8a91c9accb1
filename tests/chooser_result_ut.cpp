// The open dialog's result made whole: a one-file path must not pick up the
// names that an earlier choice left behind it in the buffer.

#include "chooser_result.h"
#include "selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A selection buffer as a run over several files left it, overwritten from
// the start by what the dialog wrote this time (no list end of its own).
struct ChooserBuffer {
    char bytes[kSelectionSize];
    ChooserBuffer(const std::string& earlier, const std::string& written)
    {
        memset(bytes, 0, sizeof bytes);
        memcpy(bytes, earlier.data(), earlier.size());
        memcpy(bytes, written.data(), written.size());
    }
};

// The strings of the list as the run reads them, up to the empty string.
std::vector<std::string> ListStrings(const char* list)
{
    std::vector<std::string> strings;
    for (const char* p = list; *p != '\0'; p += strlen(p) + 1)
        strings.push_back(p);
    return strings;
}

const std::string kEarlierRun("C:\\work\\src\0alpha.cpp\0beta.h\0\0", 30);

TEST(EndOneFileResult, LeavesAListTheRunReadsAsThisChoice)
{
    static const struct {
        const char* name;
        std::string written;
        size_t fileOffset;
        std::vector<std::string> list;  // after the run's one-file treatment
    } kCases[] = {
        {"one file over an earlier list", std::string("C:\\work\\x.c\0", 12), 8, {"C:\\work", "x.c"}},
        {"one file in the root", std::string("C:\\x.c\0", 7), 3, {"C:", "x.c"}},
        {"one file, list end already there", std::string("C:\\work\\x.c\0\0", 13), 8, {"C:\\work", "x.c"}},
        {"several files are left as they are", std::string("C:\\work\0a.c\0b.c\0\0", 17), 8,
         {"C:\\work", "a.c", "b.c"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ChooserBuffer buffer(kEarlierRun, c.written);
        ASSERT_TRUE(EndOneFileResult(buffer.bytes, sizeof buffer.bytes, c.fileOffset));
        NormalizeSelection(buffer.bytes);
        EXPECT_EQ(c.list, ListStrings(buffer.bytes));
    }
}

TEST(EndOneFileResult, WritesOnlyTheListEnd)
{
    ChooserBuffer buffer(kEarlierRun, std::string("C:\\a\\x.c\0", 9));
    ChooserBuffer expected(kEarlierRun, std::string("C:\\a\\x.c\0\0", 10));
    ASSERT_TRUE(EndOneFileResult(buffer.bytes, sizeof buffer.bytes, 5));
    EXPECT_EQ(0, memcmp(expected.bytes, buffer.bytes, sizeof buffer.bytes));
}

TEST(EndOneFileResult, RefusesAResultWithoutRoomForTheListEnd)
{
    static const struct {
        const char* name;
        size_t pathLength;  // of a path that fills the buffer from its start
    } kCases[] = {
        {"path and NUL fill the buffer", kSelectionSize - 1},
        {"no NUL in the buffer", kSelectionSize},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        static char full[kSelectionSize];
        memset(full, 'x', sizeof full);
        memcpy(full, "C:\\", 3);
        if (c.pathLength < sizeof full)
            full[c.pathLength] = '\0';
        EXPECT_FALSE(EndOneFileResult(full, sizeof full, 3));
        EXPECT_EQ(c.pathLength < sizeof full ? '\0' : 'x', full[sizeof full - 1]);
    }
}

// Only a choice too large for the buffer is worth a word; a cancel, or a
// dialog that failed in another way, ends the start command quietly.
TEST(DecideChooserEnd, SaysSoOnlyWhenTheChoiceDidNotFit)
{
    static const struct {
        const char* name;
        bool confirmed;
        unsigned long extendedError;
        ChooserEnd expected;
    } kCases[] = {
        {"confirmed", true, 0, kChoiceConfirmed},
        {"cancelled", false, 0, kChoiceCancelled},
        {"too many names for the buffer", false, kBufferTooSmallError, kChoiceTooLarge},
        {"an invalid file name", false, 0x3002, kChoiceCancelled},
        {"the dialog could not start", false, 0xFFFF, kChoiceCancelled},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DecideChooserEnd(c.confirmed, c.extendedError));
    }
}

}  // namespace
