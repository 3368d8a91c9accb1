// The scanner and the pages it writes, compared byte for byte.

#include "test_support.h"

#include "page_names.h"
#include "page_queue.h"
#include "page_writer.h"
#include "platform.h"
#include "utf8_text.h"
#include "selection.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The path of the run's first page named name into g_pagePath, no name given
// before it.
PagePathOutcome BuildFirstPagePath(const char* name, bool utf8 = false)
{
    ForgetPageNames();
    char fileName[kPageFileNameSize];
    int firstOfName = -1;
    return BuildPagePath(name, utf8, 0, fileName, &firstOfName);
}

// The pieces of a page, spelled out here independently of the program.
std::string Header(const std::string& title, const std::string& name)
{
    // The names go in as given, without escaping, so a page for operator<< is expected with its
    // raw angle brackets in both the title and the bold heading.
    return "<html>\n<head><title>" + title + " - " + name + "</title></head>\n<body>\n"
           "<p  style=\"font-size: 12pt\">\n<font style=\"font-size: 14pt\"><b>" + name + "</b></font><br>\n";
}
// The text brings its own line end, as in "2005-05-26\n", so the closing tag is expected on the
// line after it. Description, Item and Remark follow the same rule; only text cut short by a NUL
// comes without one.
std::string Author(const std::string& t) { return "<font style=\"font-size: 9pt\">" + t + "</font><br>\n"; }
std::string Description(const std::string& t) { return "<br>" + t + "<br>\n"; }
const std::string kParameters = "<br><b>Parameters:</b><br>\n";
const std::string kReturnValue = "<br><b>Return Value:</b><br>\n";
// Serves the items of @param and of @return alike; only the heading before them tells the two
// apart.
std::string Item(const std::string& t) { return "<font style=\"margin-left: 30px\">" + t + "</font><br>\n"; }
const std::string kRemarks = "<br><b>Remarks:</b><br>\n";
std::string Remark(const std::string& t) { return t + "<br>\n"; }
const std::string kFooter = "<br></p>\n</body>\n</html>\n";

std::string PageFile(const std::string& source, const std::string& name, const std::string& body)
{
    // All pieces are spelled with bare line feeds and converted once here, so a body passed in
    // must not hold CR LF already.
    return WithCrLf(Header(source, name) + body + kFooter);
}

// The page files below folder: every file but the run's index.
std::vector<std::string> ListPagesBelow(const std::string& folder)
{
    std::vector<std::string> files = ListFilesBelow(folder);
    // The index has the extension .htm and pages have .html, so no page can be dropped by this
    // name.
    files.erase(std::remove(files.begin(), files.end(), "index.htm"), files.end());
    return files;
}

// The source is called src.c in each Scan, which is why the expected titles begin with "src.c - ".
// Pages of an earlier Scan stay in the folder, so a test that scans several sources in turn has to
// renew the folder between them.
class PagesTest : public TempFolderTest {
protected:
    // Scans one source and gives the page files of the output folder.
    std::vector<std::string> Scan(const std::string& bytes)
    {
        WriteSource("src.c", bytes);
        RunOver({"src.c"});
        // A source without a @function line leads to no output folder at all; that counts as an
        // empty list here, not as a failed listing.
        if (!FileExists(PathOf("Brindlewright")))
            return {};
        return ListPagesBelow(PathOf("Brindlewright"));
    }
};

TEST_F(PagesTest, WritesTheWorkedExampleByteForByte)
{
    // The second @param stands behind @return on purpose: the Parameters heading has been used by
    // then, so "flags" is expected as a bare item below Return Value. The last line holds no tag
    // and must leave no trace in the page.
    std::vector<std::string> files = Scan(
        "// @function CList::Add\n"
        "// @description Appends an item.\n"
        "// @param item: the item\n"
        "// @return the new count\n"
        "// @param flags\n"
        "int CList::Add(Item item, int flags)\n");

    ASSERT_EQ(std::vector<std::string>{"CList__Add.html"}, files);
    EXPECT_EQ(PageFile("src.c", "CList::Add",
                       Description("Appends an item.\n") + kParameters + Item("item: the item\n") + kReturnValue +
                           Item("the new count\n") + Item("flags\n")),
              ReadFileBytes(OutputPath("CList__Add.html")));
    EXPECT_TRUE(g_tagsFound);
}

