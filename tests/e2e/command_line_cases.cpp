// End-to-end cases of runs without the dialog: the program started with a
// command line, its standard output read through a pipe, its exit code and
// its closing message; and files dropped on its window.

#include "e2e_support.h"

#include <shlobj.h>  // DROPFILES

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2e {

namespace {

const char kSummaryAllFine[] = "pages written: %d, output folders: %d, pages not written: 0, files not read: 0\r\n";
const char kUnchanged[] = "unchanged: %d of %d pages left as they were\r\n";  // after the sums

// The warnings a run over data/untagged.cpp in folder tells: its tags come
// before any "@function".
std::string UntaggedWarnings(const std::string& folder)
{
    std::string lines;
    const char* lineTags[][2] = {{"3", "@description"}, {"4", "@param"}, {"5", "@return"}};
    for (const auto& line : lineTags) {
        lines += folder + "untagged.cpp(" + line[0] + "): warning BW103: \"" + line[1] +
                 "\" before any \"@function\": ignored\r\n";
    }
    return lines;
}

struct CommandRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;          // what it wrote to standard output
    bool otherWindow = false;    // a window other than the closing message came up
    bool answered = false;       // its closing message was read and answered
    ClosingMessage message = {};
};

struct PipeReader {
    HANDLE pipe;
    std::string bytes;
};

DWORD WINAPI ReadPipe(void* parameter)
{
    PipeReader* reader = static_cast<PipeReader*>(parameter);
    char block[4096];
    DWORD got = 0;
    while (ReadFile(reader->pipe, block, sizeof block, &got, nullptr) && got > 0)
        reader->bytes.append(block, got);
    return 0;
}

std::string Formatted(const char* format, int a, int b)
{
    char text[256];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

// Starts program with arguments and the creation flags, its standard output
// a pipe, in the work folder; answers its closing message when one comes,
// notes any other window, and waits for it to end. With wide, arguments are
// UTF-8 and reach the program as the system's own wide command line, with
// characters that no code page need hold.
bool RunProgram(const std::string& program, const std::string& arguments, DWORD flags, CommandRun* run,
                bool wide = false)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0) || !SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0))
        return Fail("cannot make a pipe");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    std::string commandLine = "\"" + program + "\" " + arguments;
    BOOL started;
    if (wide) {
        std::wstring line(commandLine.size() + 1, L'\0');
        line.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, commandLine.c_str(), -1, &line[0],
                                                            static_cast<int>(line.size()))));
        std::wstring wideProgram(program.begin(), program.end()), work(g_work.begin(), g_work.end());  // ASCII
        STARTUPINFOW wideStartup = {};
        wideStartup.cb = sizeof wideStartup;
        wideStartup.dwFlags = STARTF_USESTDHANDLES;
        wideStartup.hStdOutput = wideStartup.hStdError = writeEnd;
        started = !line.empty() && CreateProcessW(wideProgram.c_str(), &line[0], nullptr, nullptr, TRUE, flags,
                                                  nullptr, work.c_str(), &wideStartup, &process);
    } else {
        started = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, flags, nullptr,
                                 g_work.c_str(), &startup, &process);
    }
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return Fail("cannot start %s", commandLine.c_str());
    }
    PipeReader reader = {readEnd, {}};
    HANDLE thread = CreateThread(nullptr, 0, ReadPipe, &reader, 0, nullptr);

    bool ended = false;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 3 * kWindowWait; Sleep(kPollStep)) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        HWND window = FindWindowOf(process.dwProcessId, nullptr);
        if (window == nullptr)
            continue;
        if (TextOf(window) == kClosingCaption && !run->answered) {
            if (!ReadMessageOf(process.dwProcessId, &run->message))
                break;
            run->answered = true;
        } else if (TextOf(window) != kClosingCaption) {
            run->otherWindow = true;
            (void)PostMessageA(window, WM_CLOSE, 0, 0);  // so that the run can end
        }
    }
    if (!ended)
        (void)TerminateProcess(process.hProcess, 1);
    (void)WaitForSingleObject(process.hProcess, kWindowWait);
    (void)GetExitCodeProcess(process.hProcess, &run->exitCode);  // unread, it stays 0xFFFFFFFF
    if (thread != nullptr) {
        (void)WaitForSingleObject(thread, kWindowWait);
        CloseHandle(thread);
    }
    run->output = reader.bytes;
    CloseHandle(readEnd);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return ended ? true : Fail("\"%s\" still runs after %lu ms", arguments.c_str(), 3 * kWindowWait);
}

// The program under test with arguments, as a script starts it: without a
// console.
bool RunCommand(const std::string& arguments, CommandRun* run, bool wide = false)
{
    return RunProgram(g_program, arguments, 0, run, wide);
}

// The console program beside the program under test.
std::string ConsoleProgram() { return g_program.substr(0, g_program.size() - 4) + ".com"; }

