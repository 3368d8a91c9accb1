// Works the real Brindlewright.exe as a user would: finds its window, presses
// its button, picks files in the open dialog, reads the closing message and
// compares the pages on disk with the expected ones byte for byte. Every wait
// has a time limit, so a broken program fails a case instead of hanging.
//
//   brindlewright_e2e.exe [--time-dialog] <Brindlewright.exe> <data folder> <work folder>
//
// With --time-dialog it runs over every source in the data folder once and
// prints the seconds from OK to the closing message, for bench/bench.sh.
// The data folder holds the sources and, in expected\, the pages they give;
// every case copies what it needs into a fresh folder below the work folder.
// Exit code: the number of failed cases.

#include "e2e_support.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace e2e {

const DWORD kQuietWait = 1500;    // ms in which no window may come up
const UINT kSendWait = 10000;     // ms for the program to handle one message

const char kChooserTitle[] = "Zu parsende Dateien...";
const int kFileNameBox = 0x47C;   // the open dialog's file name (an edit inside it)
const int kFileTypeList = 0x470;  // the open dialog's file type filter
const int kMessageIcons[] = {0x14, 0x440};  // a message box's icon: Windows, Wine

const char kSourceFilter[] = "C++ Files (*.cpp|*.c|*.h)";
const char kAllFilter[] = "All (*.*)";

std::string g_program;     // Brindlewright.exe
std::string g_data;        // the data folder, with a trailing backslash
std::string g_work;        // the work folder, with a trailing backslash
std::string g_failure;     // why the current case failed
PROCESS_INFORMATION g_run; // the running program, zero when none
HWND g_window;             // its main window

// Records why the case failed; false, so that checks read "return Fail(...)".
bool Fail(const char* format, ...)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    g_failure = text;
    return false;
}

// Text with its line ends spelled out, for the report.
std::string Shown(const std::string& text)
{
    std::string shown;
    for (char c : text)
        shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    return shown;
}

std::string TextOf(HWND window)
{
    char text[4096] = {0};
    (void)GetWindowTextA(window, text, sizeof text);  // empty text on failure is what the checks want
    return text;
}

// Sends a message and waits for the program to handle it, within limits.
bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result = nullptr)
{
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendWait,
                               result != nullptr ? result : &ignored) != 0;
}

struct WindowSearch {
    DWORD process;
    const char* title;  // null: any title
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    char className[64] = {0};
    (void)GetWindowThreadProcessId(window, &process);
    if (process != search->process || !IsWindowVisible(window) || !GetClassNameA(window, className, sizeof className) ||
        strcmp(className, kDialogClass) != 0)
        return TRUE;
    if (search->title != nullptr && TextOf(window) != search->title)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindWindowOf(DWORD process, const char* title)
{
    WindowSearch search = {process, title, nullptr};
    (void)EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));  // stops early when found
    return search.found;
}

HWND WaitForWindowOf(DWORD process, const char* title)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWindowWait; Sleep(kPollStep)) {
        HWND window = FindWindowOf(process, title);
        if (window != nullptr)
            return window;
    }
    return nullptr;
}

// A visible dialog window of the program with that title.
HWND FindProgramWindow(const char* title) { return FindWindowOf(g_run.dwProcessId, title); }

HWND WaitForWindow(const char* title) { return WaitForWindowOf(g_run.dwProcessId, title); }

bool WaitUntilGone(HWND window)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < kWindowWait; Sleep(kPollStep)) {
        if (!IsWindow(window) || !IsWindowVisible(window))
            return true;
    }
    return false;
}

// True when no window with that title comes up for a while.
bool StaysAway(const char* title)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < kQuietWait; Sleep(kPollStep)) {
        if (FindProgramWindow(title) != nullptr)
            return false;
    }
    return true;
}

