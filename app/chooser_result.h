#ifndef APP_CHOOSER_RESULT_H
#define APP_CHOOSER_RESULT_H

// The open dialog's result in the selection buffer, made whole. Kept free of
// the platform so it can be tested alone.

#include <cstddef>

// Ends a one-file result with its empty string. The dialog leaves either the
// folder, the names and an empty string, or one full path whose file name
// starts at fileOffset; behind that path the buffer may still hold the names
// of an earlier choice, which the run must not pick up. False when the result
// has no room for the empty string, or no NUL inside the buffer at all.
bool EndOneFileResult(char* result, size_t size, size_t fileOffset);

// How a choice in the open dialog ended.
enum ChooserEnd {
    kChoiceConfirmed,   // run over the chosen files
    kChoiceCancelled,   // nothing to do, nothing to say
    kChoiceTooLarge,    // the names did not fit: say so, read nothing
};

const unsigned long kBufferTooSmallError = 0x3003;  // the dialog's FNERR_BUFFERTOOSMALL

// From the dialog's result and, when it gave none, its extended error.
ChooserEnd DecideChooserEnd(bool confirmed, unsigned long extendedError);

#endif