// The run ended with exitCode and wrote exactly output; a message came only
// when one was wanted, and no other window at all.
bool ExpectRun(const CommandRun& run, DWORD exitCode, const std::string& output, bool message)
{
    if (run.exitCode != exitCode)
        return Fail("exit code %lu, expected %lu; output \"%s\"", run.exitCode, exitCode, Shown(run.output).c_str());
    if (run.output != output)
        return Fail("output \"%s\", expected \"%s\"", Shown(run.output).c_str(), Shown(output).c_str());
    if (run.otherWindow)
        return Fail("a window other than the closing message came up");
    if (run.answered != message)
        return Fail(message ? "no closing message" : "a closing message in a quiet run");
    return true;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// A folder path without its trailing backslash, as a user types it.
std::string Bare(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

}  // namespace

bool QuietRunReportsOnStandardOutput()
{
    std::string folder = MakeCaseFolder("cl quiet", {"list.cpp", "parser.h", "helpers.c", "untagged.cpp"});
    CommandRun run;
    return RunCommand("/q " + Quoted(Bare(folder)), &run) &&
           ExpectRun(run, 0, UntaggedWarnings(folder) + Formatted(kSummaryAllFine, 4, 1) + "warnings: 3\r\n", false) &&
           ExpectPages(folder, {"CList__Add.html", "CList__Remove.html", "ParseLine.html", "Trim.html"});
}

bool UsageAndHelp()
{
    std::string folder = MakeCaseFolder("cl usage", {"list.cpp"});
    const std::string version = "Brindlewright " BRINDLEWRIGHT_VERSION;
    const std::string console = ConsoleProgram();
    const struct {
        const std::string* program;
        const char* arguments;
        DWORD exitCode;
        std::string start;
    } kRuns[] = {
        {&g_program, "/?", 0, version + " writes HTML reference pages"},
        {&g_program, "-h", 0, version + " writes HTML reference pages"},
        {&g_program, "/bogus list.cpp", 3, "Brindlewright: unknown switch /bogus\r\n"},
        {&g_program, "/q", 3, "Brindlewright: no file or folder given\r\n"},
        {&console, "/?", 0, version + " writes HTML reference pages"},
    };
    for (const auto& r : kRuns) {
        CommandRun run;
        std::string arguments = r.arguments;
        if (arguments.find("list.cpp") != std::string::npos)
            arguments = "/bogus " + Quoted(folder + "list.cpp");
        if (!RunProgram(*r.program, arguments, 0, &run))
            return false;
        // The usage names the program as it was started.
        std::string name = r.program->substr(r.program->find_last_of('\\') + 1);
        if (run.exitCode != r.exitCode || !StartsWith(run.output, r.start) ||
            run.output.find("\r\nUsage: " + name + " [/q] [/s] PATH...\r\n") == std::string::npos ||
            run.output.find("Exit codes:\r\n") == std::string::npos || run.answered || run.otherWindow)
            return Fail("%s \"%s\" gave %lu and \"%s\"", name.c_str(), arguments.c_str(), run.exitCode,
                        Shown(run.output).c_str());
    }
    for (const std::string* program : {static_cast<const std::string*>(&g_program), &console}) {
        for (const std::string& arguments : {std::string("/version"), std::string("--version"),
                                             "/VERSION " + Quoted(folder + "list.cpp")}) {
            CommandRun run;
            if (!RunProgram(*program, arguments, 0, &run) || !ExpectRun(run, 0, version + "\r\n", false))
                return Fail("%s %s: %s", program->c_str(), arguments.c_str(), g_failure.c_str());
        }
    }
    return FolderExists(folder + "Brindlewright") ? Fail("a wrong command line wrote pages") : true;
}

bool RunWithMessageShowsNoWindow()
{
    std::string folder = MakeCaseFolder("cl message", {"list.cpp"});
    CommandRun run;
    return RunCommand(Quoted(folder + "list.cpp"), &run) &&
           ExpectRun(run, 0, Formatted(kSummaryAllFine, 2, 1), true) &&
           ExpectMessage(run.message, kGenerated, false) &&
           ExpectPages(folder, {"CList__Add.html", "CList__Remove.html"});
}

bool FilesOfTwoFolders()
{
    std::string first = MakeCaseFolder("cl first", {"list.cpp"});
    std::string second = MakeCaseFolder("cl second", {"parser.h", "helpers.c"});
    CommandRun run;
    return RunCommand(Quoted(second + "parser.h") + " " + Quoted(first + "list.cpp") + " " +
                          Quoted(second + "helpers.c") + " " + Quoted(second + "PARSER.H"),
                      &run) &&
           ExpectRun(run, 0, Formatted(kSummaryAllFine, 4, 2), true) &&
           ExpectMessage(run.message, kGenerated, false) &&
           ExpectPages(first, {"CList__Add.html", "CList__Remove.html"}) &&
           ExpectPages(second, {"ParseLine.html", "Trim.html"});
}

bool PatternFolderAndSubfolders()
{
    std::string tree = MakeCaseFolder("cl tree", {"list.cpp", "notes.txt"});
    std::string sub = MakeCaseFolder("cl tree\\sub", {"helpers.c"});
    // An output folder below holds a source, which a walk must not scan.
    std::string output = MakeCaseFolder("cl tree\\sub\\Brindlewright", {"parser.h"});
    CommandRun run;
    if (!RunCommand("/q " + Quoted(tree + "*.t?t"), &run) || !ExpectRun(run, 0, Formatted(kSummaryAllFine, 1, 1), false) ||
        !ExpectPages(tree, {"Overview.html"}))
        return false;
    RemoveOutput(tree);
    run = CommandRun();
    if (!RunCommand("/q " + Quoted(Bare(tree)), &run) || !ExpectRun(run, 0, Formatted(kSummaryAllFine, 2, 1), false) ||
        !ExpectPages(tree, {"CList__Add.html", "CList__Remove.html"}) || FolderExists(sub + "Brindlewright\\Brindlewright"))
        return false;
    RemoveOutput(tree);
    run = CommandRun();
    if (!RunCommand("-s -q " + Quoted(Bare(tree)), &run) ||
        !ExpectRun(run, 0, "index: " + tree + "Brindlewright\\index.htm\r\n" + Formatted(kSummaryAllFine, 3, 2), false) ||
        !ExpectPages(tree, {"CList__Add.html", "CList__Remove.html"}, true))
        return false;
    if (FolderExists(output + "Brindlewright"))
        return Fail("a source in an output folder was scanned");
    std::string page;
    return ReadWholeFile(sub + "Brindlewright\\Trim.html", &page) ? true : Fail("no page in the subfolder");
}

bool MissingFileAndBlockedFolder()
{
    std::string first = MakeCaseFolder("cl blocked one", {"helpers.c"});
    std::string second = MakeCaseFolder("cl blocked two", {"helpers.c", "list.cpp"});
    for (const std::string& folder : {first, second}) {
        if (!CopyFileA((g_data + "notes.txt").c_str(), (folder + "Brindlewright").c_str(), FALSE))
            return Fail("cannot put a file named Brindlewright in the way");
    }
    std::string missing = first + "gone.cpp";
    CommandRun run;
    std::string output = "not read: " + missing + " (no such file or folder)\r\n"
                         "not written: " + first + "Brindlewright\\Trim.html (a file in the way)\r\n"
                         "not written: " + second + "Brindlewright\\Trim.html (a file in the way)\r\n"
                         "not written: " + second + "Brindlewright\\CList__Add.html (a file in the way)\r\n"
                         "not written: " + second + "Brindlewright\\CList__Remove.html (a file in the way)\r\n"
                         "pages written: 0, output folders: 0, pages not written: 4, files not read: 1\r\n";
    std::string message = "Could not write 4 of 4 html-files to 2 folders, the first of them\n" + first +
                          "Brindlewright\\\n1 of the selected files could not be read.";
    return RunCommand(Quoted(Bare(first)) + " " + Quoted(missing) + " " + Quoted(second + "*.c*"), &run) &&
           ExpectRun(run, 1, output, true) && ExpectMessage(run.message, message, true);
}

// Paths that give nothing to read: each named on its own line with why, the
// count and exit code right, and no hang on a device. The gone files fill the
// command line to its limit of 32,767 characters.
bool BadPathsAreNamed()
{
    std::string folder = MakeCaseFolder("cl bad", {"list.cpp"});
    if (!CreateDirectoryA((folder + "Brindlewright").c_str(), nullptr))
        return Fail("cannot make an output folder");
    const struct {
        std::string argument;
        std::string line;
    } kBad[] = {
        {"CON", "not read: CON (a device, not a file)"},
        {"NUL", "not read: NUL (a device, not a file)"},
        {"COM1", "not read: COM1 (a device, not a file)"},
        {"\"\"", "not read: \"\" (an empty argument)"},
        {Quoted(folder + "c*\\x.h"), "not read: " + folder + "c*\\x.h (a pattern in a folder part is not supported)"},
        {Quoted(folder + std::string(2048, 'x') + ".cpp"),
         "not read: " + folder + std::string(2048, 'x') + ".cpp (longer than 2,047 characters)"},
        {Quoted(folder + "Brindlewright"), "not read: " + folder + "Brindlewright (an output folder of Brindlewright)"},
    };
    std::string arguments = "/q", expected;
    int unread = 0;
    for (const auto& bad : kBad) {
        arguments += " " + bad.argument;
        expected += bad.line + "\r\n";
        ++unread;
    }
    for (int i = 0;; ++i) {
        std::string gone = folder + "gone" + std::to_string(i) + ".c";
        if (arguments.size() + gone.size() + 3 + g_program.size() + 3 > 32767)
            break;
        arguments += " " + Quoted(gone);
        expected += "not read: " + gone + " (no such file or folder)\r\n";
        ++unread;
    }
    expected += "pages written: 0, output folders: 0, pages not written: 0, files not read: " +
                std::to_string(unread) + "\r\n";
    CommandRun run;
    return RunCommand(arguments, &run) && ExpectRun(run, 1, expected, false) && ExpectPages(folder, {});
}

// Started from a console without handles of its own, as from a command
// prompt, the program writes to that console: the window program to the
// console of the program that started it, the console program to its own.
// The console shows the report's characters, not their bytes in its OEM code
// page: a gone file named \xC4rger.cpp shows as Ärger.cpp. The case gives
// itself a new console, runs each program, and reads the screen back.
bool WritesToTheConsoleItWasStartedFrom()
{
    std::string folder = MakeCaseFolder("cl console", {"list.cpp"});
    std::string console = g_program.substr(0, g_program.size() - 4) + ".com";
    for (const std::string& program : {g_program, console}) {
        (void)FreeConsole();  // the driver's own, if it has one
        if (!AllocConsole())
            return Fail("cannot make a console (error %lu)", GetLastError());
        HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        std::string commandLine = "\"" + program + "\" /q " + Quoted(folder + "list.cpp") + " \xC4rger.cpp";
        bool ran = screen != INVALID_HANDLE_VALUE &&
                   CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                  g_work.c_str(), &startup, &process) &&
                   WaitForSingleObject(process.hProcess, 3 * kWindowWait) == WAIT_OBJECT_0;
        DWORD exitCode = 0xFFFFFFFF;
        std::wstring shown;
        if (ran) {
            (void)GetExitCodeProcess(process.hProcess, &exitCode);  // unread, it stays 0xFFFFFFFF
            CONSOLE_SCREEN_BUFFER_INFO info;
            if (GetConsoleScreenBufferInfo(screen, &info)) {
                std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
                for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
                    DWORD got = 0;
                    COORD at = {0, y};
                    if (ReadConsoleOutputCharacterW(screen, &row[0], static_cast<DWORD>(row.size()), at, &got))
                        shown += row.substr(0, row.find_last_not_of(L' ') + 1) + L"\n";
                }
            }
        }
        if (process.hProcess != nullptr) {
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        if (screen != INVALID_HANDLE_VALUE)
            CloseHandle(screen);
        (void)FreeConsole();
        if (!ran)
            return Fail("%s did not run to its end from a console", program.c_str());
        const wchar_t* expected =
            L"not read: \u00C4rger.cpp (no such file or folder)\n"
            L"pages written: 2, output folders: 1, pages not written: 0, files not read: 1\n";
        if (exitCode != 1 || shown.find(expected) == std::wstring::npos) {
            std::string bytes;
            for (wchar_t c : shown)
                bytes += c < 0x80 ? static_cast<char>(c) : '#';
            return Fail("%s: exit code %lu, the console shows \"%s\" (# beyond ASCII)", program.c_str(), exitCode,
                        Shown(bytes).c_str());
        }
    }
    return ExpectPages(folder, {"CList__Add.html", "CList__Remove.html"});
}

