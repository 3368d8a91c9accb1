#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

// Fixtures shared by the unit tests: a fresh folder on disk per test, whole-
// file reading and writing, and runs over a selection list.

#include <gtest/gtest.h>

#include "run_state.h"

#include <filesystem>
#include <string>
#include <vector>

const char kPageEnd[] = "<br></p>\r\n</body>\r\n</html>\r\n";  // how every whole page ends

std::string ReadFileBytes(const std::filesystem::path& path);  // empty when there is no such file
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Makes the file at path (backslashes) with bytes, at any length the program
// takes and with names that end in a dot or a space, which the runtime's
// streams cannot reach on Windows. False when it could not be made.
bool WriteFileAtLength(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// The path as the program's runs spell it.
std::string FullPathOf(const std::string& path);

// Every file below folder, as paths relative to it with '/' separators.
std::vector<std::string> ListFilesBelow(const std::string& folder);

// The targets of the links of an HTML page, quoted or not, percent-decoded,
// in page order.
std::vector<std::string> LinkTargetsOf(const std::string& html);

// Text as a text stream writes it: every LF as CR LF.
std::string WithCrLf(const std::string& text);

// Fills a selection buffer with folder and names in list form.
void FillSelection(char* list, const std::string& folder, const std::vector<std::string>& names);

// The dialog's run over names in folder: the list in g_selection, the
// folder prefix, the run.
RunTotals RunSelection(const std::string& folder, const std::vector<std::string>& names);

// The same run step by step, for a test that acts between the steps:
// StartRunOver puts names in g_selection, makes the folder prefix and starts
// the run; ScanSelection(g_selection) scans them, ScanMore puts more names
// of the folder in g_selection and scans them too, and FinishRun(folder)
// ends the run.
void StartRunOver(const std::string& folder, const std::vector<std::string>& names);
void ScanMore(const std::string& folder, const std::vector<std::string>& names);

// Sets the page writers of the runs in its scope (g_pageWriters), and sets
// them back to the program's own choice when it ends.
struct WritersForRuns {
    explicit WritersForRuns(int writers);
    ~WritersForRuns();
    WritersForRuns(const WritersForRuns&) = delete;
    WritersForRuns& operator=(const WritersForRuns&) = delete;
};

// A new empty folder for one test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const std::string& name) const;   // a file in the folder
    std::string OutputPath(const std::string& name) const;  // a page of the run
    void WriteSource(const std::string& name, const std::string& bytes) const;

    // The dialog's run over names in the folder.
    RunTotals RunOver(const std::vector<std::string>& names) const { return RunSelection(folder_, names); }

    std::string folder_;  // native path, no trailing separator
};

#endif