// Tags are matched as plain text without a word boundary: "@parameter n" is @param followed by
// "eter n". When a line holds two tags, a fixed precedence decides and not their position, so
// "@return r @param p" gives just the item "p".
TEST_F(PagesTest, TagLinesGiveTheirPieces)
{
    // Rows with a NUL inside pass the length explicitly, since a string built from the bare
    // literal would end at the NUL. "@param a", the NUL, "b @return" and the line end make 8 + 1 +
    // 9 + 1 = 19 bytes. The expected item is "a" without a line end, because that stood behind the
    // NUL.
    static const struct {
        const char* name;
        std::string source;  // behind a line "@function F"
        std::string body;
    } kCases[] = {
        {"every tag once", "@author&date 2005-05-26\n@description d\n@param p\n@return r\n@remark m\n",
         Author("2005-05-26\n") + Description("d\n") + kParameters + Item("p\n") + kReturnValue + Item("r\n") +
             kRemarks + Remark("m\n")},
        {"@remarks keeps its s", "// @remarks: none\n", kRemarks + Remark("s: none\n")},
        {"@returns keeps its s", "@returns x\n", kReturnValue + Item("s x\n")},
        {"@parameter is @param", "@parameter n\n", kParameters + Item("eter n\n")},
        {"@param decides over @return", "@return r @param p\n", kParameters + Item("p\n")},
        {"letter case matters", "@Param x\n@FUNCTION y\n@Remark z\n", ""},
        {"separators are skipped", "@param: x\n@param x\n@param\tx\n@param :\t: x\n",
         kParameters + Item("x\n") + Item("x\n") + Item("x\n") + Item("x\n")},
        {"inner and trailing spaces stay", " * @description  a  b  \n", Description("a  b  \n")},
        {"a tag alone gives its line end", "@author&date\n@remark\n", Author("\n") + kRemarks + Remark("\n")},
        {"a NUL ends the text", std::string("@param a\0b @return\n", 19), kParameters + Item("a")},
        {"a NUL hides a later tag", std::string("x\0@param p\n", 11), ""},
        {"headings once, wherever the items are", "@remark 1\n@param 2\n@remark 3\n@param 4\n",
         kRemarks + Remark("1\n") + kParameters + Item("2\n") + Remark("3\n") + Item("4\n")},
        {"markup passes through unescaped", "@description a < b & \"c\"\n", Description("a < b & \"c\"\n")},
        {"CR LF lines", "@param p\r\n@return r\r\n", kParameters + Item("p\n") + kReturnValue + Item("r\n")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::vector<std::string>{"F.html"}, Scan("@function F\n" + c.source));
        EXPECT_EQ(PageFile("src.c", "F", c.body), ReadFileBytes(OutputPath("F.html")));
        // The framework calls SetUp and TearDown once per test, not per row. Calling them here in
        // reverse order gives the next row an empty folder, so that an F.html left by this row
        // cannot pass for its result, and still leaves the pair balanced at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(PagesTest, FunctionLinesNameTheirPages)
{
    // The file name and the name shown in the page are listed apart because only the file name is
    // altered: "CList::Add  " keeps its colons in the title but becomes "CList__Add  .html" on
    // disk. Trailing spaces survive in both.
    static const struct {
        const char* name;
        std::string source;
        std::string file;
        std::string pageName;
    } kCases[] = {
        {"text after the tag", "// @function  CList::Add  \n", "CList__Add  .html", "CList::Add  "},
        {"@functions starts a page named s", "@functions\n", "s.html", "s"},
        {"@function decides over @description", "@description d @function G\n", "G.html", "G"},
        {"last line without line end keeps its last character", "x\n@function LastOne", "LastOne.html", "LastOne"},
        {"last line @function alone gives the empty name", "@function", ".html", ""},
        {"a line end alone gives the empty name", "@function\n", ".html", ""},
        {"CR LF gives no CR in the name", "@function Win\r\n", "Win.html", "Win"},
        {"a NUL ends the name", std::string("@function Ab\0cd\n", 16), "Ab.html", "Ab"},
        {"operator<< is shown unescaped", "@function operator<<\n", "operator__.html", "operator<<"},
        {"a device name gets an underscore", "@function NUL\n", "_NUL.html", "NUL"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::vector<std::string>{c.file}, Scan(c.source));
        // A page with no pieces is still a whole page, header and footer with nothing between
        // them, even when its name is empty.
        EXPECT_EQ(PageFile("src.c", c.pageName, ""), ReadFileBytes(OutputPath(c.file)));
        TearDown();
        SetUp();
    }
}

// Every name that Windows keeps for a device, as a page of a real run: each
// is written under its leading underscore, none opens the device (under
// Wine, CONOUT$ and CONIN$ would open the console, COM0 a serial port).
TEST_F(PagesTest, DeviceNamesArePagesOfTheirOwn)
{
    static const char* const kDevices[] = {"CON", "nul", "COM0", "lpt0", "COM9", "COM\xb9", "com\xb2", "COM\xb3",
                                           "LPT\xb9", "Lpt\xb2", "LPT\xb3", "CONIN$", "conout$", "CONOUT$.h"};
    std::string source;
    std::vector<std::string> expected = {"index.htm"};
    for (const char* device : kDevices) {
        source += std::string("@function ") + device + "\n";
        expected.push_back(std::string("_") + device + ".html");
    }
    Scan(source);
    EXPECT_EQ(0, g_pagesFailed);
    // Listed and read through the seam: the runtime's streams would spell
    // the superscript digits otherwise.
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(PlatformListFolder(PathOf("Brindlewright").c_str(), &entries));
    std::vector<std::string> files;
    for (const FolderEntry& entry : entries)
        files.push_back(entry.name);
    std::sort(expected.begin(), expected.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(expected, files);
    PlatformFolder output;
    ASSERT_EQ(kFolderOpened, PlatformOpenSourceFolder(PathOf("Brindlewright").c_str(), 0, 0, &output));
    for (const char* device : kDevices) {
        SCOPED_TRACE(device);
        FILE* page = PlatformOpenSourceFile(&output, (std::string("_") + device + ".html").c_str());
        ASSERT_NE(nullptr, page);
        char bytes[1024];
        size_t got = fread(bytes, 1, sizeof bytes, page);
        fclose(page);
        EXPECT_EQ(PageFile("src.c", device, ""), std::string(bytes, got));
    }
    PlatformCloseOutputFolder(&output);
}

// Headings are due once per page, not once per run: B gets its own Parameters heading although A
// has had one. Pieces ahead of the first @function belong to no page and are not carried into A.
TEST_F(PagesTest, EachFunctionLineStartsAFreshPage)
{
    Scan("@param early\n@return early\n"  // no page yet: ignored, headings still due
         "@function A\n@param a\n@remark ra\n"
         "@function B\n@param b\n@return rb\n");

    EXPECT_EQ(PageFile("src.c", "A", kParameters + Item("a\n") + kRemarks + Remark("ra\n")),
              ReadFileBytes(OutputPath("A.html")));
    EXPECT_EQ(PageFile("src.c", "B", kParameters + Item("b\n") + kReturnValue + Item("rb\n")),
              ReadFileBytes(OutputPath("B.html")));
    EXPECT_EQ(2, g_pagesTried);
}

TEST_F(PagesTest, SameFileNameTwiceKeepsBothPages)
{
    Scan("@function a:b\n@description first\n@function a*b\n@description second\n");
    ASSERT_EQ((std::vector<std::string>{"a_b (2).html", "a_b.html"}), ListPagesBelow(PathOf("Brindlewright")));
    EXPECT_EQ(PageFile("src.c", "a:b", Description("first\n")), ReadFileBytes(OutputPath("a_b.html")));
    EXPECT_EQ(PageFile("src.c", "a*b", Description("second\n")), ReadFileBytes(OutputPath("a_b (2).html")))
        << "only the file name carries the number";
}

TEST_F(PagesTest, TagsWithoutAFunctionLineWriteNothing)
{
    // The flag is a global that an earlier test may have left true; starting from false makes the
    // check after the run speak for this run. Tags that belong to no page are expected not to set
    // it.
    g_tagsFound = false;
    EXPECT_TRUE(Scan("@description d\n@param p\n@return r\n@remark m\n@author&date a\n").empty());
    EXPECT_FALSE(g_tagsFound);
    EXPECT_FALSE(FileExists(PathOf("Brindlewright")));
}

// A page is a UTF-8 page when its source starts with the byte order mark,
// or when the bytes it takes from its source (its name and its tag texts)
// hold one beyond ASCII and each text is UTF-8 as a whole. A UTF-8 page is
// the mark and then the same bytes as ever; every other page is as before.
TEST_F(PagesTest, AUtf8PageIsTheMarkAndThenTheSameBytes)
{
    static const struct {
        const char* name;
        std::string source;  // the source, whose page is "P"
        std::string body;    // the page's pieces behind its header
        bool utf8;
    } kCases[] = {
        {"ASCII alone", "@function P\n@description words without accents\n",
         Description("words without accents\n"), false},
        {"UTF-8 of two bytes", "@function P\n@remark Gr\xc3\xbc\xc3\x9f" "e\n", kRemarks + Remark("Gr\xc3\xbc\xc3\x9f" "e\n"), true},
        {"UTF-8 of three and four bytes", "@function P\n@param \xe6\x97\xa5 \xf0\x9f\x98\x80\n",
         kParameters + Item("\xe6\x97\xa5 \xf0\x9f\x98\x80\n"), true},
        {"letters of code page 1252", "@function P\n@remark Gr\xfc\xdf" "e\n", kRemarks + Remark("Gr\xfc\xdf" "e\n"), false},
        {"one text of the code page among UTF-8 ones", "@function P\n@remark \xc3\xbc\n@return \xfc\n",
         kRemarks + Remark("\xc3\xbc\n") + kReturnValue + Item("\xfc\n"), false},
        {"an overlong form", "@function P\n@remark \xc0\xaf and \xe0\x80\xaf\n", kRemarks + Remark("\xc0\xaf and \xe0\x80\xaf\n"),
         false},
        {"a surrogate", "@function P\n@remark \xed\xa0\x80\n", kRemarks + Remark("\xed\xa0\x80\n"), false},
        {"beyond U+10FFFF", "@function P\n@remark \xf4\x90\x80\x80\n", kRemarks + Remark("\xf4\x90\x80\x80\n"), false},
        {"a sequence cut short by the line end", "@function P\n@remark \xe6\x97\n", kRemarks + Remark("\xe6\x97\n"), false},
        {"a sequence cut short by a NUL", std::string("@function P\n@remark \xe6\x97\0\xa5\n", 22),
         kRemarks + Remark("\xe6\x97"), false},
        {"a sequence does not go on into the next text", "@function P\n@remark \xe6\n@remark \x97\xa5\n",
         kRemarks + Remark("\xe6\n") + Remark("\x97\xa5\n"), false},
        {"bytes of lines without a tag are no page's", "@function P\nchar c = '\xfc';\n@remark \xc3\xbc\n",
         kRemarks + Remark("\xc3\xbc\n"), true},
        {"the mark makes an ASCII page UTF-8", "\xef\xbb\xbf@function P\n@remark plain\n", kRemarks + Remark("plain\n"),
         true},
        {"the mark decides over the code page's letters", "\xef\xbb\xbf// @function P\n@remark \xfc\n",
         kRemarks + Remark("\xfc\n"), true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::vector<std::string>{"P.html"}, Scan(c.source));
        EXPECT_EQ((c.utf8 ? std::string(kUtf8Mark) : std::string()) + PageFile("src.c", "P", c.body),
                  ReadFileBytes(OutputPath("P.html")));
        TearDown();
        SetUp();
    }
}

// Each page of a file is judged by its own texts; the page's name counts,
// and decides its file name.
TEST_F(PagesTest, EachPageOfAFileIsJudgedByItsOwnTexts)
{
    Scan("@function A\n@remark \xc3\xbc\n@function B\n@remark \xfc\n@function Stra\xc3\x9f" "e\n@function C\n");
#ifdef _WIN32
    const std::string utf8Name = "Stra\xdf" "e.html";  // Windows spells the file's name in the code page here
#else
    const std::string utf8Name = "Stra\xc3\x9f" "e.html";
#endif
    EXPECT_EQ(0u, ReadFileBytes(OutputPath("A.html")).find(kUtf8Mark));
    EXPECT_EQ(PageFile("src.c", "B", kRemarks + Remark("\xfc\n")), ReadFileBytes(OutputPath("B.html")));
    EXPECT_EQ(std::string(kUtf8Mark) + PageFile("src.c", "Stra\xc3\x9f" "e", ""),
              ReadFileBytes(folder_ + "/Brindlewright/" + utf8Name));
    EXPECT_EQ(PageFile("src.c", "C", ""), ReadFileBytes(OutputPath("C.html")));
}

// A source marked UTF-8 makes UTF-8 pages even when it is not: the page
// keeps its bytes, its file name has "_" for each byte of no UTF-8 sequence,
// and the index shows it as the replacement character.
TEST_F(PagesTest, APageMarkedUtf8ThatIsNotKeepsItsBytes)
{
    ASSERT_EQ(std::vector<std::string>{"A_b.html"}, Scan("\xef\xbb\xbf@function A\xce" "b\n@remark \xfc\n"));
    EXPECT_EQ(std::string(kUtf8Mark) + PageFile("src.c", "A\xce" "b", kRemarks + Remark("\xfc\n")),
              ReadFileBytes(OutputPath("A_b.html")));
    EXPECT_NE(std::string::npos, ReadFileBytes(OutputPath("index.htm")).find("<a href=\"A_b.html\">A&#xFFFD;b</a>"));
}

// The first field of a UTF-8 page's title, the source file's name, is UTF-8
// too; an ANSI page of the same file keeps it as the code page spells it.
TEST_F(PagesTest, AUtf8PageIsTitledInUtf8)
{
#ifdef _WIN32
    const std::string source = "Gr\xfc\xdf" "e.c";  // in the code page, as the program names files
#else
    const std::string source = "Gr\xc3\xbc\xc3\x9f" "e.c";  // names are bytes here, and UTF-8
#endif
    // Joined as bytes: the runtime's paths would spell the name otherwise.
    WriteFileBytes(folder_ + "/" + source, "@function U\n@remark \xc3\xbc\n@function A\n@remark \xfc\n");
    RunOver({source});
    EXPECT_EQ(std::string(kUtf8Mark) + PageFile("Gr\xc3\xbc\xc3\x9f" "e.c", "U", kRemarks + Remark("\xc3\xbc\n")),
              ReadFileBytes(OutputPath("U.html")));
    EXPECT_EQ(PageFile(source, "A", kRemarks + Remark("\xfc\n")), ReadFileBytes(OutputPath("A.html")));
}

// A page longer than a part is judged by all its texts, the last as much as
// the first, with writer threads and without; what waits meanwhile goes to
// a temporary of the output folder, which is gone afterwards.
TEST_F(PagesTest, ALongPageIsJudgedByAllItsTexts)
{
    const std::string remark = "@remark one of the remarks of a page longer than a part\n";
    std::string lines;
    size_t remarks = 0;
    for (; lines.size() < 2 * kPagePartSize; ++remarks)
        lines += remark;
    static const struct {
        const char* name;
        std::string before;
        std::string after;
        bool utf8;
    } kCases[] = {
        {"ASCII, then UTF-8 at the end", "", "@remark \xc3\xbc\n", true},
        {"UTF-8, then the code page's letter at the end", "@remark \xc3\xbc\n", "@remark \xfc\n", false},
        {"ASCII alone", "", "", false},
    };
    for (int writers : {1, 4}) {
        WritersForRuns set(writers);
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(writers) + " writers");
            Scan("@function L\n" + c.before + lines + c.after + "@function Next\n");
            std::string page = ReadFileBytes(OutputPath("L.html"));
            EXPECT_EQ(c.utf8, page.compare(0, kUtf8MarkLength, kUtf8Mark) == 0);
            EXPECT_EQ(page.size() - page.rfind(kPageEnd), strlen(kPageEnd)) << "whole";
            size_t found = 0;
            const std::string item = WithCrLf(Remark(remark.substr(8)));
            for (size_t at = page.find(item); at != std::string::npos; at = page.find(item, at + item.size()))
                ++found;
            EXPECT_EQ(remarks, found);
            EXPECT_EQ((c.utf8 ? kUtf8MarkLength : 0) + WithCrLf(Header("src.c", "L")).size(),
                      page.find(WithCrLf(kRemarks)));
            EXPECT_EQ((std::vector<std::string>{"L.html", "Next.html"}), ListPagesBelow(PathOf("Brindlewright")))
                << "no temporary is left";
            TearDown();
            SetUp();
        }
    }
}

// A UTF-16 source read byte by byte would seem to hold no tags at all: it
// is a file not read, and the user is told what to do.
TEST_F(PagesTest, AUtf16SourceIsNotReadAndTheReasonSaysWhy)
{
    static const struct {
        const char* name;
        std::string bytes;
        bool read;
    } kCases[] = {
        {"little-endian mark", std::string("\xff\xfe@\0f\0u\0n\0", 10), false},
        {"big-endian mark", std::string("\xfe\xff\0@\0f\0u\0n", 10), false},
        {"a UTF-8 mark is read", "\xef\xbb\xbf@function A\n", true},
        {"one byte of a mark is no mark", "\xff@function A\n", true},
        {"the mark's bytes later in the file", "@function A\n\xff\xfe", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> pages = Scan(c.bytes);
        EXPECT_EQ(c.read ? 0 : 1, g_filesNotScanned);
        EXPECT_EQ(c.read, !pages.empty());
        if (!c.read) {
            ASSERT_EQ(1u, RunSoFar().unreadFiles.size());
            EXPECT_EQ("UTF-16; save it as ANSI or UTF-8", RunSoFar().unreadFiles[0].reason);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PagesTest, ABlockedOutputFolderFailsEveryPageAndTheRunGoesOn)
{
    // A plain file under the folder's name makes creating the folder impossible, for any user and
    // on any system.
    WriteSource("Brindlewright", "a file where the folder would go");
    WriteSource("a.c", "@function A\n@param p\n");
    WriteSource("b.c", "@function B\n");
    RunOver({"a.c", "b.c"});

    EXPECT_TRUE(g_tagsFound);
    // A page that cannot be written counts as tried and as failed, while its source still counts
    // as scanned: the two kinds of failure are kept apart.
    EXPECT_EQ(2, g_pagesTried);
    EXPECT_EQ(2, g_pagesFailed);
    EXPECT_EQ(0, g_filesNotScanned);
    EXPECT_EQ("a file where the folder would go", ReadFileBytes(PathOf("Brindlewright")));
    // Neither an index nor a leftover temporary may appear beside the sources. The capital B sorts
    // ahead of the small letters.
    EXPECT_EQ((std::vector<std::string>{"Brindlewright", "a.c", "b.c"}), ListFilesBelow(folder_));
}

TEST_F(PagesTest, TheOutputFolderIsMadeAgainWhenItHasGone)
{
    WriteSource("a.c", "@function A\n");
    RunOver({"a.c"});
    // Without this the test could pass although the first run had made no folder for the second
    // one to miss.
    ASSERT_TRUE(FileExists(OutputPath("A.html")));

    std::filesystem::remove_all(PathOf("Brindlewright"));  // between two runs
    RunOver({"a.c"});
    EXPECT_TRUE(FileExists(OutputPath("A.html")));
}

#ifndef _WIN32
// Between two pages of a run: whoever wrote the first page, the scanner's
// thread or a writer, takes the folder for made, and tries once more when the
// next page's open fails for want of it. With writers, the second page's
// name is one that the first page's writer writes too. (On Windows the run
// holds its output folder open from its first page on, and the folder
// cannot go while it does.)
TEST_F(PagesTest, TheOutputFolderIsMadeAgainWhenItGoesBetweenTwoPagesOfARun)
{
    WriteSource("a.c", "@function A\n");
    const int kWriters = 2;
    std::string later;
    const int firstWriter = PageWriterFor("A.html", kWriters);
    // Tries B0, B1 and so on until one falls to the writer that has A.html. The check for an empty
    // name comes first, so the loop body runs at least once and sets a candidate before any is
    // compared.
    for (int n = 0; later.empty() || PageWriterFor((later + ".html").c_str(), kWriters) != firstWriter; ++n)
        later = "B" + std::to_string(n);
    WriteSource("b.c", "@function " + later + "\n");
    for (int writers : {1, kWriters}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        WritersForRuns set(writers);
        // The second round would otherwise find the first round's files: an old A.html would match
        // at once, before this run had written its own.
        std::filesystem::remove_all(PathOf("Brindlewright"));
        // The run is started, fed and finished in separate steps, as RunOver would leave no moment
        // between the two pages at which to remove the folder.
        StartRunOver(folder_, {"a.c"});
        ScanSelection(g_selection);
        // Once A is whole on the disk the folder goes; a writer may still be
        // closing A, which Windows does not let go of meanwhile.
        const std::string first = PageFile("a.c", "A", "");
        std::error_code error;
        bool gone = false;
        // Waits at most 2000 times 5 ms, about ten seconds, so a page that never comes ends in a
        // failed assertion and not in a hang.
        for (int tries = 0; tries < 2000 && !gone; ++tries) {
            if (ReadFileBytes(OutputPath("A.html")) == first) {
                (void)std::filesystem::remove_all(PathOf("Brindlewright"), error);  // fails while A is open
                // The disk decides, not the result of the removal, which may have stopped halfway;
                // the loop then tries again.
                gone = !FileExists(PathOf("Brindlewright"));
            }
            if (!gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(gone);
        ScanMore(folder_, {"b.c"});
        FinishRun(folder_.c_str());

        // A was written before its folder went, so its later loss is no failure: two pages tried,
        // none failed.
        EXPECT_EQ(2, g_pagesTried);
        EXPECT_EQ(0, g_pagesFailed);
        EXPECT_EQ(PageFile("b.c", later, ""), ReadFileBytes(OutputPath(later + ".html")));
    }
}
#endif

// The pieces behind a page that could not be opened must vanish with it. If "lost" leaked into the
// next page, Next would show a Parameters heading ahead of its Remarks.
TEST_F(PagesTest, APagePathTooLongIsSkippedWithItsPieces)
{
    std::string longName(600, 'n');
    Scan("@function " + longName + "\n@param lost\n@function Next\n@remark kept\n");

    EXPECT_EQ(2, g_pagesTried);
    EXPECT_EQ(1, g_pagesFailed);
    ASSERT_EQ(std::vector<std::string>{"Next.html"}, ListPagesBelow(PathOf("Brindlewright")));
    EXPECT_EQ(PageFile("src.c", "Next", kRemarks + Remark("kept\n")), ReadFileBytes(OutputPath("Next.html")));
}

TEST_F(PagesTest, SourcesAreNeverChanged)
{
    // Holds what text-mode handling could damage: CR LF line ends, and the byte 0x1a, which
    // Windows runtimes take for the end of a text file, with more bytes behind it.
    const std::string source = "@function A\r\n@param p\r\n\x1a trailing bytes";
    Scan(source);
    EXPECT_EQ(source, ReadFileBytes(PathOf("src.c")));
}

#ifndef _WIN32
TEST_F(PagesTest, AReadOnlySourceIsStillScanned)
{
    // Root opens any file for writing, so only the immutable flag makes the
    // source truly read-only.
    WriteSource("src.c", "@function ReadOnly\n");
    std::string path = PathOf("src.c");
    // Setting the flag needs the right privileges and a file system that supports it, so a failing
    // command skips the test instead of failing it.
    if (system(("chattr +i '" + path + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this file system cannot make a file immutable";
    // No check stands between setting the flag and clearing it, since an immutable file cannot be
    // deleted, not even by root, and would outlive the test.
    RunOver({"src.c"});
    (void)system(("chattr -i '" + path + "'").c_str());

    EXPECT_EQ(0, g_filesNotScanned);
    EXPECT_TRUE(FileExists(OutputPath("ReadOnly.html")));
}
#endif

TEST(PagePath, NamesFilesSafely)
{
    static const struct {
        const char* name;
        const char* pageName;
        const char* fileName;
    } kCases[] = {
        {"colons", "CList::Add", "CList__Add.html"},
        {"less-than", "operator<<", "operator__.html"},
        {"empty", "", ".html"},
        {"all nine", "a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.html"},
        {"others stay", "x.y z~#%&\x7f\xe9", "x.y z~#%&\x7f\xe9.html"},
        {"control characters", "TrailTab\t", "TrailTab_.html"},
        {"a lone CR and bytes 1 to 31", "a\rb\x01\x1f", "a_b__.html"},
        {"trailing spaces stay", "name  ", "name  .html"},
        {"NUL", "NUL", "_NUL.html"},
        {"con in lower case", "con", "_con.html"},
        {"device with extension", "Aux.h", "_Aux.h.html"},
        {"device and spaces before the dot", "PRN  .x", "_PRN  .x.html"},
        {"COM1", "COM1", "_COM1.html"},
        {"lpt9", "lpt9", "_lpt9.html"},
        {"COM0", "COM0", "_COM0.html"},
        {"lpt0", "lpt0", "_lpt0.html"},
        {"COM and superscript one", "COM\xb9", "_COM\xb9.html"},
        {"com and superscript two", "com\xb2", "_com\xb2.html"},
        {"COM and superscript three", "COM\xb3.h", "_COM\xb3.h.html"},
        {"LPT and superscript one", "LPT\xb9", "_LPT\xb9.html"},
        {"Lpt and superscript two", "Lpt\xb2", "_Lpt\xb2.html"},
        {"LPT and superscript three", "LPT\xb3", "_LPT\xb3.html"},
        {"CONIN$", "CONIN$", "_CONIN$.html"},
        {"conout$ with an extension", "conout$.x", "_conout$.x.html"},
        {"COM and another superscript is a file", "COM\xb4", "COM\xb4.html"},
        {"CONOUT is a file", "CONOUT", "CONOUT.html"},
        {"CONERR$ is a file", "CONERR$", "CONERR$.html"},
        {"LPT10 is a file", "LPT10", "LPT10.html"},
        {"CONSOLE is a file", "CONSOLE", "CONSOLE.html"},
        {"CON: becomes a file", "CON:", "CON_.html"},
        {"a leading space is no device", " CON", " CON.html"},
    };
    strcpy(g_folderPrefix, "C:\\src\\");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(kPagePathMade, BuildFirstPagePath(c.pageName));
        EXPECT_EQ(std::string("C:\\src\\Brindlewright\\") + c.fileName, g_pagePath);
    }
    g_folderPrefix[0] = '\0';
}

TEST(PagePath, MustFitIn511Characters)
{
    const std::string folder = "C:\\src\\";
    const size_t room = 511 - folder.size() - strlen("Brindlewright\\") - strlen(".html");
    char* prefix = g_folderPrefix;
    memset(prefix, 0, kFolderPrefixSize);
    memcpy(prefix, folder.c_str(), folder.size());

    // The name in two parts, since one over 255 characters is refused first.
    const std::string longFolder = folder + std::string(300, 'd') + "\\";
    memcpy(prefix, longFolder.c_str(), longFolder.size() + 1);
    const size_t fits = room - 301;
    EXPECT_EQ(kPagePathMade, BuildFirstPagePath(std::string(fits, 'n').c_str()));
    EXPECT_EQ(511u, strlen(g_pagePath));
    EXPECT_EQ(kPagePathTooLong, BuildFirstPagePath(std::string(fits + 1, 'n').c_str()));

    // The underscore of a device name needs room too.
    std::string deviceFolder = std::string(511 - strlen("Brindlewright\\NUL.html") - 1, 'd') + "\\";
    memcpy(prefix, deviceFolder.c_str(), deviceFolder.size() + 1);
    EXPECT_EQ(kPagePathMade, BuildFirstPagePath("NUX"));
    EXPECT_EQ(kPagePathTooLong, BuildFirstPagePath("NUL"));

    prefix[0] = '\0';
    EXPECT_EQ(kPagePathTooLong, BuildFirstPagePath("A")) << "an empty prefix would write where the process stands";
}

TEST(SanitizePageName, ReplacesInPlace)
{
    // An array and not a pointer to a literal, because the name is changed where it stands. One
    // character replaces one, so the length stays the same and no spare room is needed.
    char name[] = "a::b";
    // Compares addresses, not text: the function hands back the very buffer it was given.
    EXPECT_EQ(name, SanitizePageName(name));
    EXPECT_STREQ("a__b", name);
}

}  // namespace