void EndProgram()
{
    if (g_run.hProcess == nullptr)
        return;
    if (WaitForSingleObject(g_run.hProcess, 0) == WAIT_TIMEOUT) {
        (void)TerminateProcess(g_run.hProcess, 1);  // a failed case may leave it stuck
        (void)WaitForSingleObject(g_run.hProcess, kWindowWait);
    }
    CloseHandle(g_run.hProcess);
    CloseHandle(g_run.hThread);
    g_run = PROCESS_INFORMATION{};
    g_window = nullptr;
}

bool StartProgram()
{
    EndProgram();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + g_program + "\"";
    if (!CreateProcessA(g_program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, g_work.c_str(),
                        &startup, &g_run))
        return Fail("cannot start %s (error %lu)", g_program.c_str(), GetLastError());
    g_window = WaitForWindow(nullptr);
    if (g_window == nullptr)
        return Fail("the program shows no window within %lu ms", kWindowWait);
    return true;
}

// Presses the start button the way a click does and waits for the chooser.
bool OpenChooser(HWND* chooser)
{
    if (!PostMessageA(GetDlgItem(g_window, kStartButton), BM_CLICK, 0, 0))
        return Fail("no start button to press");
    *chooser = WaitForWindow(kChooserTitle);
    if (*chooser == nullptr)
        return Fail("no open dialog \"%s\" within %lu ms", kChooserTitle, kWindowWait);
    return true;
}

// The filter that the chooser shows. Its list keeps wide texts, so they are
// asked for as such and then turned into the program's code page.
std::string ShownFilter(HWND chooser)
{
    HWND list = GetDlgItem(chooser, kFileTypeList);
    DWORD_PTR index = 0, ignored = 0;
    wchar_t wide[256] = {0};
    char text[256] = {0};
    if (list == nullptr || !Send(list, CB_GETCURSEL, 0, 0, &index) ||
        !SendMessageTimeoutW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(wide), SMTO_ABORTIFHUNG, kSendWait,
                             &ignored) ||
        !WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr))
        return "(no filter list)";
    return text;
}

// Picks a filter as a click into the list does: the selection, then the
// two notifications that a closing list sends.
bool PickFilter(HWND chooser, int index)
{
    HWND list = GetDlgItem(chooser, kFileTypeList);
    LPARAM from = reinterpret_cast<LPARAM>(list);
    if (list == nullptr || !Send(list, CB_SETCURSEL, index, 0) ||
        !Send(chooser, WM_COMMAND, MAKEWPARAM(kFileTypeList, CBN_SELCHANGE), from) ||
        !Send(chooser, WM_COMMAND, MAKEWPARAM(kFileTypeList, CBN_SELENDOK), from))
        return Fail("cannot pick filter %d", index);
    return true;
}

BOOL CALLBACK MatchEdit(HWND window, LPARAM found)
{
    char className[16] = {0};
    if (!GetClassNameA(window, className, sizeof className) || strcmp(className, "Edit") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Types text into the chooser's file name field and presses Open. The field
// is an edit inside the file name box, or the box itself.
bool EnterInChooser(HWND chooser, const std::string& text)
{
    HWND box = GetDlgItem(chooser, kFileNameBox);
    HWND field = box;
    if (box != nullptr)
        (void)EnumChildWindows(box, MatchEdit, reinterpret_cast<LPARAM>(&field));  // stops at the first edit
    if (field == nullptr)
        return Fail("the open dialog has no file name field");
    if (!Send(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())))
        return Fail("cannot type \"%s\"", text.c_str());
    if (!Send(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK))))
        return Fail("the open dialog does not take \"%s\"", text.c_str());
    return true;
}

bool CancelChooser(HWND chooser)
{
    if (!Send(chooser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDCANCEL))) ||
        !WaitUntilGone(chooser))
        return Fail("the open dialog does not close on Cancel");
    return true;
}

