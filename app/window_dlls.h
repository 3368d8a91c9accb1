#ifndef APP_WINDOW_DLLS_H
#define APP_WINDOW_DLLS_H

// The window's DLLs, user32.dll, comdlg32.dll (the open dialog) and
// shell32.dll (dropped files, and a command line whose names the code page
// cannot spell), loaded from the system folder on first use
// rather than when the program starts: a quiet run from the command line
// needs none of them, and under Wine loading them costs it about a fifth of
// a second before it reads its first file (docs/performance.md). A function
// whose DLL cannot be loaded fails as the system's own would.

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

// user32.dll
INT_PTR RunDialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter);  // DialogBoxParamA
void EndDialogBox(HWND dialog, INT_PTR result);                 // EndDialog
void SetCaption(HWND window, const char* text);                 // SetWindowTextA
HCURSOR LoadSystemCursor(LPCSTR id);                            // LoadCursorA(nullptr, id)
HCURSOR PutCursor(HCURSOR cursor);                              // SetCursor
int ShowMessageBox(const char* text, const char* caption, UINT style);  // MessageBoxA, with no owner

// comdlg32.dll
BOOL ShowOpenDialog(OPENFILENAMEA* dialog);  // GetOpenFileNameA
DWORD OpenDialogError();                      // CommDlgExtendedError

// shell32.dll
void AcceptDroppedFiles(HWND window);         // DragAcceptFiles(window, TRUE)
UINT QueryDroppedFile(HDROP drop, UINT index, WCHAR* path, UINT size);  // DragQueryFileW
void FinishDrop(HDROP drop);                  // DragFinish
LPWSTR* SplitCommandLine(LPCWSTR commandLine, int* count);  // CommandLineToArgvW; LocalFree the result

#endif
