// The tag warnings of a scan: each id on the lines that give it, the near
// misses that must not, and the line numbers through long lines and CR LF.

#include "test_support.h"

#include <string>
#include <vector>

namespace {

// Turns a run over one small source into lines of text that a table can hold. The cases of a test
// share its folder, so pages of earlier cases are still there when the next one runs; that gives
// no BW106, because a run numbers its pages within itself.
class TagWarningsTest : public TempFolderTest {
protected:
    // The warnings of one source, as "line: BWnnn: text".
    std::vector<std::string> WarningsOf(const std::string& bytes)
    {
        // The same name each time, so a case replaces the source of the one before it, and
        // expected texts can say src.c(1).
        WriteSource("src.c", bytes);
        RunTotals totals = RunOver({"src.c"});
        std::vector<std::string> lines;
        for (const TagWarning& warning : totals.warnings) {
            // The source is checked here and left out of the line, because the temporary folder's
            // path has no place in a table.
            EXPECT_EQ(FullPathOf(folder_) + "\\src.c", warning.source);
            lines.push_back(std::to_string(warning.line) + ": BW" + std::to_string(warning.id) + ": " + warning.text);
        }
        // The count is kept apart from the list in the totals; for sources this small the two must
        // agree.
        EXPECT_EQ(static_cast<int>(lines.size()), totals.warningCount);
        return lines;
    }
};

// The whole list is compared, so a missing, extra or misplaced warning fails. Warnings stand by
// line, and those of one line by rising id: a second nameless @function gives BW104 and then
// BW106, and a misspelt tag in the middle of a line gives BW101 before BW105.
TEST_F(TagWarningsTest, EachIdOnTheLinesThatGiveIt)
{
    // The name alone is past the limit, so the page fails to open however short the temporary
    // folder's path is.
    const std::string longName(600, 'n');  // past the 511 characters of a page's path
    static const struct {
        const char* name;
        std::string source;
        std::vector<std::string> warnings;
    } kCases[] = {
        {"BW101: @returns", "// @function F\n// @returns the count\n",
         {"2: BW101: \"@returns\" is read as \"@return\" followed by \"s\""}},
        {"BW101: @functiongroup", "/*! @functiongroup Notifications */\n",
         {"1: BW101: \"@functiongroup\" is read as \"@function\" followed by \"group\""}},
        {"BW101: a digit, a word beyond ASCII", "// @function F\n * @param2 x\n * @remark\xc3\xa9s y\n",
         {"2: BW101: \"@param2\" is read as \"@param\" followed by \"2\"",
          "3: BW101: \"@remark\xc3\xa9s\" is read as \"@remark\" followed by \"\xc3\xa9s\""}},
        {"BW102 behind each comment mark", "/*! @abstract A\n/** @brief B\n * @discussion C\n/// @see D\n//! @result E\n\t@note F\n",
         {"1: BW102: \"@abstract\" is not a tag of this program; the line is ignored",
          "2: BW102: \"@brief\" is not a tag of this program; the line is ignored",
          "3: BW102: \"@discussion\" is not a tag of this program; the line is ignored",
          "4: BW102: \"@see\" is not a tag of this program; the line is ignored",
          "5: BW102: \"@result\" is not a tag of this program; the line is ignored",
          "6: BW102: \"@note\" is not a tag of this program; the line is ignored"}},
        {"BW102 of a tag in another letter case", "// @function F\n// @Param x\n// @AUTHOR&DATE me\n",
         {"2: BW102: \"@Param\" is not a tag of this program (letter case counts: \"@param\"); the line is ignored",
          "3: BW102: \"@AUTHOR&DATE\" is not a tag of this program (letter case counts: \"@author&date\"); the line "
          "is ignored"}},
        {"BW103 before the first @function", "// @param x\n// @function F\n// @param y\n",
         {"1: BW103: \"@param\" before any \"@function\": ignored"}},
        // Marked UTF-8, the page is named at once, and closed for want of a path.
        {"BW103 after a page that could not be opened",
         "\xEF\xBB\xBF// @function " + longName + "\n// @return r\n// @function G\n// @return s\n",
         {"2: BW103: \"@return\" after a page that could not be opened: ignored"}},
        {"BW104 without a name, and BW106 for the second", "// @function\n// @function   \n",
         {"1: BW104: \"@function\" without a name: the page is \".html\"",
          "2: BW104: \"@function\" without a name: the page is \" (2).html\"",
          "2: BW106: \"\" is also at src.c(1); this page is \" (2).html\""}},
        {"BW104 of a name ending in blanks", "// @function Foo \n// @function Bar\t\n",
         {"1: BW104: \"@function\" name \"Foo \" ends in a blank: the page is \"Foo .html\"",
          "2: BW104: \"@function\" name \"Bar\t\" ends in a blank: the page is \"Bar_.html\""}},
        {"BW104 and BW105 of assembly", "\t.type memcpy,@function\n",
         {"1: BW104: \"@function\" without a name: the page is \".html\"",
          "1: BW105: \"@function\" in the middle of the line starts a page without a name"}},
        {"BW105 in prose and behind code", "// see @function foo\nint x; // @param y\n",
         {"1: BW105: \"@function\" in the middle of the line starts a page \"foo\"",
          "2: BW105: \"@param\" in the middle of the line is read as its tag"}},
        {"BW105 behind another tag", "// @function F\n// @return r @param p\n",
         {"2: BW105: \"@param\" in the middle of the line is read as its tag, not \"@return\" at its start"}},
        {"a page's name told in line order, though known when the page closes",
         "// see @function Foo \n// @returns y\n",
         {"1: BW104: \"@function\" name \"Foo \" ends in a blank: the page is \"Foo .html\"",
          "1: BW105: \"@function\" in the middle of the line starts a page \"Foo \"",
          "2: BW101: \"@returns\" is read as \"@return\" followed by \"s\""}},
        {"BW106 and the warnings of the lines between", "// @function Add\n// @function Sub\n// @remarks r\n// @function Add\n",
         {"3: BW101: \"@remarks\" is read as \"@remark\" followed by \"s\"",
          "4: BW106: \"Add\" is also at src.c(1); this page is \"Add (2).html\""}},
        {"a tag inside a string counts", "const char* s = \"@function Q\";\n",
         {"1: BW105: \"@function\" in the middle of the line starts a page \"Q\";\""}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.warnings, WarningsOf(c.source));
    }
}

// Page names are counted over the whole run, not per source, so a function of the second file can
// collide with one of the first.
TEST_F(TagWarningsTest, BW106NamesTheEarlierPageOfTheRun)
{
    WriteSource("OSArray.h", "/*!\n * @abstract An array.\n */\n// @function isEqualTo\n");
    WriteSource("OSSet.h", "\n// @function isEqualTo\n// @function isEqualTo\n");
    RunTotals totals = RunOver({"OSArray.h", "OSSet.h"});
    std::vector<std::string> lines;
    // The path is cut to the file's name, since the folder before it is a temporary one.
    for (const TagWarning& warning : totals.warnings)
        lines.push_back(NameOfFileNotRead({warning.source, ""}) + "(" + std::to_string(warning.line) + "): BW" +
                        std::to_string(warning.id) + ": " + warning.text);
    // Both repeats name the first page, at OSArray.h(4): the third isEqualTo does not point to the
    // second at OSSet.h(2), though its own number goes on to (3). Run alone, OSSet.h gives one
    // warning instead of two, as its first isEqualTo then has the plain name.
    EXPECT_EQ((std::vector<std::string>{
                  "OSArray.h(2): BW102: \"@abstract\" is not a tag of this program; the line is ignored",
                  "OSSet.h(2): BW106: \"isEqualTo\" is also at OSArray.h(4); this page is \"isEqualTo (2).html\"",
                  "OSSet.h(3): BW106: \"isEqualTo\" is also at OSArray.h(4); this page is \"isEqualTo (3).html\"",
              }),
              lines);

    // A later run numbers within itself: the page it writes is isEqualTo.html again.
    EXPECT_TRUE(RunOver({"OSSet.h"}).warnings.size() == 1);
}

// Each source stays just short of a warning that the tests above expect. A colon or a tab ends a
// tag where the 2 of @param2 gives BW101; @abstract gives BW102 at the start of a line but nothing
// further in; and the CR of a CR LF is not a blank at the end of a name, which would be BW104.
TEST_F(TagWarningsTest, NearMissesGiveNone)
{
    static const struct {
        const char* name;
        std::string source;
    } kCases[] = {
        {"an address", "// @function F\n// Write to user@example.com or @ 5\n"},
        {"tags at the start", "// @function F\n// @param x\n"},
        {"@function after ///", "/// @function F\n///   @description D\n"},
        {"* @return", "/**\n * @function F\n * @return r\n */\n"},
        {"a tag followed by : or a tab", "// @function F\n// @param: x\n// @param\tx\n// @return:y\n"},
        {"banners and bare lines", "//// @function F\n/******* @description d\n@remark r\n"},
        {"a UTF-8 byte order mark before the first line", "\xEF\xBB\xBF// @function F\n"},
        {"CR LF lines", "// @function F\r\n// @author&date me\r\n"},
        {"an @ word that is not at the start", "// @function F\n// see the @abstract above\n"},
        {"@ without a word", "// @function F\n// @{\n// @1 first\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // WarningsOf also holds the run's own count to the empty list, so a warning counted but
        // not listed fails too.
        EXPECT_EQ(std::vector<std::string>(), WarningsOf(c.source));
    }
}

// A long line is read in pieces, and neither the start of a new piece nor a CR without its LF may
// move the line number on.
TEST_F(TagWarningsTest, LinesCountOnceThroughPiecesAndCrLf)
{
    const std::string filler(3000, 'y');  // the line goes on into a second piece
    // The lines are 1 @function, 2 empty, 3 the long one, 4 the one with the lone CR and 5
    // @params. Counting the second piece as a line would put @remarks on 4 and @params on 6;
    // counting the lone CR would also put @params on 6.
    std::string source = "// @function F\r\n"
                         "\r\n"
                         "// @returns x " + filler + " @remarks z\r\n"
                         "a lone CR\r stays in its line\n"
                         "// @params q\n";
    EXPECT_EQ((std::vector<std::string>{
                  "3: BW101: \"@returns\" is read as \"@return\" followed by \"s\"",
                  "3: BW101: \"@remarks\" is read as \"@remark\" followed by \"s\"",
                  "3: BW105: \"@remark\" in the middle of the line is read as its tag",
                  "5: BW101: \"@params\" is read as \"@param\" followed by \"s\"",
              }),
              WarningsOf(source));
}

}  // namespace
