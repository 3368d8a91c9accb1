// The tag warnings in the forms a command line's user and a CI read: report
// lines, workflow commands, a baseline's matches and the SARIF log.

#include "warning_report.h"

#include "file_names.h"
#include "output_file.h"
#include "paths.h"
#include "platform.h"
#include "version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// What each warning is about, for the SARIF log's rules; the README tells
// the same at length.
struct WarningRule {
    int id;
    const char* name;
    const char* summary;
    const char* mend;
};

const WarningRule kRules[] = {
    {kWarnReadAsShorterTag, "TagReadAsShorterTag",
     "A word that starts with a tag is read as that tag, and the rest of the word as its text.",
     "Put a blank, a tab or a colon right behind the tag, or use the tag the program knows (@return, not @returns)."},
    {kWarnNoTagOfOurs, "NotATag",
     "The comment starts with an @ word that is no tag of this program, in that letter case: the line is ignored.",
     "Use one of @function, @author&date, @description, @param, @return and @remark, in lower case, or leave it as "
     "a line that no page shows."},
    {kWarnNoPageOpen, "TagWithoutPage",
     "A tag line with no page to go to: before the file's first @function, or after a page that could not be "
     "opened.",
     "Put the line below the @function line of its page."},
    {kWarnNameMissing, "FunctionWithoutName",
     "A @function line without a name, or whose name ends in blanks, which the page's name and file name keep.",
     "Write the function's name right behind @function, with nothing behind it."},
    {kWarnTagInMidLine, "TagInMidLine",
     "The tag that decides the line stands behind other text, not at the start of the comment.",
     "Start the comment with the tag; in prose, write the word without its @."},
    {kWarnNameTaken, "PageNameNumbered",
     "An earlier page of the same run has this page's file name, so this page's file name is numbered.",
     "Nothing is lost: both pages are written and indexed. To give the page a name of its own, name the "
     "function with its class or file (CList::Add), or run the folders apart."},
};

std::string IdOf(int id) { return "BW" + std::to_string(id); }

const WarningRule* RuleOf(int id)
{
    for (const WarningRule& rule : kRules) {
        if (rule.id == id)
            return &rule;
    }
    return nullptr;
}

// The path as a baseline compares it: from currentFolder when below it,
// parts split by backslashes, letters folded.
std::string ComparedPath(const std::string& path, const std::string& currentFolder)
{
    std::string compared = PathFromFolder(path, currentFolder);
    for (char& c : compared)
        c = c == '/' ? '\\' : c;
    compared = FoldedFileName(compared);
    for (char& c : compared)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return compared;
}

// What a baseline line and a warning are compared by: the path as above and
// everything behind "(<line>): ", with the numbers of lines it names too
// taken out ("is also at OSArray.h(120)"), since they move with the source.
std::string BaselineKey(const std::string& path, const std::string& rest, const std::string& currentFolder)
{
    std::string key = ComparedPath(path, currentFolder) + '\n';
    for (size_t i = 0; i < rest.size(); ++i) {
        key += rest[i];
        if (rest[i] != '(')
            continue;
        size_t end = i + 1;
        while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9')
            ++end;
        if (end > i + 1 && end < rest.size() && rest[end] == ')')
            i = end - 1;  // the digits go, the ')' comes next
    }
    return key;
}

// The key of a line of a baseline; false when it is no warning line.
bool KeyOfLine(std::string line, const std::string& currentFolder, std::string* key)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    static const char kMark[] = "): warning BW";
    size_t mark = line.find(kMark);
    if (mark == std::string::npos)
        return false;
    size_t open = mark;
    while (open > 0 && line[open - 1] >= '0' && line[open - 1] <= '9')
        --open;
    if (open == mark || open == 0 || line[open - 1] != '(')
        return false;
    *key = BaselineKey(line.substr(0, open - 1), line.substr(mark + 3), currentFolder);
    return true;
}

std::string KeyOfWarning(const TagWarning& warning, const std::string& currentFolder)
{
    return BaselineKey(warning.source, "warning " + IdOf(warning.id) + ": " + warning.text, currentFolder);
}