// The console program at a console it shares with whoever started it (a
// prompt, a batch file, a CI job) ends with its report and no box, which
// would hold the prompt. On a console of its own (double-clicked, files
// dropped on its icon), which closes with it, or without a console it shows
// the box, and the window program shows it wherever it was started.
bool ConsoleProgramShowsNoBoxAtItsConsole()
{
    std::string folder = MakeCaseFolder("cl console box", {"list.cpp"});
    const std::string console = ConsoleProgram();
    const struct {
        const char* name;
        const std::string* program;
        DWORD flags;
        bool message;
    } kRuns[] = {
        {"the console program at the console it shares", &console, 0, false},
        {"the console program on a console of its own", &console, CREATE_NEW_CONSOLE, true},
        {"the console program without a console", &console, DETACHED_PROCESS, true},
        {"the window program at a console", &g_program, 0, true},
    };
    (void)FreeConsole();  // the driver's own, if it has one
    if (!AllocConsole())
        return Fail("cannot make a console (error %lu)", GetLastError());
    bool passed = true;
    std::string output = Formatted(kSummaryAllFine, 2, 1);
    for (const auto& r : kRuns) {
        CommandRun run;
        passed = RunProgram(*r.program, Quoted(folder + "list.cpp"), r.flags, &run) &&
                 ExpectRun(run, 0, output, r.message) &&
                 (!r.message || ExpectMessage(run.message, kGenerated, false));
        if (!passed) {
            Fail("%s: %s", r.name, g_failure.c_str());
            break;
        }
        output = Formatted(kSummaryAllFine, 2, 1) + Formatted(kUnchanged, 2, 2);  // the pages of the first run
    }
    (void)FreeConsole();
    return passed;
}

