/*
 * Builds the closing text in two stages: one main sentence chosen from the tags flag and the
 * failure counts, then a line each for unwritten indexes and unread files. A running length links
 * the stages. It counts the characters a text needed, not those stored, so a main text cut short
 * by the buffer also keeps later lines out. The warning flag is set apart from the text and holds
 * even when its line no longer fits.
 */
#include "closing_message.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Appends a line of format to the message; nothing when it is full.
void AppendLine(ClosingMessage* message, int* length, const char* format, ...)
{
    const size_t size = sizeof message->text;
    // A length of 2600 for the 2560 bytes means the text was already cut. Going on would also make
    // the unsigned subtraction below wrap to a huge size.
    if (*length < 0 || static_cast<size_t>(*length) >= size)
        return;
    va_list arguments;
    va_start(arguments, format);
    int more = vsnprintf(message->text + *length, size - static_cast<size_t>(*length), format, arguments);
    va_end(arguments);
    *length = more < 0 ? -1 : *length + more;
}

}  // namespace

void ComposeTotalsMessage(const RunTotals& totals, ClosingMessage* message)
{
    char* text = message->text;
    const size_t size = sizeof message->text;
    int length;
    message->warning = false;

    if (!totals.tagsFound) {
        length = snprintf(text, size, "No tags found in the selected files.\n -> Could not generate html-files!");
    } else if (totals.pagesFailed == 0) {
        length = snprintf(text, size, "Html-files generated.");
    } else if (totals.foldersWithFailures == 1) {
        // The folder comes last, so a path too long for the buffer loses its own end and not the
        // counts.
        length = snprintf(text, size, "Could not write %d of %d html-files to\n%s", totals.pagesFailed,
                          totals.pagesTried, totals.firstFailedFolder.c_str());
        message->warning = true;
    } else {
        length = snprintf(text, size, "Could not write %d of %d html-files to %d folders, the first of them\n%s",
                          totals.pagesFailed, totals.pagesTried, totals.foldersWithFailures,
                          totals.firstFailedFolder.c_str());
        message->warning = true;
    }

    // This follows whichever text was chosen, so even "Html-files generated." can come with a
    // warning.
    if (totals.indexesNotWritten > 0) {
        AppendLine(message, &length, "\nThe index page index.htm could not be written.");
        message->warning = true;
    }
    if (totals.filesNotScanned > 0) {
        AppendLine(message, &length, "\n%d of the selected files could not be read.", totals.filesNotScanned);
        message->warning = true;
    }
}
