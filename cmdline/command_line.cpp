// Parsing the command line: its switches and its paths.

#include "command_line.h"

#include "path_patterns.h"
#include "platform.h"
#include "version.h"

#include <cstring>

// Turns the program's arguments into a CommandLine in one pass, and holds the version and usage
// texts. ParseCommandLine tries each argument in turn as a misspelt path, the end of the switches,
// a known switch, an unknown switch and last a path. TakeSwitch and TakeFileSwitch write what they
// recognise straight into the line being built, and return whether the argument is used up. A
// mistake does not stop the pass: the first one stays in usageError, and the baseline file is read
// only after the pass.
const char kVersionLine[] = "Brindlewright " BRINDLEWRIGHT_VERSION_TEXT;

namespace {

// The usage behind its first line and the program's name.
const char kUsageSwitches[] =
    " [/q] [/s] PATH...\n"
    "\n"
    "  PATH  a source file, a folder (its .c .cc .cpp .cxx .c++ .h .hh .hpp .hxx\n"
    "        .h++ .inl .ipp files), or a pattern such as src\\*.cpp; the pages go\n"
    "        to the subfolder Brindlewright of the folder that holds the sources\n"
    "  /q    quiet: no message box at the end\n"
    "  /s    folders include the folders below them\n"
    "  /?    this text (also /h)\n"
    "  /version  the program's name and version (also --version)\n"
    "  --    what follows are paths, even when they start with / or -\n"
    "\n"
    "Warnings, about tags that most likely do not do what their comment meant:\n"
    "  /W0             none\n"
    "  /WX             as errors: exit code 5 when there are any\n"
    "  /SARIF:FILE     also as a SARIF 2.1.0 log, in FILE\n"
    "  /BASELINE:FILE  none of the warning lines FILE holds, such as an earlier\n"
    "                  run's (their line numbers aside)\n"
    "\n"
    "Exit codes:\n"
    "  0  every page was written and every file read\n"
    "  1  some page could not be written, or some file could not be read\n"
    "  2  no @function line was found, and nothing failed\n"
    "  3  the command line was wrong\n"
    "  4  the run was stopped by Ctrl+C or Ctrl+Break\n"
    "  5  with /WX: some tag gave a warning, and nothing else failed\n"
    "\n"
    "Without a PATH or a switch, Brindlewright opens its window.\n";

}  // namespace

std::string UsageText(const std::string& program)
{
    // The std::string comes first so that + joins text: two character arrays cannot be added.
    return std::string(kVersionLine) +
           " writes HTML reference pages from the documentation tags\nin C and C++ sources.\n\nUsage: " + program +
           kUsageSwitches;
}

namespace {

// Takes argument when it is the switch /NAME:FILE (name folded, as in
// "sarif"), with / or -, in either letter case: the file as given into
// *file. Without a file the line is wrong.
bool TakeFileSwitch(const std::string& argument, const std::string& folded, const char* name, std::string* file,
                    CommandLine* line)
{
    size_t length = strlen(name);
    // For "sarif" the length is 5: in "/sarif:out" index 6 must be the ':' and the file starts at
    // index 7. "/sarif" and "/sarif:" match with an empty file; "/sarifx" does not match.
    if (folded.compare(1, length, name) != 0 || (folded.size() > length + 1 && folded[length + 1] != ':'))
        return false;
    *file = folded.size() > length + 2 ? argument.substr(length + 2) : std::string();
    std::string bare = argument.substr(0, length + 1);
    if (file->empty() && line->usageError.empty())
        line->usageError = bare + " needs a file: " + bare + ":FILE";
    // True even without a file, so that the argument is not tried again as a path or an unknown
    // switch.
    return true;
}

// Takes argument when it is one of the known switches, in either letter case.
bool TakeSwitch(const std::string& argument, CommandLine* line)
{
    // Folding keeps every byte in its place, so positions found in folded hold in argument too,
    // from which the file is cut with its case kept.
    std::string folded = argument;
    for (char& c : folded)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (folded.size() > 1 && (folded[0] == '/' || folded[0] == '-') &&
        (TakeFileSwitch(argument, folded, "sarif", &line->warnings.sarifPath, line) ||
         TakeFileSwitch(argument, folded, "baseline", &line->warnings.baselinePath, line)))
        return true;
    if (folded == "/w0" || folded == "-w0")
        line->warnings.silent = true;
    else if (folded == "/wx" || folded == "-wx")
        line->warnings.asErrors = true;
    else if (folded == "/q" || folded == "-q")
        line->quiet = true;
    else if (folded == "/s" || folded == "-s")
        line->subfolders = true;
    else if (folded == "/?" || folded == "-?" || folded == "/h" || folded == "-h" || folded == "--help")
        line->help = true;
    else if (folded == "/version" || folded == "-version" || folded == "--version")
        line->version = true;
    else
        return false;
    return true;
}

// Whether argument names something on disk: a file, a folder, or a pattern
// whose folder is there.
bool NamesSomething(const std::string& argument)
{
    // A pattern cannot be looked up itself, so its folder is: "*.cpp" has nothing before its last
    // part and is looked for in ".".
    size_t lastPart = LastPartStart(argument);
    if (!IsPattern(argument, lastPart))
        return PlatformPathKind(argument.c_str()) != kPathMissing;
    std::string folder = lastPart > 0 ? argument.substr(0, lastPart) : ".";
    return PlatformPathKind(folder.c_str()) == kPathFolder;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, const std::vector<bool>& misspelt)
{
    CommandLine line;
    bool switchesEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Tested first, so a marked argument is never looked up on disk. The list may be shorter
        // than arguments, or empty: what lies beyond its end is not marked.
        if (i < misspelt.size() && misspelt[i]) {
            line.misspelt.push_back(argument);  // never a switch: those are ASCII
        } else if (!switchesEnded && argument == "--") {
            // The mark itself is dropped; a second "--" is then a path like any other.
            switchesEnded = true;
        } else if (!switchesEnded && TakeSwitch(argument, &line)) {
            // taken
        } else if (!switchesEnded && argument.size() > 1 && (argument[0] == '/' || argument[0] == '-') &&
                   !NamesSomething(argument)) {
            // Only the first mistake is kept. A lone "/" or "-" does not get here, being too short
            // for a switch, and becomes a path.
            if (line.usageError.empty())
                line.usageError = "unknown switch " + argument;
        } else {
            line.paths.push_back(argument);
        }
    }
    // A misspelt path counts as a path given. With /? alone this error is set beside help, so a
    // caller has to look at help first.
    if (line.usageError.empty() && line.paths.empty() && line.misspelt.empty() && !line.version)
        line.usageError = "no file or folder given";
    std::string why;
    // Left to the end because a line that is already wrong, or only asks for help, needs no
    // baseline.
    if (line.usageError.empty() && !line.help && !line.warnings.baselinePath.empty() &&
        !ReadBaseline(line.warnings.baselinePath, &line.warnings.baseline, &why))
        line.usageError = "the baseline " + line.warnings.baselinePath + " cannot be read (" + why + ")";
    return line;
}