// Under Wine people give Unix paths; a slash in front makes them look like
// switches, and they must still be taken as paths.
bool UnixPathsUnderWine()
{
    const char* unixWork = getenv("BRINDLEWRIGHT_E2E_UNIX_WORK");
    if (unixWork == nullptr || unixWork[0] != '/')
        return true;  // not under Wine, or not told where the work folder is
    std::string folder = MakeCaseFolder("cl-unix", {"list.cpp", "helpers.c"});
    std::string unixFolder = std::string(unixWork) + "/cl-unix";
    CommandRun run;
    if (!RunCommand("/q " + Quoted(unixFolder + "/*.cpp"), &run) ||
        !ExpectRun(run, 0, Formatted(kSummaryAllFine, 2, 1), false) ||
        !ExpectPages(folder, {"CList__Add.html", "CList__Remove.html"}))
        return false;
    run = CommandRun();
    // The two pages of the first run are as they were.
    return RunCommand("/q " + Quoted(unixFolder), &run) &&
           ExpectRun(run, 0, Formatted(kSummaryAllFine, 3, 1) + Formatted(kUnchanged, 2, 3), false) &&
           ExpectPages(folder, {"CList__Add.html", "CList__Remove.html", "Trim.html"});
}

// A drop as the shell makes one: a DROPFILES block with the paths behind it,
// here written into the program's own memory, where its handle must live.
bool DropOnTheWindow()
{
    std::string folder = MakeCaseFolder("drop", {"list.cpp"});
    std::string more = MakeCaseFolder("drop\\more", {"helpers.c", "parser.h"});
    std::string block(sizeof(DROPFILES), '\0');
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    memcpy(&block[0], &header, sizeof header);
    for (const std::string& path : {folder + "list.cpp", Bare(more)})
        block += path + '\0';
    block += '\0';
    void* remote = VirtualAllocEx(g_run.hProcess, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr || !WriteProcessMemory(g_run.hProcess, remote, block.data(), block.size(), nullptr))
        return Fail("cannot hand the program a drop");
    if (!PostMessageA(g_window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0))
        return Fail("cannot drop on the window");
    ClosingMessage message;
    if (!ReadMessageOf(g_run.dwProcessId, &message) || !ExpectMessage(message, kGenerated, false))
        return false;
    if (!IsWindow(g_window) || !IsWindowVisible(g_window))
        return Fail("the window closed after the drop");
    return ExpectPages(folder, {"CList__Add.html", "CList__Remove.html"}) &&
           ExpectPages(more, {"ParseLine.html", "Trim.html"});
}

// ---- Failures told, names beyond ASCII, and two runs at once.

