#ifndef TESTS_E2E_E2E_SUPPORT_H
#define TESTS_E2E_E2E_SUPPORT_H

// What the end-to-end cases share: the program under test, the folders, and
// the ways to look at its windows and its output, each with a time limit.

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

const DWORD kWindowWait = 10000;  // ms for a window to come up or go away
const DWORD kPollStep = 20;       // ms between looks
const char kDialogClass[] = "#32770";
const char kMainCaption[] = "Brindlewright v1.0";
const char kClosingCaption[] = "Info";
const int kStartButton = 1000;
const int kMessageText = 0xFFFF;  // a message box's text
const char kGenerated[] = "Html-files generated.";
const char kNoTags[] = "No tags found in the selected files.\n -> Could not generate html-files!";

extern std::string g_program;      // Brindlewright.exe
extern std::string g_data;         // the data folder, with a trailing backslash
extern std::string g_work;         // the work folder, with a trailing backslash
extern std::string g_failure;      // why the current case failed
extern PROCESS_INFORMATION g_run;  // the program whose window the cases work
extern HWND g_window;              // its main window

struct ClosingMessage {
    std::string text;
    bool icon;           // the box shows an icon
    bool windowEnabled;  // the main window takes input while the box is up
};

// Records why the case failed; false, so that checks read "return Fail(...)".
bool Fail(const char* format, ...);
std::string Shown(const std::string& text);  // line ends spelled out
std::string TextOf(HWND window);

HWND FindWindowOf(DWORD process, const char* title);     // a visible dialog window
HWND WaitForWindowOf(DWORD process, const char* title);  // null after kWindowWait
bool WaitUntilGone(HWND window);
bool StaysAway(const char* title);  // no such window of g_run comes up
bool StartProgram();                 // g_run with its window
bool OpenChooser(HWND* chooser);
bool EnterInChooser(HWND chooser, const std::string& text);
bool CancelChooser(HWND chooser);

// Waits for the process's closing message, reads it and presses OK.
bool ReadMessageOf(DWORD process, ClosingMessage* message);
bool ExpectMessage(const ClosingMessage& message, const std::string& text, bool icon);

// A fresh folder below the work folder with copies of the named sources;
// its path with a trailing backslash.
std::string MakeCaseFolder(const char* name, const std::vector<std::string>& sources);
bool ReadWholeFile(const std::string& path, std::string* bytes);
// The folder's output folder holds exactly these pages, as expected, and an
// index that links each; at a tree's top (treeTop) the tree's list of
// functions too.
bool ExpectPages(const std::string& folder, std::vector<std::string> pages, bool treeTop = false);
bool FolderExists(const std::string& path);
void RemoveOutput(const std::string& folder);  // its pages, index and output folder

// The start page of the tree at top (with a trailing backslash) links
// exactly these folders below it, in this order, each to an index of its
// own that links back up to the start page.
bool ExpectStartPage(const std::string& top, const std::vector<std::string>& folders);

// The cases of trees, in command_line_cases.cpp but for the dialog's.
bool TreeStartPage();
bool SecondTreeRunLeavesFilesAsTheyWere();
bool LaterCommandLineKeepsTheWayDown();
bool LaterDialogRunKeepsTheWayDown();
bool StartPageInTheWay();

// The cases of runs without the dialog, in command_line_cases.cpp.
bool QuietRunReportsOnStandardOutput();
bool UsageAndHelp();
bool RunWithMessageShowsNoWindow();
bool FilesOfTwoFolders();
bool PatternFolderAndSubfolders();
bool MissingFileAndBlockedFolder();
bool BadPathsAreNamed();
bool WritesToTheConsoleItWasStartedFrom();
bool ConsoleProgramShowsNoBoxAtItsConsole();
bool UnixPathsUnderWine();
bool DropOnTheWindow();
bool IndexNotWrittenIsTold();
bool NamesBeyondAsciiAndNumberedPages();
bool ControlCharactersAndUtf16();
bool CommandLineEdges();
bool TwoRunsAtOnce();
bool NamesAsTheDiskListsThem();
bool TagWarningsForTheAuthorAndACi();

}  // namespace e2e

#endif
