// The Win32 side of runs without the dialog: arguments, drops, standard
// output and the message box. The planning and the run are the core's.

#include "command_shell.h"

#include "ansi_names_win32.h"
#include "closing_message.h"
#include "command_line.h"
#include "command_run.h"
#include "source_plan.h"
#include "window_dlls.h"

#include <atomic>
#include <new>
#include <string>
#include <vector>

namespace {

const char kClosingCaption[] = "Info";
const char kTooManyFiles[] =
    "The chosen files are too many for one run.\n"
    "Nothing was read or written.\n\n"
    "Give their folder on the command line instead:\n"
    "Brindlewright.exe /s FOLDER";

// Where report lines go: the handle the program was given (a file or a
// pipe), or else the console of the program that started it. Null when
// there is neither, as when Explorer starts it.
HANDLE StandardOutput()
{
    static HANDLE output = INVALID_HANDLE_VALUE;
    static bool looked = false;
    if (looked)
        return output;
    looked = true;
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE || GetFileType(output) == FILE_TYPE_UNKNOWN) {
        output = nullptr;
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            HANDLE console = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
            output = console != INVALID_HANDLE_VALUE ? console : nullptr;
        }
    }
    return output;
}

// Writes text, in the ANSI code page, to a console as its own characters:
// bytes written there would be shown in the console's OEM code page, Ä as ─.
// False when the console did not take it all.
bool WriteToConsole(HANDLE console, const std::string& text)
{
    if (text.empty())
        return true;
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length) != length)
        return false;
    DWORD written = 0;
    return WriteConsoleW(console, wide.data(), static_cast<DWORD>(length), &written, nullptr) &&
           written == static_cast<DWORD>(length);
}

// A console gets the report's characters; a file or a pipe its bytes as
// they stand.
void WriteOutput(const std::string& text)
{
    HANDLE output = StandardOutput();
    if (output == nullptr)
        return;
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) {
        try {
            if (WriteToConsole(output, text))
                return;
        } catch (const std::bad_alloc&) {
            // the bytes below still tell it
        }
    }
    DWORD written = 0;
    (void)WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);  // nobody to tell
}

// The first Ctrl+C or Ctrl+Break stops the runs between pages; the second
// ends the process at once, as a console's user expects of a program that
// does not stop.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    static std::atomic<int> presses{0};
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;  // closing the console or logging off: the system's way
    if (presses.fetch_add(1) == 0) {
        RequestStop();
        return TRUE;
    }
    (void)TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);  // ends this thread too
    return TRUE;
}

// Text with every LF as CR LF, as the report's lines end.
std::string WithCrLf(const char* text)
{
    std::string out;
    for (; *text != '\0'; ++text) {
        if (*text == '\n')
            out += '\r';
        out += *text;
    }
    return out;
}

// The console program (Brindlewright.com), which differs from the window
// program only in the subsystem its header names.
bool IsConsoleProgram()
{
    const BYTE* image = reinterpret_cast<const BYTE*>(GetModuleHandleA(nullptr));
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const IMAGE_NT_HEADERS* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return headers->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

// The program's file name as it was started, Brindlewright.com or
// Brindlewright.exe, for the usage to name.
std::string ProgramName()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return IsConsoleProgram() ? "Brindlewright.com" : "Brindlewright.exe";
    const wchar_t* name = path + length;
    while (name > path && name[-1] != L'\\' && name[-1] != L'/')
        --name;
    bool misspelt = false;
    return AnsiName(name, &misspelt);
}

// A text that the command line asked for (the usage, the version), with
// why the line could not be run ahead of it. It goes to standard output;
// only without one does a box show it.
void ShowText(const std::string& text, bool quiet, bool warning)
{
    if (StandardOutput() != nullptr)
        WriteOutput(WithCrLf(text.c_str()));
    else if (!quiet)
        (void)ShowMessageBox(text.c_str(), kClosingCaption,
                             MB_OK | (warning ? MB_ICONWARNING : 0u));  // OK is the only answer
}

void ShowUsage(const CommandLine& line)
{
    std::string text;
    bool wrong = !line.help && !line.usageError.empty();
    if (wrong)
        text = "Brindlewright: " + line.usageError + "\n\n";
    text += UsageText(ProgramName());
    ShowText(text, line.quiet, wrong);
}

// True for the console program (Brindlewright.com) at a console that it
// shares with the process that started it: a command prompt, a batch file,
// PowerShell, a CI job. The report is on that console, and a box would hold
// the prompt until someone clicks it. On a console of its own (it was
// double-clicked, or files were dropped on its icon) the console closes
// with the program, and the box is all that stays.
bool AtSharedConsole()
{
    if (!IsConsoleProgram())
        return false;  // the window program shows its box wherever it was started
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) > 1;  // 0 without a console, 1 for a console of its own
}

