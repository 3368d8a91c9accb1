// Reading sources: the text-stream rules, the pieces of long lines, and the
// block boundaries of the reader, checked against a plain model of them.

#include "test_support.h"

#include "source_reader.h"
#include "tag_search.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// What a text stream read with a kSourceLineSize buffer hands out, keeping
// the pieces that hold an '@'; into lines, when given, the number of each
// one's line: one more than the LFs before it.
std::vector<std::string> ModelTaggedPieces(const std::string& raw, std::vector<unsigned long long>* lines = nullptr)
{
    std::string text;
    for (size_t i = 0; i < raw.size() && raw[i] != 26; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        text += raw[i];
    }
    std::vector<std::string> pieces;
    size_t start = 0;
    unsigned long long lineEnds = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && end - start < kPieceMax && text[end] != '\n')
            ++end;
        if (end < text.size() && end - start < kPieceMax)
            ++end;  // the LF belongs to the piece
        std::string piece = text.substr(start, end - start);
        if (piece.find('@') != std::string::npos) {
            pieces.push_back(piece);
            if (lines != nullptr)
                lines->push_back(lineEnds + 1);
        }
        lineEnds += piece.back() == '\n' ? 1 : 0;
        start = end;
    }
    return pieces;
}

class SourceReaderTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ASSERT_EQ(kFolderOpened, PlatformOpenSourceFolder(folder_.c_str(), 0, 0, &sources_));
    }
    void TearDown() override
    {
        PlatformCloseOutputFolder(&sources_);
        TempFolderTest::TearDown();
    }

    std::vector<unsigned long long> lines_;  // of the pieces ReadPieces read last

    std::vector<std::string> ReadPieces(const std::string& raw)
    {
        lines_.clear();
        WriteSource("source.c", raw);
        std::vector<std::string> pieces;
        SourceReader reader;
        EXPECT_EQ(kSourceOpened, OpenSourceReader(&reader, &sources_, "source.c"));
        static char line[kSourceLineSize];
        for (int length; (length = ReadTaggedPiece(&reader, line)) >= 0;) {
            EXPECT_EQ('\0', line[length]);
            pieces.emplace_back(line, static_cast<size_t>(length));
            lines_.push_back(reader.pieceLine);
        }
        CloseSourceReader(&reader);
        return pieces;
    }

    PlatformFolder sources_;  // the test's folder, as a run opens its source folder
};

TEST_F(SourceReaderTest, FollowsTheTextStreamRules)
{
    const std::string x2045(2045, 'x');
    const std::string x2046(2046, 'x');
    static const struct {
        const char* name;
        std::string raw;
        std::vector<std::string> pieces;
    } kCases[] = {
        {"LF lines, untagged ones skipped", "a@1\nplain\nb@2\n", {"a@1\n", "b@2\n"}},
        {"CR LF arrives as LF", "a@1\r\nplain\r\nb@2\r\n", {"a@1\n", "b@2\n"}},
        {"a lone CR stays", "a@1\rb\n", {"a@1\rb\n"}},
        {"CR CR LF keeps the first CR", "a@\r\r\n", {"a@\r\n"}},
        {"CR at the end of the file stays", "a@\r", {"a@\r"}},
        {"Ctrl-Z ends the input", "a@1\n\x1a@2\n", {"a@1\n"}},
        {"Ctrl-Z inside a line", "a@1\x1a" "rest@\n", {"a@1"}},
        {"Ctrl-Z before any tag", "\x1a@1\n", {}},
        {"last line without line end", "plain\n@last", {"@last"}},
        {"NUL is data", std::string("a\0@b\n", 5), {std::string("a\0@b\n", 5)}},
        {"empty file", "", {}},
        {"piece of exactly 2,047 with its LF", "@" + x2045 + "\n", {"@" + x2045 + "\n"}},
        {"2,047 before the LF: the LF is a piece of its own", "@" + x2046 + "\n@\n", {"@" + x2046, "@\n"}},
        {"CR LF right at the limit", "@" + x2045 + "\r\n", {"@" + x2045 + "\n"}},
        {"CR LF just past the limit", "@" + x2046 + "\r\n", {"@" + x2046}},
        {"tag in the second piece", "x" + x2046 + "@y\n", {"@y\n"}},
        {"tag cut by a piece boundary", x2045 + "@func\n", {x2045 + "@f"}},
        {"third piece of a CR LF line", std::string(4094, 'x') + "@\r\n", {"@\n"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pieces, ReadPieces(c.raw));
        EXPECT_EQ(c.pieces, ModelTaggedPieces(c.raw)) << "the model agrees";
    }
}

TEST_F(SourceReaderTest, MatchesTheModelAcrossReadBlocks)
{
    // Random text over the bytes that matter, with long lines and tags near
    // every block and piece boundary, several blocks long.
    const char kAlphabet[] = {'@', 'x', 'x', 'x', 'x', 'x', 'x', '\r', '\n', '\n', '\0', ' '};
    std::mt19937 random(20261222);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::string raw;
        size_t size = kReadBlockSize * 2 + random() % kReadBlockSize;
        int lineScale = 1 << (round % 6 * 3);  // lines of a few bytes up to many pieces
        while (raw.size() < size) {
            size_t run = random() % (lineScale + 1);
            raw.append(run, 'x');
            raw += kAlphabet[random() % sizeof kAlphabet];
        }
        if (round == 11)
            raw[raw.size() - 100] = 26;
        else if (round >= 6)
            raw[random() % raw.size()] = 26;  // before, in or after a tagged piece
        std::vector<unsigned long long> lines;
        std::vector<std::string> expected = ModelTaggedPieces(raw, &lines);
        std::vector<std::string> actual = ReadPieces(raw);
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(expected[i], actual[i]) << "piece " << i;
            ASSERT_EQ(lines[i], lines_[i]) << "the line of piece " << i;
        }
    }
}