// Whether bytes are UTF-8 as a whole: no overlong forms, no surrogates,
// nothing cut short.
bool IsUtf8(const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        size_t more = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                    : lead >= 0xF0 && lead <= 0xF4 ? 3 : 4;
        if (more == 4 || (more > 0 && i + more >= bytes.size()))
            return false;
        for (size_t k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        unsigned char second = more > 0 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return false;
        i += more + 1;
    }
    return true;
}

// Bytes of Windows-1252 in UTF-8, the bytes it leaves undefined as U+FFFD.
std::string Windows1252AsUtf8(const std::string& text)
{
    static const unsigned short kFrom80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    std::string utf8;
    for (char c : text) {
        unsigned byte = static_cast<unsigned char>(c);
        unsigned code = byte >= 0x80 && byte < 0xA0 ? kFrom80[byte - 0x80] : byte;
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | code >> 6);
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | code >> 12);
            utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

// Text as UTF-8, which JSON is written in: as it stands when it is UTF-8
// already (a source in UTF-8), else read in the ANSI code page; where the
// system gives no UTF-8 for it (natively, where names are bytes), read as
// Windows-1252, as the pages are.
std::string AsUtf8(const std::string& text)
{
    if (IsUtf8(text))
        return text;
    std::string converted;
    if (PlatformLinkBytes(text, &converted) && IsUtf8(converted))
        return converted;
    return Windows1252AsUtf8(text);
}

// A JSON string of text, quoted.
std::string Json(const std::string& text)
{
    std::string json = "\"";
    for (char c : AsUtf8(text)) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", byte);
            json += escape;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

// A path with '/' between its parts, as a URI spells it: every byte but
// letters, digits, "-._~" and "/" percent-encoded, from its UTF-8 form; and
// ':' too in a relative one, where it would read as a scheme's end.
std::string UriPath(const std::string& path, bool absolute = false)
{
    std::string uri;
    for (char c : AsUtf8(path)) {
        unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            (c != '\0' && strchr("-._~/", c) != nullptr) || (absolute && c == ':')) {
            uri += c;
        } else if (c == '\\') {
            uri += '/';
        } else {
            char escape[4];
            snprintf(escape, sizeof escape, "%%%02X", byte);
            uri += escape;
        }
    }
    return uri;
}

// The file URI of a full path: file:///C:/src/, file://server/share/,
// file:///home/me/.
std::string FileUri(const std::string& full)
{
    std::string path = UriPath(full, true);
    if (path.compare(0, 2, "//") == 0)
        return "file:" + path;
    return path.compare(0, 1, "/") == 0 ? "file://" + path : "file:///" + path;
}

// Where source's path from folder starts in it; 0 when it is not below
// folder.
size_t BelowStart(const std::string& source, const std::string& folder)
{
    std::string top = folder;
    while (top.size() > 1 && IsPathSeparator(top.back()))
        top.pop_back();
    if (top.empty())
        return 0;
    bool root = IsPathSeparator(top.back());  // "/", or "C:\" kept whole
    size_t start = top.size() + (root ? 0 : 1);
    if (source.size() <= start || (!root && !IsPathSeparator(source[top.size()])) ||
        !SameFileName(source.substr(0, top.size()), top))
        return 0;
    return start;
}

// A folder's file URI, which ends in '/'.
std::string FolderUri(std::string folder)
{
    while (!folder.empty() && IsPathSeparator(folder.back()))
        folder.pop_back();
    return FileUri(folder + "/");
}

bool IsBelow(const std::string& source, const std::string& currentFolder)
{
    return BelowStart(source, currentFolder) > 0;
}

}  // namespace

