#include "chooser_result.h"

#include <cstring>

bool EndOneFileResult(char* result, size_t size, size_t fileOffset)
{
    const void* nul = memchr(result, '\0', size);
    if (nul == nullptr)
        return false;
    size_t firstLength = static_cast<size_t>(static_cast<const char*>(nul) - result);
    // Several files: the first name starts behind the folder's NUL, and the
    // dialog has ended the list itself.
    if (fileOffset > firstLength)
        return true;
    if (firstLength + 1 >= size)
        return false;
    result[firstLength + 1] = '\0';
    return true;
}

ChooserEnd DecideChooserEnd(bool confirmed, unsigned long extendedError)
{
    if (confirmed)
        return kChoiceConfirmed;
    // Any other failure of the dialog has shown its own message or none can
    // help; only a choice too large for the buffer is the user's to hear of.
    return extendedError == kBufferTooSmallError ? kChoiceTooLarge : kChoiceCancelled;
}