namespace {

const char kIndexNotWritten[] = "The index page index.htm could not be written.";

// The page file is there and is the expected one.
bool ExpectPage(const std::string& folder, const std::string& page)
{
    std::string written, expected;
    if (!ReadWholeFile(folder + "Brindlewright\\" + page, &written) ||
        !ReadWholeFile(g_data + "expected\\" + page, &expected) || written != expected)
        return Fail("%s is missing or not the expected page", page.c_str());
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && fclose(file) != 0)
        written = false;
    return written ? true : Fail("cannot write %s", path.c_str());
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

bool IndexNotWrittenIsTold()
{
    std::string folder = MakeCaseFolder("cl index blocked", {"list.cpp"});
    if (!CreateDirectoryA((folder + "Brindlewright").c_str(), nullptr) ||
        !CreateDirectoryA((folder + "Brindlewright\\index.htm").c_str(), nullptr))
        return Fail("cannot put a folder named index.htm in the way");
    std::string output = "not written: " + folder + "Brindlewright\\index.htm (a folder)\r\n" + Formatted(kSummaryAllFine, 2, 1);
    CommandRun run, quiet;
    return RunCommand(Quoted(folder + "list.cpp"), &run) && ExpectRun(run, 1, output, true) &&
           ExpectMessage(run.message, std::string(kGenerated) + "\n" + kIndexNotWritten, true) &&
           RunCommand("/q " + Quoted(folder + "list.cpp"), &quiet) &&
           ExpectRun(quiet, 1, output + Formatted(kUnchanged, 2, 2), false) &&
           ExpectPage(folder, "CList__Add.html") && ExpectPage(folder, "CList__Remove.html");
}

// Names in the code page's letters: Ärger and ärger are one file where
// letter case is ignored, so the later page's file is numbered, as is the
// second operator's; no page replaces another. A page of UTF-8 text in the
// same file begins with the byte order mark and has its name in UTF-8 as
// its file's, made with the wide calls. tests/e2e/run-e2e.sh then opens this
// folder's index in a browser and follows its links.
bool NamesBeyondAsciiAndNumberedPages()
{
    std::string folder = MakeCaseFolder("cl beyond ascii", {});
    if (!WriteWholeFile(folder + "names.cpp",
                        "// @function \xc4rger\n// @description upper\n// @function \xe4rger\n// @description lower\n"
                        "// @function Stra\xdf" "e\n// @function operator<<\n// @function operator>>\n"
                        "// @function \xe6\x97\xa5\xe6\x9c\xac::\xe8\xaa\x9e\n// @description Gr\xc3\xbc\xc3\x9f" "e\n"))
        return false;
    CommandRun run;
    std::string page;
    // Each later page of a name gets a number, and a warning that says where the first one is.
    const std::string numbered =
        folder + "names.cpp(3): warning BW106: \"\xe4rger\" is also at names.cpp(1); this page is \"\xe4rger (2).html\"\r\n" +
        folder + "names.cpp(7): warning BW106: \"operator>>\" is also at names.cpp(6); this page is \"operator__ (2).html\"\r\n";
    if (!RunCommand("/q " + Quoted(folder + "names.cpp"), &run) ||
        !ExpectRun(run, 0, numbered + Formatted(kSummaryAllFine, 6, 1) + "warnings: 2\r\n", false))
        return false;
    if (!ReadWholeFile(folder + "Brindlewright\\\xc4rger.html", &page) || !Contains(page, "<b>\xc4rger</b>") ||
        !ReadWholeFile(folder + "Brindlewright\\\xe4rger (2).html", &page) || !Contains(page, "<b>\xe4rger</b>"))
        return Fail("\xc4rger and \xe4rger are not each on a page of their own");
    if (!ReadWholeFile(folder + "Brindlewright\\operator__ (2).html", &page) || !Contains(page, "<b>operator>></b>"))
        return Fail("operator>> is not on operator__ (2).html");
    // The UTF-8 page, by its name's characters.
    std::wstring wide(folder.begin(), folder.end());
    HANDLE file = CreateFileW((wide + L"Brindlewright\\\u65e5\u672c__\u8a9e.html").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    char head[64] = {};
    DWORD got = 0;
    bool read = file != INVALID_HANDLE_VALUE && ReadFile(file, head, sizeof head - 1, &got, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!read || std::string(head, got).find("\xef\xbb\xbf<html>\r\n<head><title>names.cpp - \xe6\x97\xa5") != 0)
        return Fail("no UTF-8 page named in UTF-8, beginning with the byte order mark");
    return ReadWholeFile(folder + "Brindlewright\\Stra\xdf" "e.html", &page) ? true : Fail("no page Stra\xdf" "e");
}

bool ControlCharactersAndUtf16()
{
    std::string folder = MakeCaseFolder("cl control and utf-16", {});
    std::string wide = "\xff\xfe";
    for (char c : std::string("// @function Wide\r\n")) {
        wide += c;
        wide += '\0';
    }
    if (!WriteWholeFile(folder + "tabs.cpp", "// @function TrailTab\t\r\n// @param x\r\n") ||
        !WriteWholeFile(folder + "wide.cpp", wide))
        return false;
    std::string output = folder + "tabs.cpp(1): warning BW104: \"@function\" name \"TrailTab\t\" ends in a blank: "
                                  "the page is \"TrailTab_.html\"\r\n"
                                  "not read: " + folder + "wide.cpp (UTF-16; save it as ANSI or UTF-8)\r\n"
                                  "pages written: 1, output folders: 1, pages not written: 0, files not read: 1\r\n"
                                  "warnings: 1\r\n";
    CommandRun run;
    std::string page;
    if (!RunCommand("/q " + Quoted(Bare(folder)), &run) || !ExpectRun(run, 1, output, false))
        return false;
    if (!ReadWholeFile(folder + "Brindlewright\\TrailTab_.html", &page) || !Contains(page, "<b>TrailTab\t</b>"))
        return Fail("TrailTab_.html is missing, or its page lost the name's tab");
    return true;
}

// \\?\ paths, /h, a folder quoted as "C:\with space\", which reaches the
// program with a quote at its end, a run without @function, and (under
// Wine) a pipe named directly and a name the code page cannot spell, both
// made on the Unix side by run-e2e.sh.
bool CommandLineEdges()
{
    std::string folder = MakeCaseFolder("cl edges", {"list.cpp", "untagged.cpp"});
    CommandRun prefixed, help, quoted, untagged;
    if (!RunCommand("/q " + Quoted("\\\\?\\" + folder + "list.cpp"), &prefixed) ||
        !ExpectRun(prefixed, 0, Formatted(kSummaryAllFine, 2, 1), false) || !ExpectPage(folder, "CList__Add.html"))
        return false;
    if (!RunCommand("/h", &help) || help.exitCode != 0 || !StartsWith(help.output, "Brindlewright " BRINDLEWRIGHT_VERSION))
        return Fail("/h gives exit code %lu and \"%s\"", help.exitCode, Shown(help.output).c_str());
    if (!RunCommand("/q \"" + folder + "\"", &quoted) ||
        !ExpectRun(quoted, 1,
                   "not read: " + Bare(folder) + "\" (a quoted path that ends in \\\" keeps the quote; write \"" +
                       Bare(folder) + "\" without the last \\)\r\n"
                       "pages written: 0, output folders: 0, pages not written: 0, files not read: 1\r\n",
                   false))
        return false;
    if (!RunCommand("/q " + Quoted(folder + "untagged.cpp"), &untagged) ||
        !ExpectRun(untagged, 2,
                   UntaggedWarnings(folder) + "no \"@function\" tag in the files read\r\n"
                   "pages written: 0, output folders: 0, pages not written: 0, files not read: 0\r\nwarnings: 3\r\n",
                   false))
        return false;

    std::string unixMade = g_work + "cl unix made\\";
    if (!FolderExists(unixMade))
        return true;  // not under Wine
    CommandRun pipe, spelt;
    std::string misspelt = "not read: " + unixMade + "??.cpp (the name has characters outside the ANSI code page)\r\n";
    return RunCommand("/q " + Quoted(unixMade + "pipe.cpp"), &pipe) &&
           ExpectRun(pipe, 1,
                     "not read: " + unixMade + "pipe.cpp (a pipe or a device, not a file)\r\n"
                     "pages written: 0, output folders: 0, pages not written: 0, files not read: 1\r\n",
                     false) &&
           RunCommand("/q " + Quoted(unixMade + "\xe6\x97\xa5\xe6\x9c\xac.cpp"), &spelt, true) &&
           ExpectRun(spelt, 1, misspelt + "pages written: 0, output folders: 0, pages not written: 0, files not read: 1\r\n",
                     false);
}



namespace {

const int kPagesEach = 3000;

// The page F<number> of the run over source, whose text is filler.
std::string TwoRunsPage(const std::string& source, int number, const std::string& filler)
{
    std::string name = "F" + std::to_string(number);
    return "<html>\r\n<head><title>" + source + " - " + name + "</title></head>\r\n<body>\r\n<p  style=\"font-size: 12pt\">\r\n"
           "<font style=\"font-size: 14pt\"><b>" + name + "</b></font><br>\r\n<br>" + filler + "\r\n<br>\r\n"
           "<br></p>\r\n</body>\r\n</html>\r\n";
}

// Starts the program quietly over arguments, its output thrown away.
bool StartQuiet(const std::string& arguments, HANDLE nowhere, PROCESS_INFORMATION* process)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = nowhere;
    std::string commandLine = "\"" + g_program + "\" /q " + arguments;
    return CreateProcessA(g_program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, g_work.c_str(),
                          &startup, process) != FALSE;
}

}  // namespace

// Two command lines at once over two sources of one folder with the same
// function names and texts of different lengths, as a parallel build or a
// second drop makes them: every page, and the index, whole and from one run.
bool TwoRunsAtOnce()
{
    std::string folder = MakeCaseFolder("cl two at once", {});
    const std::string fillers[] = {"from a " + std::string(300, 'a'), "from b " + std::string(40, 'b')};
    const std::string sources[] = {"a.cpp", "b.cpp"};
    for (int side = 0; side < 2; ++side) {
        std::string text;
        for (int i = 0; i < kPagesEach; ++i)
            text += "// @function F" + std::to_string(i) + "\n// @description " + fillers[side] + "\n";
        if (!WriteWholeFile(folder + sources[side], text))
            return false;
    }
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE nowhere = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    PROCESS_INFORMATION runs[2] = {};
    bool started = nowhere != INVALID_HANDLE_VALUE && StartQuiet(Quoted(folder + "a.cpp"), nowhere, &runs[0]) &&
                   StartQuiet(Quoted(folder + "b.cpp"), nowhere, &runs[1]);
    DWORD codes[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    FILETIME created[2] = {}, exited[2] = {}, unused;
    for (int side = 0; side < 2; ++side) {
        if (runs[side].hProcess == nullptr)
            continue;
        if (WaitForSingleObject(runs[side].hProcess, 12 * kWindowWait) != WAIT_OBJECT_0)
            (void)TerminateProcess(runs[side].hProcess, 1);
        (void)GetExitCodeProcess(runs[side].hProcess, &codes[side]);  // unread, it stays 0xFFFFFFFF
        (void)GetProcessTimes(runs[side].hProcess, &created[side], &exited[side], &unused, &unused);
        CloseHandle(runs[side].hProcess);
        CloseHandle(runs[side].hThread);
    }
    if (nowhere != INVALID_HANDLE_VALUE)
        CloseHandle(nowhere);
    if (!started || codes[0] != 0 || codes[1] != 0)
        return Fail("the two runs ended with %lu and %lu", codes[0], codes[1]);
    if (CompareFileTime(&created[1], &exited[0]) >= 0 || CompareFileTime(&created[0], &exited[1]) >= 0)
        return Fail("the two runs did not overlap; nothing was shown");

    int fromEach[2] = {0, 0};
    for (int i = 0; i < kPagesEach; ++i) {
        std::string page;
        std::string path = folder + "Brindlewright\\F" + std::to_string(i) + ".html";
        if (!ReadWholeFile(path, &page))
            return Fail("F%d.html is missing", i);
        int side = page == TwoRunsPage("a.cpp", i, fillers[0]) ? 0 : page == TwoRunsPage("b.cpp", i, fillers[1]) ? 1 : -1;
        if (side < 0)
            return Fail("F%d.html is torn: \"%s\"", i, Shown(page.substr(0, 300)).c_str());
        ++fromEach[side];
    }
    std::string index;
    const std::string end = "</html>\r\n";
    if (!ReadWholeFile(folder + "Brindlewright\\index.htm", &index) || index.find("<html>") != 0 ||
        index.find("<html>", 1) != std::string::npos || index.size() < end.size() ||
        index.compare(index.size() - end.size(), end.size(), end) != 0 ||
        Contains(index, "<b>a.cpp</b>") == Contains(index, "<b>b.cpp</b>"))
        return Fail("the index is torn or from neither run");
    printf("      pages from the first run: %d, from the second: %d\n", fromEach[0], fromEach[1]);
    return true;
}

// ---- Trees: /s over a folder gives a start page for all of it.

namespace {

const char kTree[] = "cl start page";  // its top holds no source
const char kBelowIndex[] = "Brindlewright\\index.htm";
// The folders of the tree with pages, in the order the start page lists
// them. A folder of sources without pages, and lib\up, a link back up the
// tree that run-e2e.sh made, are not among them.
const std::vector<std::string> kTreeFolders = {"caf\xe9", "lib", "lib\\sub dir", "R&D #1 50%"};

// A folder's path from the start page as a link spells it: each part's
// UTF-8 bytes, all but letters, digits and -._~ as %XX.
std::string LinkTo(const std::string& folder)
{
    std::string link = "../";
    wchar_t wide[MAX_PATH] = {0};
    char utf8[3 * MAX_PATH] = {0};
    if (!MultiByteToWideChar(CP_ACP, 0, folder.c_str(), -1, wide, MAX_PATH) ||
        !WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr))
        return link;
    for (const char* c = utf8; *c != '\0'; ++c) {
        char escaped[4];
        snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(*c));
        bool plain = isalnum(static_cast<unsigned char>(*c)) || strchr("-._~", *c) != nullptr;
        link += *c == '\\' ? std::string("/") : plain ? std::string(1, *c) : std::string(escaped);
    }
    return link + "/Brindlewright/index.htm";
}

std::string Entities(const std::string& text)
{
    std::string shown;
    for (char c : text)
        shown += c == '&' ? std::string("&amp;") : std::string(1, c);
    return shown;
}

}  // namespace

