#ifndef APP_COMMAND_SHELL_H
#define APP_COMMAND_SHELL_H

// Runs without the dialog: the paths of a command line, or files dropped on
// the window, through the same run, with the report on standard output and
// the closing message.

#include "run_state.h"

#include <windows.h>

// Runs the program's own command line (arguments behind its name) and gives
// the process's exit code.
int RunCommandLine(int argc, char** argv);

// Runs the files and folders of a drop on the main window as a command line
// without switches; the closing message tells what was written. Releases
// the drop.
void RunDroppedFiles(HDROP drop);

// The closing message of a run, composed from its totals, in a box with no
// owner, so the main window stays usable while it is shown: the one box the
// dialog, a drop and a command line's run show alike.
void ShowClosingMessage(const RunTotals& totals);

// Tells the user that the chosen files are too many for one run of the
// dialog, and how to run their folder instead.
void ShowTooManyFilesMessage();

#endif
