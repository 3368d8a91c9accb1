#ifndef APP_SHELL_DLLS_H
#define APP_SHELL_DLLS_H

// The open dialog (comdlg32.dll) and dropped files (shell32.dll), loaded
// from the system folder on first use rather than when the program starts:
// a run from the command line needs neither, and under Wine loading them
// costs it a tenth of a second before it reads its first file. A function
// whose DLL cannot be loaded fails as the system's own would.

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

BOOL ShowOpenDialog(OPENFILENAMEA* dialog);  // GetOpenFileNameA
DWORD OpenDialogError();                      // CommDlgExtendedError
void AcceptDroppedFiles(HWND window);         // DragAcceptFiles(window, TRUE)
UINT QueryDroppedFile(HDROP drop, UINT index, char* path, UINT size);  // DragQueryFileA
void FinishDrop(HDROP drop);                  // DragFinish

#endif