bool ExpectStartPage(const std::string& top, const std::vector<std::string>& folders)
{
    std::string start;
    if (!ReadWholeFile(top + kBelowIndex, &start))
        return Fail("no start page %s%s", top.c_str(), kBelowIndex);
    size_t at = start.find("<br><b><i>Folders below</i></b><br>");
    if (at == std::string::npos)
        return Fail("the start page has no folders below");
    for (const std::string& folder : folders) {
        std::string link = "<a href=\"" + LinkTo(folder) + "\">" + Entities(folder) + "</a> (";
        at = start.find(link, at);
        if (at == std::string::npos)
            return Fail("the start page does not link %s as %s, in its place", folder.c_str(), link.c_str());
        std::string index, up = "Start page: <a href=\"../";
        for (char c : folder)
            up += c == '\\' ? "../" : "";
        up += "../Brindlewright/index.htm\">";
        if (!ReadWholeFile(top + folder + "\\" + kBelowIndex, &index) || index.find(up) == std::string::npos)
            return Fail("the index of %s does not link up to the start page", folder.c_str());
    }
    size_t links = 0;
    for (size_t link = start.find("/Brindlewright/index.htm\">"); link != std::string::npos;
         link = start.find("/Brindlewright/index.htm\">", link + 1))
        ++links;
    return links == folders.size() ? true : Fail("the start page links %zu folders, not %zu", links, folders.size());
}

