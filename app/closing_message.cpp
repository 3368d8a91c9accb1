#include "closing_message.h"

#include "page_writer.h"
#include "selection.h"

#include <cstdio>

void ComposeClosingMessage(ClosingMessage* message)
{
    char* text = message->text;
    const size_t size = sizeof message->text;
    int length;
    message->warning = false;

    if (!g_tagsFound) {
        length = snprintf(text, size, "No tags found in the selected files.\n -> Could not generate html-files!");
    } else if (g_pagesFailed == 0) {
        length = snprintf(text, size, "Html-files generated.");
    } else {
        length = snprintf(text, size, "Could not write %d of %d html-files to\n%s%s\\", g_pagesFailed, g_pagesTried,
                          g_folderPrefix != nullptr ? g_folderPrefix : "", kOutputFolderName);
        message->warning = true;
    }

    if (g_filesNotScanned > 0 && length >= 0 && static_cast<size_t>(length) < size) {
        snprintf(text + length, size - static_cast<size_t>(length), "\n%d of the selected files could not be read.",
                 g_filesNotScanned);
        message->warning = true;
    }
}