namespace {

// Appends the decimal digits of number.
void AppendNumber(std::string* text, unsigned long long number)
{
    char digits[24];
    char* start = digits + sizeof digits;
    do {
        *--start = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    text->append(start, static_cast<size_t>(digits + sizeof digits - start));
}

// No formatting function: this is done 100,000 times for a tree that has
// that many warnings.
void AppendWarningLine(std::string* lines, const TagWarning& warning)
{
    *lines += warning.source;
    *lines += '(';
    AppendNumber(lines, warning.line);
    *lines += "): warning BW";
    AppendNumber(lines, static_cast<unsigned long long>(warning.id));
    *lines += ": ";
    *lines += warning.text;
}

}  // namespace

std::string WarningLine(const TagWarning& warning)
{
    std::string line;
    AppendWarningLine(&line, warning);
    return line;
}

void AppendWarningLines(std::string* lines, const TagWarning* first, const TagWarning* last, const WarningForm& form)
{
    const size_t kLineParts = 48;  // the number, the id and the marks around them, and the line end
    size_t size = lines->size();
    for (const TagWarning* warning = first; warning != last; ++warning)
        size += (warning->source.size() + warning->text.size() + kLineParts) * (form.workflowCommands ? 2 : 1);
    lines->reserve(size + 4096);  // and the rest of a report, as a rule
    for (const TagWarning* warning = first; warning != last; ++warning) {
        AppendWarningLine(lines, *warning);
        *lines += "\r\n";
        if (form.workflowCommands) {
            *lines += WorkflowCommandLine(*warning, form.currentFolder);
            *lines += "\r\n";
        }
    }
}

std::string WorkflowCommandLine(const TagWarning& warning, const std::string& currentFolder)
{
    // A workflow command ends at its line's end; its message takes %, CR and
    // LF escaped, and its properties ',' and ':' too.
    auto escaped = [](const std::string& text, bool property) {
        std::string out;
        for (char c : text) {
            if (c == '%')
                out += "%25";
            else if (c == '\r')
                out += "%0D";
            else if (c == '\n')
                out += "%0A";
            else if (property && c == ',')
                out += "%2C";
            else if (property && c == ':')
                out += "%3A";
            else
                out += c;
        }
        return out;
    };
    return "::warning file=" + escaped(PathFromFolder(warning.source, currentFolder), true) +
           ",line=" + std::to_string(warning.line) + ",title=" + IdOf(warning.id) + "::" + escaped(warning.text, false);
}

std::string PathFromFolder(const std::string& source, const std::string& currentFolder)
{
    std::string path = source.substr(BelowStart(source, currentFolder));
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    return path;
}

WarningForm WarningFormHere()
{
    WarningForm form;
    const char* actions = getenv("GITHUB_ACTIONS");
    form.workflowCommands = actions != nullptr && strcmp(actions, "true") == 0;
    if (!PlatformFullPath(".", &form.currentFolder))
        form.currentFolder.clear();  // every path is then given in full
    return form;
}

bool ReadBaseline(const std::string& path, std::vector<std::string>* lines, std::string* why)
{
    PathKind kind = PlatformPathKind(path.c_str());
    FILE* file = kind == kPathFile ? PlatformOpenFile(path.c_str(), "rb") : nullptr;
    if (file == nullptr) {
        *why = kind == kPathMissing ? "no such file" : kind == kPathFolder ? "a folder" : kind == kPathOther
                   ? "a pipe or a device, not a file" : "it cannot be opened";
        return false;
    }
    std::string text;
    char block[64 * 1024];
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) {
        *why = "it cannot be read";
        return false;
    }
    lines->clear();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        lines->push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

void DropKnownWarnings(const std::vector<std::string>& baseline, const std::string& currentFolder, RunTotals* totals)
{
    if (baseline.empty())
        return;
    std::unordered_map<std::string, int> known;  // each key, and how many lines give it
    for (const std::string& line : baseline) {
        std::string key;
        if (KeyOfLine(line, currentFolder, &key))
            ++known[key];
    }
    std::vector<TagWarning> kept;
    for (TagWarning& warning : totals->warnings) {
        auto found = known.find(KeyOfWarning(warning, currentFolder));
        if (found != known.end() && found->second > 0) {
            --found->second;
            --totals->warningCount;
        } else {
            kept.push_back(std::move(warning));
        }
    }
    totals->warnings = std::move(kept);
}

std::string ComposeSarifLog(const RunTotals& totals, const std::string& currentFolder)
{
    std::string log =
        "{\n"
        "  \"$schema\": \"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json\",\n"
        "  \"version\": \"2.1.0\",\n"
        "  \"runs\": [\n"
        "    {\n"
        "      \"tool\": {\n"
        "        \"driver\": {\n"
        "          \"name\": \"Brindlewright\",\n"
        "          \"version\": \"" BRINDLEWRIGHT_VERSION_TEXT "\",\n"
        "          \"rules\": [";
    for (const WarningRule& rule : kRules) {
        log += std::string(&rule == kRules ? "\n" : ",\n") + "            {\"id\": " + Json(IdOf(rule.id)) +
               ", \"name\": " + Json(rule.name) + ", \"shortDescription\": {\"text\": " + Json(rule.summary) +
               "}, \"help\": {\"text\": " + Json(rule.mend) + "}, \"defaultConfiguration\": {\"level\": \"warning\"}}";
    }
    log += "\n          ]\n        }\n      },\n";
    if (!currentFolder.empty())
        log += "      \"originalUriBaseIds\": {\"SRCROOT\": {\"uri\": " + Json(FolderUri(currentFolder)) + "}},\n";
    log += "      \"results\": [";
    bool first = true;
    for (const TagWarning& warning : totals.warnings) {
        const WarningRule* rule = RuleOf(warning.id);
        std::string location = IsBelow(warning.source, currentFolder)
                                   ? "\"uri\": " + Json(UriPath(PathFromFolder(warning.source, currentFolder))) +
                                         ", \"uriBaseId\": \"SRCROOT\""
                                   : "\"uri\": " + Json(FileUri(warning.source));
        log += std::string(first ? "\n" : ",\n") + "        {\"ruleId\": " + Json(IdOf(warning.id)) +
               (rule != nullptr ? ", \"ruleIndex\": " + std::to_string(rule - kRules) : std::string()) +
               ", \"level\": \"warning\", \"message\": {\"text\": " + Json(warning.text) +
               "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {" + location +
               "}, \"region\": {\"startLine\": " + std::to_string(warning.line) + "}}}]}";
        first = false;
    }
    log += first ? "]\n" : "\n      ]\n";
    log += "    }\n  ]\n}\n";
    return log;
}

bool WriteSarifLog(const std::string& path, const std::string& log, std::string* line)
{
    std::string full;
    if (!PlatformFullPath(path.c_str(), &full) || full.empty() || IsPathSeparator(full.back())) {
        *line = NotWrittenLine(path, kPathTooLong);
        return false;
    }
    // The output files' own way: a temporary in the folder, renamed over the
    // file, never through a link.
    size_t last = full.find_last_of("\\/");
    std::string target = full.substr(0, last) + "\\" + full.substr(last + 1);
    PlatformFolder folder;
    OutputFile file;
    NotWrittenReason problem = kNoReason;
    bool done = false;
    if (OpenOutputFile(target.c_str(), false, &folder, &file, &problem, false)) {
        bool whole = PlatformWriteFile(file.file, log.data(), log.size());
        whole = PlatformCloseFile(file.file) && whole;
        done = PutOutputFile(target.c_str(), &folder, &file, whole, &problem);
    }
    PlatformCloseOutputFolder(&folder);
    if (!done)
        *line = NotWrittenLine(path, problem);
    return done;
}

void FinishWarnings(const WarningSwitches& switches, const WarningForm& form, RunTotals* totals)
{
    if (switches.silent) {
        totals->warnings.clear();
        totals->warningCount = 0;
    }
    DropKnownWarnings(switches.baseline, form.currentFolder, totals);
    if (switches.sarifPath.empty())
        return;
    std::string line;
    if (!WriteSarifLog(switches.sarifPath, ComposeSarifLog(*totals, form.currentFolder), &line))
        totals->unwrittenLog = line;
}