bool ReadMessageOf(DWORD process, ClosingMessage* message)
{
    HWND box = WaitForWindowOf(process, kClosingCaption);
    if (box == nullptr)
        return Fail("no message \"%s\" within %lu ms", kClosingCaption, kWindowWait);
    message->text = TextOf(GetDlgItem(box, kMessageText));
    message->icon = false;
    for (int id : kMessageIcons) {
        HWND icon = GetDlgItem(box, id);
        DWORD_PTR shown = 0;
        if (icon != nullptr && IsWindowVisible(icon) && Send(icon, STM_GETICON, 0, 0, &shown) && shown != 0)
            message->icon = true;
    }
    message->windowEnabled = g_window != nullptr && IsWindowEnabled(g_window) != FALSE;
    if (!PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0) || !WaitUntilGone(box))
        return Fail("the message does not close on OK");
    return true;
}

// Waits for the closing message, reads it and presses its OK button.
bool ReadClosingMessage(ClosingMessage* message) { return ReadMessageOf(g_run.dwProcessId, message); }

// One start command: the entries typed into the chooser one after the other
// (a folder first moves the dialog there), then the closing message.
bool RunWizard(const std::vector<std::string>& entries, ClosingMessage* message, int filter = -1)
{
    HWND chooser = nullptr;
    if (!OpenChooser(&chooser))
        return false;
    if (filter >= 0 && !PickFilter(chooser, filter))
        return false;
    for (const auto& entry : entries) {
        if (!EnterInChooser(chooser, entry))
            return false;
    }
    if (!WaitUntilGone(chooser))
        return Fail("the open dialog stays open after \"%s\"", entries.back().c_str());
    return ReadClosingMessage(message);
}

bool ExpectMessage(const ClosingMessage& message, const std::string& text, bool icon)
{
    if (message.text != text)
        return Fail("message \"%s\", expected \"%s\"", Shown(message.text).c_str(), Shown(text).c_str());
    if (message.icon != icon)
        return Fail("message %s an icon", message.icon ? "shows" : "lacks");
    return true;
}

// A fresh folder for a case with copies of the named sources; its path with
// a trailing backslash.
std::string MakeCaseFolder(const char* name, const std::vector<std::string>& sources)
{
    std::string folder = g_work + name + "\\";
    (void)CreateDirectoryA(folder.c_str(), nullptr);  // the copies below fail if it is not there
    for (const auto& source : sources) {
        if (!CopyFileA((g_data + source).c_str(), (folder + source).c_str(), FALSE))
            Fail("cannot copy %s", source.c_str());
    }
    return folder;
}

bool ReadWholeFile(const std::string& path, std::string* bytes)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char block[4096];
    bytes->clear();
    for (size_t count; (count = fread(block, 1, sizeof block, file)) > 0;)
        bytes->append(block, count);
    fclose(file);
    return true;
}

// The output folder holds exactly these pages, each as expected, and the
// run's index linking each of them; at a tree's top also the tree's list of
// functions.
bool ExpectPages(const std::string& folder, std::vector<std::string> pages, bool treeTop)
{
    const std::string kIndex = "index.htm";
    std::vector<std::string> found;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "Brindlewright\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                found.push_back(entry.cFileName);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    std::vector<std::string> files = pages;
    if (!pages.empty())
        files.push_back(kIndex);
    if (treeTop)
        files.push_back("functions.htm");
    std::sort(found.begin(), found.end());
    std::sort(files.begin(), files.end());
    if (found != files) {
        std::string list;
        for (const auto& name : found)
            list += " " + name;
        return Fail("output folder holds [%s ], expected %zu pages", list.c_str(), pages.size());
    }
    for (const auto& page : pages) {
        std::string written, expected;
        if (!ReadWholeFile(folder + "Brindlewright\\" + page, &written) ||
            !ReadWholeFile(g_data + "expected\\" + page, &expected))
            return Fail("cannot read %s", page.c_str());
        if (written != expected)
            return Fail("%s differs from the expected page", page.c_str());
    }
    std::string index;
    if (!pages.empty() && !ReadWholeFile(folder + "Brindlewright\\" + kIndex, &index))
        return Fail("cannot read %s", kIndex.c_str());
    for (const auto& page : pages) {
        if (index.find("<a href=\"" + page + "\">") == std::string::npos)
            return Fail("%s does not link %s", kIndex.c_str(), page.c_str());
    }
    return true;
}