TEST_F(SourceReaderTest, NumbersEachPieceWithItsLine)
{
    const std::string x3000(3000, 'x');
    static const struct {
        const char* name;
        std::string raw;
        std::vector<unsigned long long> lines;
    } kCases[] = {
        {"LF lines, untagged ones between", "@1\nplain\n\n@4\n", {1, 4}},
        {"CR LF is one line end", "plain\r\n@2\r\n\r\n@4", {2, 4}},
        {"a lone CR is part of its line", "a\rb\r@1\nc\r\r\n@3\n", {1, 3}},
        {"each piece of a long line at the line's number", "x\n" + x3000 + "@a" + x3000 + "@b\n@3\n", {2, 2, 3}},
        {"a full piece, then its LF alone", "\n@" + std::string(2046, 'y') + "\n@3\n", {2, 3}},
        {"the last line without its end", "\n\n\n@4", {4}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned long long> modelLines;
        (void)ReadPieces(c.raw);
        EXPECT_EQ(c.lines, lines_);
        (void)ModelTaggedPieces(c.raw, &modelLines);
        EXPECT_EQ(c.lines, modelLines) << "the model agrees";
    }
}

TEST_F(SourceReaderTest, CtrlZEndsTheInputWhereverItFalls)
{
    // Around the blocks the input is read in and the pieces of a line.
    static const size_t kOffsets[] = {
        0, 1, kPieceMax, kReadBlockSize - 1, kReadBlockSize, kReadBlockSize + 1, 2 * kReadBlockSize + 2,
    };
    std::string text;
    for (int line = 0; text.size() < 3 * kReadBlockSize; ++line)
        text += "x@ line " + std::to_string(line) + (line % 3 == 0 ? "\r\n" : "\n");
    for (size_t offset : kOffsets) {
        SCOPED_TRACE(offset);
        std::string raw = text;
        raw[offset] = 26;
        std::vector<std::string> expected = ModelTaggedPieces(raw);
        std::vector<std::string> actual = ReadPieces(raw);
        ASSERT_EQ(expected.size(), actual.size());
        EXPECT_TRUE(expected == actual);
    }
}

TEST_F(SourceReaderTest, CtrlZInATaggedLineCutsItsPiece)
{
    const std::string cases[] = {
        "a@b\x1a" "c\n@d\n",       // in the middle
        "a@b\r\x1a\n@d\n",          // between CR and LF
        "a@b\n\x1a@d\n",             // at the start of the next line
        "@\x1a",                       // right behind the '@'
        std::string(3000, 'x') + "@" + std::string(100, 'y') + "\x1a\n@z\n",  // in a line's second piece
    };
    for (const std::string& raw : cases) {
        SCOPED_TRACE(raw.substr(0, 40));
        EXPECT_EQ(ModelTaggedPieces(raw), ReadPieces(raw));
    }
}

// Every search finds what a byte-by-byte look finds, wherever in the 64-byte
// steps of the fast one the byte falls, and in bytes above 127, and counts
// the LFs before it, over more steps than its byte counters hold.
TEST(TagSearch, FindsTheFirstAtOrCtrlZLikeAByteByByteLook)
{
    using Search = const char* (*)(const char*, const char*, unsigned long long*);
    std::vector<std::pair<const char*, Search>> searches = {{"chosen", FindAtOrCtrlZ},
                                                            {"memchr", FindAtOrCtrlZWithMemchr}};
#ifdef TAG_SEARCH_HAS_SSE2
    searches.push_back({"SSE2", FindAtOrCtrlZWithSse2});
#endif
#ifdef TAG_SEARCH_HAS_AVX2
    if (SearchHasAvx2())
        searches.push_back({"AVX2", FindAtOrCtrlZWithAvx2});
#endif
    std::mt19937 random(7);
    for (size_t length : {0, 1, 15, 16, 63, 64, 65, 130, 1000, 64 * 300}) {
        std::string bytes(length, '\0');
        // never '@' or Ctrl-Z; the longest all LFs, to fill the counters
        for (char& c : bytes)
            c = length > 1000 || random() % 5 == 0 ? '\n' : static_cast<char>(0x80 | random() % 0x80);
        for (size_t offset = 0; offset <= length; offset += length > 1000 ? 997 : 1) {
            for (char wanted : {'@', '\x1a'}) {
                std::string text = bytes;
                if (offset < length)
                    text[offset] = wanted;
                if (offset + 1 < length)
                    text[offset + 1] = wanted == '@' ? '\x1a' : '@';  // the later one is not it
                const char* from = text.data();
                unsigned long long before = std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n');
                for (const auto& search : searches) {
                    unsigned long long lineEnds = 3;
                    ASSERT_EQ(offset, static_cast<size_t>(search.second(from, from + length, &lineEnds) - from))
                        << search.first << ", length " << length << ", offset " << offset;
                    ASSERT_EQ(3 + before, lineEnds) << search.first << ", length " << length << ", offset " << offset;
                }
            }
        }
    }
}

TEST_F(SourceReaderTest, MissingFileCannotBeOpened)
{
    SourceReader reader;
    EXPECT_EQ(kSourceNotOpened, OpenSourceReader(&reader, &sources_, "missing.c"));
}

}  // namespace
