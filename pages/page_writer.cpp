#include "page_writer.h"

#include "file_names.h"
#include "platform.h"

#include <cstring>

char g_pagePath[kPagePathSize];
const char* g_titlePrefix;

namespace {

const char kPageExtension[] = ".html";

const char kHeaderTemplate[] =
    "<html>\n<head><title>%s - %s</title></head>\n<body>\n<p  style=\"font-size: 12pt\">\n"
    "<font style=\"font-size: 14pt\"><b>%s</b></font><br>\n";
const char kAuthorTemplate[] = "<font style=\"font-size: 9pt\">%s</font><br>\n";
const char kDescriptionTemplate[] = "<br>%s<br>\n";
const char kParametersHeading[] = "<br><b>Parameters:</b><br>\n";
const char kReturnValueHeading[] = "<br><b>Return Value:</b><br>\n";
const char kItemTemplate[] = "<font style=\"margin-left: 30px\">%s</font><br>\n";
const char kRemarksHeading[] = "<br><b>Remarks:</b><br>\n";
const char kRemarkTemplate[] = "%s<br>\n";
const char kFooter[] = "<br></p>\n</body>\n</html>\n";

// Appends text to g_pagePath at *length; false when it would not fit.
bool AppendToPagePath(size_t* length, const char* text)
{
    size_t count = strlen(text);
    if (count >= sizeof g_pagePath - *length)
        return false;
    memcpy(g_pagePath + *length, text, count + 1);
    *length += count;
    return true;
}

// Creates the folder that path names a file in. No memory is asked for: a
// writer thread calls it, and the run goes on when memory runs out.
void CreateOutputFolder(const char* path)
{
    char folder[kPagePathSize];
    size_t length = static_cast<size_t>(strrchr(path, '\\') + 1 - path);
    if (length >= sizeof folder)
        return;
    memcpy(folder, path, length);
    folder[length] = '\0';
    (void)PlatformCreateFolder(folder);  // existing is the usual case
}

void WritePiece(Page* page, const char* format, const char* text)
{
    if (page->open)
        WriteTemplate(&page->writer, format, &text);
}

}  // namespace

char* SanitizePageName(char* text)
{
    for (char* p = text; *p != '\0'; ++p) {
        // No Windows file system holds a control character in a name: a tab
        // left behind a name, or a CR of a CR CR LF line end, would lose the
        // page.
        if (static_cast<unsigned char>(*p) < 32) {
            *p = '_';
            continue;
        }
        switch (*p) {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            *p = '_';
            break;
        default:
            break;
        }
    }
    return text;
}

bool BuildPagePath(const char* name)
{
    size_t length = 0;
    g_pagePath[0] = '\0';
    if (g_folderPrefix == nullptr || g_folderPrefix[0] == '\0')
        return false;  // never write relative to wherever the process stands
    if (!AppendToPagePath(&length, g_folderPrefix) || !AppendToPagePath(&length, kOutputFolderName) ||
        !AppendToPagePath(&length, "\\"))
        return false;

    size_t fileStart = length;
    if (!AppendToPagePath(&length, name) || !AppendToPagePath(&length, kPageExtension))
        return false;
    char* fileName = SanitizePageName(g_pagePath + fileStart);
    if (IsReservedDeviceName(fileName)) {
        if (length + 1 >= sizeof g_pagePath)
            return false;
        memmove(fileName + 1, fileName, length - fileStart + 1);
        fileName[0] = '_';
        ++length;
    }
    return length - PathPrefixLength(g_pagePath) <= static_cast<size_t>(kMaxPagePathLength);
}

std::string DescribePagePath(const char* name)
{
    if (BuildPagePath(name))
        return g_pagePath;
    std::string fileName = std::string(name) + kPageExtension;
    SanitizePageName(&fileName[0]);
    return OutputFolderPath() + fileName;
}

bool OpenPage(Page* page, const char* name)
{
    page->open = false;
    return BuildPagePath(name) && OpenPageAtPath(page);
}

bool OpenPageAtPath(Page* page)
{
    page->inMemory = false;
    page->partsSent = false;
    PlatformFile file = OpenPageFile(g_pagePath, &g_outputFolderMade);
    page->open = file != kNoPlatformFile;
    if (page->open)
        StartTextToFile(&page->writer, file);
    return page->open;
}

void StartPageInMemory(Page* page)
{
    page->inMemory = true;
    page->partsSent = false;
    page->bytes.clear();
    StartTextInMemory(&page->writer, &page->bytes);
    page->open = true;
}

bool MovePageToItsFile(Page* page)
{
    if (!OpenPageAtPath(page))
        return false;
    // The bytes are a file's already, their line ends translated.
    if (!PlatformWriteFile(page->writer.platformFile, page->bytes.data(), page->bytes.size()))
        page->writer.failed = true;
    page->bytes.clear();
    return true;
}

PlatformFile OpenPageFile(const char* path, bool* folderMade)
{
    // Making the folder costs a system call; before every page of a run with
    // thousands of them that is a good part of the run. So it is made on the
    // writer's first page and after a page failed to open, and made again
    // with one more try when an open fails although it was made.
    bool made = *folderMade;
    if (!made)
        CreateOutputFolder(path);
    PlatformFile file = PlatformCreateFile(path);
    if (file == kNoPlatformFile && made) {
        CreateOutputFolder(path);
        file = PlatformCreateFile(path);
    }
    *folderMade = file != kNoPlatformFile;
    return file;
}

bool WritePageFile(const char* path, const std::string& bytes, bool* folderMade, bool* opened)
{
    PlatformFile file = OpenPageFile(path, folderMade);
    *opened = file != kNoPlatformFile;
    if (!*opened)
        return false;
    bool whole = PlatformWriteFile(file, bytes.data(), bytes.size());
    if (PlatformCloseFile(file) && whole)
        return true;
    (void)PlatformRemoveFile(path);  // a page cut short is worse than none
    return false;
}

void WritePageHeader(Page* page, const char* name)
{
    if (!page->open)
        return;
    const char* texts[] = {g_titlePrefix, name, name};
    WriteTemplate(&page->writer, kHeaderTemplate, texts);
}

void WriteAuthorLine(Page* page, const char* text) { WritePiece(page, kAuthorTemplate, text); }
void WriteDescriptionLine(Page* page, const char* text) { WritePiece(page, kDescriptionTemplate, text); }
void WriteParametersHeading(Page* page) { WritePiece(page, kParametersHeading, nullptr); }
void WriteReturnValueHeading(Page* page) { WritePiece(page, kReturnValueHeading, nullptr); }
void WriteItemLine(Page* page, const char* text) { WritePiece(page, kItemTemplate, text); }
void WriteRemarksHeading(Page* page) { WritePiece(page, kRemarksHeading, nullptr); }
void WriteRemarkLine(Page* page, const char* text) { WritePiece(page, kRemarkTemplate, text); }

void WritePageFooter(Page* page) { WritePiece(page, kFooter, nullptr); }

bool ClosePageFile(Page* page)
{
    page->open = false;
    if (FinishTextWriter(&page->writer))
        return true;
    (void)PlatformRemoveFile(g_pagePath);  // a page cut short is worse than none
    return false;
}

bool FinishPage(Page* page)
{
    if (!page->open)
        return false;
    WritePageFooter(page);
    return ClosePageFile(page);
}