// Plans and runs the paths of line, reports on standard output and, unless
// quiet, in the closing message. Paths the code page cannot spell are not
// looked for: with '?' for what it lacks they could match other files.
ExitCode RunPaths(const CommandLine& line, bool overWindow)
{
    // The wait cursor is for a run dropped on the window; a command line has
    // no window, and a quiet one never loads user32.dll.
    HCURSOR previous = overWindow ? PutCursor(LoadSystemCursor(reinterpret_cast<LPCSTR>(IDC_WAIT))) : nullptr;
    SourcePlan plan = PlanSources(line.paths, line.subfolders, line.misspelt);
    RunTotals totals = RunSourcePlan(plan);
    if (overWindow)
        (void)PutCursor(previous);  // the cursor before the run is all that is given back
    WarningForm form = WarningFormHere();
    FinishWarnings(line.warnings, form, &totals);
    WriteReport(totals, form, WriteOutput);
    // A user who stopped the run, or who started the console program from a
    // console, is at the console that shows the report. A drop is on the
    // window, and gets its box.
    if (!line.quiet && !totals.stopped && (overWindow || !AtSharedConsole()))
        ShowClosingMessage(totals);
    return ExitCodeFor(totals, line.warnings.asErrors);
}

// True when the code page spells the whole command line as the system
// holds it, with no '?' and no look-alike letter for what it lacks.
bool CodePageSpellsCommandLine()
{
    bool misspelt = false;
    (void)AnsiName(GetCommandLineW(), &misspelt);
    return !misspelt;
}

// The arguments behind the program's name split from the system's own
// command line, each in the code page, with which of them it cannot spell.
// False when the command line cannot be split.
bool SplitWideCommandLine(std::vector<std::string>* arguments, std::vector<bool>* misspelt)
{
    int count = 0;
    LPWSTR* wide = SplitCommandLine(GetCommandLineW(), &count);
    if (wide == nullptr)
        return false;
    for (int i = 1; i < count; ++i) {
        bool lost = false;
        arguments->push_back(AnsiName(wide[i], &lost));
        misspelt->push_back(lost);
    }
    (void)LocalFree(wide);  // nothing to do if it fails
    return true;
}

}  // namespace

int RunCommandLine(int argc, char** argv)
{
    // The runtime's arguments are the code page's spelling of the command
    // line; only when that lost characters is it split again from the
    // system's own, so that those arguments can be told apart.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::vector<bool> misspelt;
    if (!CodePageSpellsCommandLine()) {
        std::vector<std::string> split;
        if (SplitWideCommandLine(&split, &misspelt))
            arguments = split;
        else
            misspelt.clear();
    }
    CommandLine line = ParseCommandLine(arguments, misspelt);
    if (line.version && !line.help) {
        ShowText(std::string(kVersionLine) + "\n", line.quiet, false);
        return kExitDone;
    }
    if (line.help || !line.usageError.empty()) {
        ShowUsage(line);
        return line.help ? kExitDone : kExitUsage;
    }
    (void)SetConsoleCtrlHandler(OnConsoleControl, TRUE);  // without it Ctrl+C ends the run anywhere
    return RunPaths(line, false);
}

void RunDroppedFiles(HDROP drop)
{
    CommandLine line;
    line.warnings.silent = true;  // a drop tells what the dialog's run tells
    UINT count = QueryDroppedFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        UINT length = QueryDroppedFile(drop, i, nullptr, 0);
        std::wstring path(length, L'\0');
        if (length == 0 || QueryDroppedFile(drop, i, &path[0], length + 1) != length)
            continue;
        bool misspelt = false;
        std::string ansi = AnsiName(path.c_str(), &misspelt);
        (misspelt ? line.misspelt : line.paths).push_back(ansi);
    }
    FinishDrop(drop);
    if (!line.paths.empty() || !line.misspelt.empty())
        (void)RunPaths(line, true);  // the message has told the user
}

void ShowTooManyFilesMessage()
{
    (void)ShowMessageBox(kTooManyFiles, kClosingCaption, MB_OK | MB_ICONWARNING);  // OK is the only answer
}

void ShowClosingMessage(const RunTotals& totals)
{
    ClosingMessage message;
    ComposeTotalsMessage(totals, &message);
    (void)ShowMessageBox(message.text, kClosingCaption,
                         MB_OK | (message.warning ? MB_ICONWARNING : 0u));  // OK is the only answer
}