bool FolderExists(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveOutput(const std::string& folder)
{
    std::string output = folder + "Brindlewright\\";
    WIN32_FIND_DATAA entry;
    (void)DeleteFileA((output + "index.htm").c_str());  // there only after a run with pages
    HANDLE search = FindFirstFileA((output + "*.html").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do
            (void)DeleteFileA((output + entry.cFileName).c_str());  // checked by the next case's listing
        while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    (void)RemoveDirectoryA(output.c_str());  // likewise
}

// ---- The cases, in the order they run in one program session.

bool ShowsItsWindow()
{
    if (TextOf(g_window) != kMainCaption)
        return Fail("caption \"%s\", expected \"%s\"", TextOf(g_window).c_str(), kMainCaption);
    HWND button = GetDlgItem(g_window, kStartButton);
    if (button == nullptr || TextOf(button) != "Start Wizard")
        return Fail("no button \"Start Wizard\" with id %d", kStartButton);
    DWORD_PTR defaultId = 0;
    if (!Send(g_window, DM_GETDEFID, 0, 0, &defaultId) || LOWORD(defaultId) != kStartButton)
        return Fail("the start button is not the default button");
    return true;
}

bool OneFile()
{
    std::string folder = MakeCaseFolder("one", {"list.cpp"});
    HWND chooser = nullptr;
    if (!OpenChooser(&chooser))
        return false;
    std::string filter = ShownFilter(chooser);
    if (filter != kSourceFilter)
        return Fail("the first open dialog shows the filter \"%s\"", filter.c_str());
    ClosingMessage message;
    if (!EnterInChooser(chooser, folder + "list.cpp") || !WaitUntilGone(chooser) || !ReadClosingMessage(&message))
        return false;
    if (!message.windowEnabled)
        return Fail("the main window is disabled while the message is shown");
    return ExpectMessage(message, kGenerated, false) && ExpectPages(folder, {"CList__Add.html", "CList__Remove.html"});
}

bool SeveralFiles()
{
    std::string folder = MakeCaseFolder("several", {"list.cpp", "parser.h", "helpers.c"});
    ClosingMessage message;
    return RunWizard({folder, "\"parser.h\" \"helpers.c\""}, &message) && ExpectMessage(message, kGenerated, false) &&
           ExpectPages(folder, {"ParseLine.html", "Trim.html"});
}

// The names of the run before are still in the buffer behind the new path.
bool OneFileAfterSeveral()
{
    std::string folder = g_work + "several\\";
    RemoveOutput(folder);
    ClosingMessage message;
    return RunWizard({folder + "list.cpp"}, &message) && ExpectMessage(message, kGenerated, false) &&
           ExpectPages(folder, {"CList__Add.html", "CList__Remove.html"});
}

bool TagsWithoutFunction()
{
    std::string folder = MakeCaseFolder("untagged", {"untagged.cpp"});
    ClosingMessage message;
    if (!RunWizard({folder + "untagged.cpp"}, &message) || !ExpectMessage(message, kNoTags, false))
        return false;
    if (FolderExists(folder + "Brindlewright"))
        return Fail("an output folder was made for no page");
    return true;
}

bool ReadOnlySource()
{
    std::string folder = MakeCaseFolder("readonly", {"helpers.c"});
    if (!SetFileAttributesA((folder + "helpers.c").c_str(), FILE_ATTRIBUTE_READONLY))
        return Fail("cannot make the source read-only");
    ClosingMessage message;
    return RunWizard({folder + "helpers.c"}, &message) && ExpectMessage(message, kGenerated, false) &&
           ExpectPages(folder, {"Trim.html"});
}

bool OutputFolderInTheWay()
{
    std::string folder = MakeCaseFolder("blocked", {"helpers.c"});
    if (!CopyFileA((g_data + "notes.txt").c_str(), (folder + "Brindlewright").c_str(), FALSE))
        return Fail("cannot put a file named Brindlewright in the way");
    ClosingMessage message;
    std::string expected = "Could not write 1 of 1 html-files to\n" + folder + "Brindlewright\\";
    if (!RunWizard({folder + "helpers.c"}, &message) || !ExpectMessage(message, expected, true))
        return false;
    if (FolderExists(folder + "Brindlewright"))
        return Fail("the file in the way became a folder");
    return true;
}

// The index cannot be written, here for a folder of its name: the message
// says so, and the pages are there all the same.
bool IndexInTheWay()
{
    std::string folder = MakeCaseFolder("index blocked", {"helpers.c"});
    if (!CreateDirectoryA((folder + "Brindlewright").c_str(), nullptr) ||
        !CreateDirectoryA((folder + "Brindlewright\\index.htm").c_str(), nullptr))
        return Fail("cannot put a folder named index.htm in the way");
    ClosingMessage message;
    std::string page, expected;
    return RunWizard({folder + "helpers.c"}, &message) &&
           ExpectMessage(message, std::string(kGenerated) + "\nThe index page index.htm could not be written.", true) &&
           (ReadWholeFile(folder + "Brindlewright\\Trim.html", &page) && ReadWholeFile(g_data + "expected\\Trim.html", &expected) &&
                    page == expected
                ? true
                : Fail("Trim.html is not the expected page"));
}

// Another program holds one of the chosen files open for itself alone.
bool LockedSource()
{
    std::string folder = MakeCaseFolder("locked", {"list.cpp", "parser.h"});
    HANDLE lock = CreateFileA((folder + "parser.h").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (lock == INVALID_HANDLE_VALUE)
        return Fail("cannot lock parser.h");
    ClosingMessage message;
    bool ran = RunWizard({folder, "\"list.cpp\" \"parser.h\""}, &message);
    CloseHandle(lock);
    return ran && ExpectMessage(message, std::string(kGenerated) + "\n1 of the selected files could not be read.", true) &&
           ExpectPages(folder, {"CList__Add.html", "CList__Remove.html"});
}

bool CancelShowsNothing()
{
    HWND chooser = nullptr;
    if (!OpenChooser(&chooser) || !CancelChooser(chooser))
        return false;
    if (!StaysAway(kClosingCaption))
        return Fail("a message came up after Cancel");
    if (!IsWindowVisible(g_window) || !IsWindowEnabled(g_window))
        return Fail("the main window is gone or disabled after Cancel");
    return true;
}

// Escape must leave the window open; Enter afterwards still starts a run,
// which also shows that the Escape before it was handled.
bool EscapeKeepsTheWindow()
{
    HWND button = GetDlgItem(g_window, kStartButton);
    const LPARAM kDown = 0x00010001, kUp = static_cast<LPARAM>(0xC0010001);
    if (!PostMessageA(button, WM_KEYDOWN, VK_ESCAPE, kDown) || !PostMessageA(button, WM_KEYUP, VK_ESCAPE, kUp) ||
        !PostMessageA(button, WM_KEYDOWN, VK_RETURN, kDown) || !PostMessageA(button, WM_KEYUP, VK_RETURN, kUp))
        return Fail("cannot send keys to the window");
    HWND chooser = WaitForWindow(kChooserTitle);
    if (chooser == nullptr)
        return Fail(IsWindow(g_window) ? "Enter after Escape opens no dialog" : "Escape closed the window");
    if (!CancelChooser(chooser))
        return false;
    return IsWindowVisible(g_window) ? true : Fail("the window is gone after the dialog");
}

// A choice confirmed under All (*.*) brings the next dialog up with it.
bool FilterIsKept()
{
    std::string folder = MakeCaseFolder("notes", {"notes.txt"});
    ClosingMessage message;
    if (!RunWizard({folder + "notes.txt"}, &message, 1) || !ExpectMessage(message, kGenerated, false) ||
        !ExpectPages(folder, {"Overview.html"}))
        return false;
    HWND chooser = nullptr;
    if (!OpenChooser(&chooser))
        return false;
    std::string filter = ShownFilter(chooser);
    if (!CancelChooser(chooser))
        return false;
    return filter == kAllFilter ? true : Fail("the next open dialog shows the filter \"%s\"", filter.c_str());
}

// After /s over the tree of the command-line case, the dialog over one file
// of the top: the start page keeps the way down.
bool LaterDialogRunKeepsTheWayDown()
{
    std::string top = g_work + "cl start page\\";
    ClosingMessage message;
    return RunWizard({top + "helpers.c"}, &message) && ExpectMessage(message, kGenerated, false) &&
           ExpectStartPage(top, {"caf\xe9", "lib", "lib\\sub dir", "R&D #1 50%"});
}

bool EndsWithExitCodeZero(UINT message, WPARAM wParam)
{
    if (!PostMessageA(g_window, message, wParam, 0))
        return Fail("cannot send the close message");
    if (WaitForSingleObject(g_run.hProcess, kWindowWait) != WAIT_OBJECT_0)
        return Fail("the program is still running %lu ms later", kWindowWait);
    DWORD code = 1;
    (void)GetExitCodeProcess(g_run.hProcess, &code);  // an unread code stays 1 and fails below
    EndProgram();
    return code == 0 ? true : Fail("exit code %lu", code);
}

bool CloseMessageEnds() { return EndsWithExitCodeZero(WM_CLOSE, 0); }
bool CloseBoxEnds() { return EndsWithExitCodeZero(WM_SYSCOMMAND, SC_CLOSE); }  // in a program of its own

// Brindlewright.com, the console program, without arguments opens the same
// window, runs while it is open, and ends with it.
bool ConsoleProgramOpensTheWindow()
{
    std::string window = g_program;
    g_program = window.substr(0, window.size() - 4) + ".com";
    bool started = StartProgram();
    g_program = window;
    if (!started)
        return false;
    if (WaitForSingleObject(g_run.hProcess, 500) != WAIT_TIMEOUT)
        return Fail("the console program ended while its window was open");
    return EndsWithExitCodeZero(WM_CLOSE, 0);
}

const struct {
    const char* name;
    bool (*run)();
} kCases[] = {
    {"the window shows its caption and button", ShowsItsWindow},
    {"one file", OneFile},
    {"several files in one run", SeveralFiles},
    {"one file right after several", OneFileAfterSeveral},
    {"tags but no @function", TagsWithoutFunction},
    {"a read-only source", ReadOnlySource},
    {"a file named Brindlewright in the way", OutputFolderInTheWay},
    {"a folder named index.htm in the way", IndexInTheWay},
    {"a source locked by another program", LockedSource},
    {"cancel shows no message", CancelShowsNothing},
    {"Escape leaves the window open", EscapeKeepsTheWindow},
    {"the filter of the last choice is kept", FilterIsKept},
    {"files dropped on the window run", DropOnTheWindow},
    {"/s over a tree gives a start page for all of it", TreeStartPage},
    {"a second /s over a tree that has not changed leaves every file as it was", SecondTreeRunLeavesFilesAsTheyWere},
    {"a later command line over one file of the top keeps the way down", LaterCommandLineKeepsTheWayDown},
    {"a later dialog run over one file of the top keeps the way down", LaterDialogRunKeepsTheWayDown},
    {"a file where the start page would go", StartPageInTheWay},
    {"a quiet command line reports on standard output", QuietRunReportsOnStandardOutput},
    {"the usage text, and a wrong command line", UsageAndHelp},
    {"a command line shows its message and no window", RunWithMessageShowsNoWindow},
    {"files of two folders", FilesOfTwoFolders},
    {"a pattern, a folder and its subfolders", PatternFolderAndSubfolders},
    {"a missing file and two blocked folders", MissingFileAndBlockedFolder},
    {"paths that give nothing to read", BadPathsAreNamed},
    {"the console it was started from", WritesToTheConsoleItWasStartedFrom},
    {"the console program shows no box at the console it shares", ConsoleProgramShowsNoBoxAtItsConsole},
    {"Unix paths under Wine", UnixPathsUnderWine},
    {"an index that cannot be written is told", IndexNotWrittenIsTold},
    {"names beyond ASCII, numbered names and a UTF-8 page", NamesBeyondAsciiAndNumberedPages},
    {"control characters in names, and a UTF-16 source", ControlCharactersAndUtf16},
    {"the command line's edges", CommandLineEdges},
    {"two runs over one folder at once leave every page whole", TwoRunsAtOnce},
    {"names as the disk lists them: letter case, a trailing dot or space", NamesAsTheDiskListsThem},
    {"warnings about tags, for the author and a CI", TagWarningsForTheAuthorAndACi},
    {"WM_CLOSE ends with exit code 0", CloseMessageEnds},
    {"the close box ends with exit code 0", CloseBoxEnds},
    {"Brindlewright.com without arguments opens the window and ends with it", ConsoleProgramOpensTheWindow},
};

// ---- For bench/bench.sh: one run through the dialog over every source of
// a folder, timed from OK in the open dialog to the closing message.

bool TimeDialogRun(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "*.c*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do
            names.push_back(entry.cFileName);
        while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    std::sort(names.begin(), names.end());
    std::string choice;
    for (const auto& name : names)
        choice += "\"" + name + "\" ";
    HWND chooser = nullptr;
    if (names.empty() || !StartProgram() || !OpenChooser(&chooser) || !EnterInChooser(chooser, folder))
        return Fail("no sources in %s, or no open dialog", folder.c_str());

    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!EnterInChooser(chooser, choice))
        return false;
    HWND box = nullptr;
    for (DWORD waited = GetTickCount(); box == nullptr && GetTickCount() - waited < 20 * kWindowWait; Sleep(1))
        box = FindWindowOf(g_run.dwProcessId, kClosingCaption);
    QueryPerformanceCounter(&now);
    if (box == nullptr)
        return Fail("no closing message");
    double seconds = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    printf("seconds %.6f files %zu\n", seconds, names.size());
    (void)PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);  // the close below ends it anyway
    return WaitUntilGone(box) && EndsWithExitCodeZero(WM_CLOSE, 0);
}

std::string WithBackslash(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

}  // namespace e2e

using namespace e2e;

int main(int argc, char** argv)
{
    bool timed = argc == 5 && strcmp(argv[1], "--time-dialog") == 0;  // the data folder holds the sources
    if (argc != 4 && !timed) {
        fprintf(stderr, "usage: %s [--time-dialog] <Brindlewright.exe> <data folder> <work folder>\n", argv[0]);
        return 100;
    }
    g_program = argv[argc - 3];
    g_data = WithBackslash(argv[argc - 2]);
    g_work = WithBackslash(argv[argc - 1]);
    if (timed) {
        bool ran = TimeDialogRun(g_data);
        EndProgram();
        if (!ran)
            fprintf(stderr, "timed run: %s\n", g_failure.c_str());
        return ran ? 0 : 1;
    }

    int failed = 0;
    for (const auto& c : kCases) {
        g_failure.clear();
        bool passed = (g_run.hProcess != nullptr || StartProgram()) && c.run();
        if (passed && !g_failure.empty())
            passed = false;  // a setup step failed quietly
        printf("%s  %s%s%s\n", passed ? "PASS" : "FAIL", c.name, passed ? "" : ": ", g_failure.c_str());
        fflush(stdout);
        if (!passed) {
            ++failed;
            EndProgram();  // the next case starts from a fresh program
        }
    }
    EndProgram();
    int cases = static_cast<int>(sizeof kCases / sizeof kCases[0]);
    printf("end-to-end: %d passed, %d failed\n", cases - failed, failed);
    return failed;
}