bool TreeStartPage()
{
    std::string top = MakeCaseFolder(kTree, {});
    MakeCaseFolder("cl start page\\caf\xe9", {"list.cpp"});
    MakeCaseFolder("cl start page\\lib", {"list.cpp"});
    MakeCaseFolder("cl start page\\lib\\sub dir", {"helpers.c"});
    MakeCaseFolder("cl start page\\R&D #1 50%", {"parser.h"});
    MakeCaseFolder("cl start page\\untagged", {"untagged.cpp"});
    CommandRun run;
    return RunCommand("/q /s " + Quoted(Bare(top)), &run) &&
           ExpectRun(run, 0,
                     UntaggedWarnings(top + "untagged\\") + "index: " + top + kBelowIndex + "\r\n" +
                         Formatted(kSummaryAllFine, 6, 4) + "warnings: 3\r\n",
                     false) &&
           ExpectStartPage(top, kTreeFolders) && ExpectPages(top + "lib\\sub dir\\", {"Trim.html"}) &&
           (FolderExists(top + "untagged\\Brindlewright") ? Fail("a folder without pages got an index") : true);
}

namespace {

// What tells a file written again from one left as it was: its file index
// and its last write.
struct FileStamp {
    std::string path;
    unsigned long long index;
    unsigned long long written;
};

// Every file of the output folders below folder, each dated back to 2001
// first, so that one written again bears a later time whatever the clock's
// resolution; false when one could not be read.
bool StampOutputsBelow(const std::string& folder, bool inOutput, std::vector<FileStamp>* stamps)
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool read = true;
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            read = StampOutputsBelow(path + "\\", inOutput || name == "Brindlewright", stamps) && read;
            continue;
        }
        if (!inOutput)
            continue;
        HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
        const FILETIME old = {0, 0x01C07A00};  // early in 2001
        BY_HANDLE_FILE_INFORMATION info;
        bool stamped = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &old) &&
                       GetFileInformationByHandle(file, &info);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (!stamped) {
            read = false;
            continue;
        }
        stamps->push_back({path, (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                           (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                               info.ftLastWriteTime.dwLowDateTime});
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return read;
}

}  // namespace

// A second /s over a tree that has not changed leaves every page, index,
// start page and list as it was, and says so.
bool SecondTreeRunLeavesFilesAsTheyWere()
{
    std::string top = MakeCaseFolder("cl again", {"list.cpp"});
    MakeCaseFolder("cl again\\lib", {"helpers.c"});
    std::string output = "index: " + top + kBelowIndex + "\r\n" + Formatted(kSummaryAllFine, 3, 2);
    CommandRun first, second;
    std::vector<FileStamp> before, after;
    if (!RunCommand("/q /s " + Quoted(Bare(top)), &first) || !ExpectRun(first, 0, output, false) ||
        !StampOutputsBelow(top, false, &before))
        return false;
    if (before.size() != 6)  // three pages, an index in each folder and the list of functions
        return Fail("%u files in the output folders, expected 6", static_cast<unsigned>(before.size()));
    if (!RunCommand("/q /s " + Quoted(Bare(top)), &second) ||
        !ExpectRun(second, 0, output + Formatted(kUnchanged, 3, 3), false) || !StampOutputsBelow(top, false, &after))
        return false;
    for (size_t i = 0; i < before.size(); ++i) {
        if (i >= after.size() || after[i].path != before[i].path || after[i].index != before[i].index ||
            after[i].written != before[i].written)
            return Fail("%s was written again", before[i].path.c_str());
    }
    return true;
}

// A later run over one file of the top, without /s: the start page keeps
// the way down and gains the file's page.
bool LaterCommandLineKeepsTheWayDown()
{
    std::string top = MakeCaseFolder(kTree, {"helpers.c"});
    CommandRun run;
    std::string start;
    return RunCommand(Quoted(top + "helpers.c"), &run) && ExpectRun(run, 0, Formatted(kSummaryAllFine, 1, 1), true) &&
           ExpectMessage(run.message, kGenerated, false) && ExpectStartPage(top, kTreeFolders) &&
           ReadWholeFile(top + kBelowIndex, &start) &&
           (start.find("<a href=\"Trim.html\">Trim</a>") != std::string::npos ? true : Fail("the top's page is not linked"));
}

// A file where the start page's folder would go: the folders below get
// their pages and indexes, the start page is told as not written.
bool StartPageInTheWay()
{
    std::string top = MakeCaseFolder("cl start page blocked", {});
    MakeCaseFolder("cl start page blocked\\lib", {"helpers.c"});
    if (!CopyFileA((g_data + "notes.txt").c_str(), (top + "Brindlewright").c_str(), FALSE))
        return Fail("cannot put a file named Brindlewright in the way");
    CommandRun run;
    // The tree's list of functions would go beside the start page, and is told too.
    std::string output = "not written: " + top + kBelowIndex + " (a file in the way)\r\nnot written: " + top +
                         "Brindlewright\\functions.htm (a file in the way)\r\n" + Formatted(kSummaryAllFine, 1, 1);
    return RunCommand("/s " + Quoted(Bare(top)), &run) && ExpectRun(run, 1, output, true) &&
           ExpectMessage(run.message, std::string(kGenerated) + "\nThe index page index.htm could not be written.", true) &&
           ExpectPages(top + "lib\\", {"Trim.html"});
}

