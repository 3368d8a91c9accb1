#ifndef APP_CLOSING_MESSAGE_H
#define APP_CLOSING_MESSAGE_H

// The message that ends a run: what was written and what went wrong, from the
// run's flag and counts. Kept free of the platform so it can be tested alone.

#include "run_state.h"

const int kClosingMessageSize = 2560;  // the texts and a whole folder prefix

struct ClosingMessage {
    char text[kClosingMessageSize];
    bool warning;  // something the user asked for did not happen
};

// Composes the message for all the runs that totals add up, from the window
// and from the command line alike: the texts of one run, and for pages not
// written in several folders, how many folders.
void ComposeTotalsMessage(const RunTotals& totals, ClosingMessage* message);

#endif
