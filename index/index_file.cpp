// An index's file, whole or absent.

#include "index_file.h"

#include "output_file.h"
#include "text_writer.h"

// Writes one finished text through an output file and a text writer, and drops old leftovers
// afterwards.
bool WriteIndexFile(const char* path, const std::string& text, PlatformFolder* folder, NotWrittenReason* problem)
{
    OutputFile file;
    if (!OpenOutputFile(path, false, folder, &file, problem, false))
        return false;
    TextWriter writer;
    StartTextToFile(&writer, &file);
    WriteText(&writer, text.c_str());
    bool whole = FinishTextWriter(&writer);
    if (!whole)
        *problem = ReasonOfProblem(writer.problem);
    // Gets the file even when writing failed; whole says which.
    bool written = PutOutputFile(path, folder, &file, whole, problem);
    // With 5 pages tried, 1 failed and 4 unchanged, 4 > 4 is false.
    bool pagesWritten = g_pagesTried - g_pagesFailed > RunSoFar().pagesUnchanged;
    if (!(written && file.unchanged) || pagesWritten)
        PlatformRemoveLeftovers(folder);
    return written;
}
