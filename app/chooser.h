#ifndef APP_CHOOSER_H
#define APP_CHOOSER_H

// The source file chooser: the standard open dialog, one or several files,
// its result left raw in g_selection.

#include <windows.h>
#include <commdlg.h>

extern OPENFILENAMEA g_openFileName;  // kept between calls: the filter in use survives

// Runs the open dialog owned by owner; true when the user confirmed a choice.
bool ChooseSourceFiles(HWND owner);

#endif
