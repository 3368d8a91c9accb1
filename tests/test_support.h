#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

// Fixtures shared by the unit tests: a fresh folder on disk per test, whole-
// file reading and writing, and runs over a selection list.

#include <gtest/gtest.h>

#include "run_state.h"

#include <string>
#include <vector>

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Every file below folder, as paths relative to it with '/' separators.
std::vector<std::string> ListFilesBelow(const std::string& folder);

// The targets of the links of an HTML page, percent-decoded, in page order.
std::vector<std::string> LinkTargetsOf(const std::string& html);

// Text as a text stream writes it: every LF as CR LF.
std::string WithCrLf(const std::string& text);

// Fills a selection buffer with folder and names in list form.
void FillSelection(char* list, const std::string& folder, const std::vector<std::string>& names);

// A new empty folder for one test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string PathOf(const std::string& name) const;   // a file in the folder
    std::string OutputPath(const std::string& name) const;  // a page of the run
    void WriteSource(const std::string& name, const std::string& bytes) const;

    // Runs the program's three steps over names in the folder.
    RunTotals RunOver(const std::vector<std::string>& names) const;

    std::string folder_;  // native path, no trailing separator
};

#endif