// Folders that differ in letter case only, and names that end in a dot or
// a space, each a folder of its own with its own pages; a name the code
// page cannot spell is in its folder's index, as the report names it. Made
// by run-e2e.sh: only the Unix side can make them all.
bool NamesAsTheDiskListsThem()
{
    std::string top = g_work + "cl unix names\\";
    if (!FolderExists(top))
        return true;  // not under Wine
    CommandRun run;
    std::string index;
    if (!RunCommand("/q /s " + Quoted(Bare(top)), &run) ||
        !ExpectRun(run, 1,
                   "not read: " + top + "??.cpp (the name has characters outside the ANSI code page)\r\n"
                   "index: " + top + "Brindlewright\\index.htm\r\n"
                   "pages written: 7, output folders: 6, pages not written: 0, files not read: 1\r\n",
                   false))
        return false;
    if (!ExpectStartPage(top, {"lib", "lib ", "lib.", "Sub", "sub"}))
        return false;
    for (const char* page : {"Sub\\Brindlewright\\UpperX.html", "sub\\Brindlewright\\LowerX.html",
                             "sub\\Brindlewright\\LowerY.html"}) {
        std::string bytes;
        if (!ReadWholeFile(top + page, &bytes))
            return Fail("no page %s", page);
    }
    if (!ReadWholeFile(top + kBelowIndex, &index) || index.find("<i>Files that could not be read</i>") == std::string::npos ||
        index.find(">??.cpp</font>") == std::string::npos)
        return Fail("the index does not list ??.cpp among the files not read");
    return true;
}

// Warnings about tags, as an author and a CI read them: the lines in the
// compilers' form, GitHub's workflow commands, a SARIF log (which
// tests/e2e/run-e2e.sh checks against the schema), a baseline that tells
// only what is new, /WX and /W0. A run's message box says what it said.
bool TagWarningsForTheAuthorAndACi()
{
    const std::string folder = MakeCaseFolder("cl warnings", {});
    const std::string source = folder + "a.c";
    const std::string tags = "// @param early\r\n// @function Count\r\n// @returns the count\r\n"
                             "/*! @abstract Counts. */\r\n\t.type count,@function\r\n// @function Count\r\n";
    const std::string sums = "pages written: 3, output folders: 1, pages not written: 0, files not read: 0\r\n";
    const std::string lines[] = {
        source + "(1): warning BW103: \"@param\" before any \"@function\": ignored",
        source + "(3): warning BW101: \"@returns\" is read as \"@return\" followed by \"s\"",
        source + "(4): warning BW102: \"@abstract\" is not a tag of this program; the line is ignored",
        source + "(5): warning BW104: \"@function\" without a name: the page is \".html\"",
        source + "(5): warning BW105: \"@function\" in the middle of the line starts a page without a name",
        source + "(6): warning BW106: \"Count\" is also at a.c(2); this page is \"Count (2).html\"",
    };
    const char* github[] = {
        "::warning file=cl warnings/a.c,line=1,title=BW103::\"@param\" before any \"@function\": ignored",
        "::warning file=cl warnings/a.c,line=3,title=BW101::\"@returns\" is read as \"@return\" followed by \"s\"",
        "::warning file=cl warnings/a.c,line=4,title=BW102::\"@abstract\" is not a tag of this program; the line is ignored",
        "::warning file=cl warnings/a.c,line=5,title=BW104::\"@function\" without a name: the page is \".html\"",
        "::warning file=cl warnings/a.c,line=5,title=BW105::\"@function\" in the middle of the line starts a page "
        "without a name",
        "::warning file=cl warnings/a.c,line=6,title=BW106::\"Count\" is also at a.c(2); this page is \"Count (2).html\"",
    };
    std::string told, withGitHub;
    for (size_t i = 0; i < 6; ++i) {
        told += lines[i] + "\r\n";
        withGitHub += lines[i] + "\r\n" + github[i] + "\r\n";
    }
    (void)SetEnvironmentVariableA("GITHUB_ACTIONS", nullptr);  // the program inherits the driver's
    CommandRun plain, actions;
    if (!WriteWholeFile(source, tags) || !RunCommand("/q " + Quoted(Bare(folder)), &plain) ||
        !ExpectRun(plain, 0, told + sums + "warnings: 6\r\n", false))
        return false;
    // Each run from no output folder, so that none leaves the pages as the one before wrote them.
    RemoveOutput(folder);
    (void)SetEnvironmentVariableA("GITHUB_ACTIONS", "true");
    bool ran = RunCommand("/q /SARIF:warnings.sarif " + Quoted(Bare(folder)), &actions);
    (void)SetEnvironmentVariableA("GITHUB_ACTIONS", nullptr);
    if (!ran || !ExpectRun(actions, 0, withGitHub + sums + "warnings: 6\r\n", false))
        return false;

    // The first run's report as the baseline; the source moves down a line
    // and gains one warning, the only one told.
    const std::string baseline = g_work + "cl warnings.baseline";
    CommandRun known, quiet, unreadable;
    const std::string moved = "\r\n" + tags + "// @remarks none\r\n";
    const std::string fresh = source + "(8): warning BW101: \"@remarks\" is read as \"@remark\" followed by \"s\"\r\n";
    RemoveOutput(folder);
    if (!WriteWholeFile(baseline, plain.output) || !WriteWholeFile(source, moved) ||
        !RunCommand("/q /WX " + Quoted("/BASELINE:" + baseline) + " " + Quoted(Bare(folder)), &known) ||
        !ExpectRun(known, 5, fresh + sums + "warnings: 1\r\n", false))
        return false;
    RemoveOutput(folder);
    if (!RunCommand("/W0 /WX " + Quoted(Bare(folder)), &quiet) || !ExpectRun(quiet, 0, sums, true) ||
        !ExpectMessage(quiet.message, kGenerated, false))
        return false;
    if (!RunCommand("/q /BASELINE:gone.txt " + Quoted(Bare(folder)), &unreadable))
        return false;
    if (unreadable.exitCode != 3 ||
        !StartsWith(unreadable.output, "Brindlewright: the baseline gone.txt cannot be read (no such file)\r\n"))
        return Fail("an unreadable baseline gives %lu and \"%s\"", unreadable.exitCode, Shown(unreadable.output).c_str());
    return true;
}

}  // namespace e2e
