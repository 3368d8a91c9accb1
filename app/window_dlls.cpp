/*
 * Forwards calls to system functions that are looked up by name at run time. Each wrapper asks
 * Find for its function, and Find loads the DLL on the first request and keeps its handle in one
 * of three shared records. The function itself is looked up again at each call. When the DLL or
 * the function is missing, a wrapper returns a failure value or does nothing. The signature
 * written in each Find call must match the exported function exactly, since the cast checks
 * nothing.
 */
#include "window_dlls.h"

#include <cstdio>

namespace {

struct SystemDll {
    const char* name;
    HMODULE module;  // once loaded, for the rest of the process
};

SystemDll g_user32 = {"user32.dll", nullptr};
SystemDll g_comdlg32 = {"comdlg32.dll", nullptr};
SystemDll g_shell32 = {"shell32.dll", nullptr};

// The DLL's function, or null. The DLL is named by its full path in the
// system folder, so that no file of that name beside the sources or the
// program is ever loaded instead.
template <typename Function>
Function Find(SystemDll* dll, const char* name)
{
    // A failed load leaves the handle null, so the next call tries again.
    if (dll->module == nullptr) {
        char path[MAX_PATH];
        UINT length = GetSystemDirectoryA(path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH ||
            snprintf(path + length, MAX_PATH - length, "\\%s", dll->name) >= static_cast<int>(MAX_PATH - length))
            return nullptr;
        dll->module = LoadLibraryA(path);
        if (dll->module == nullptr)
            return nullptr;
    }
    // An unknown name gives null, which passes through both casts to the wrapper's own check.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll->module, name)));
}

}  // namespace

INT_PTR RunDialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    auto function = Find<INT_PTR(WINAPI*)(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM)>(&g_user32, "DialogBoxParamA");
    // -1 is also what DialogBoxParamA returns when it cannot create the dialog.
    return function != nullptr ? function(instance, name, owner, procedure, parameter) : -1;
}

void EndDialogBox(HWND dialog, INT_PTR result)
{
    auto function = Find<BOOL(WINAPI*)(HWND, INT_PTR)>(&g_user32, "EndDialog");
    if (function != nullptr)
        (void)function(dialog, result);
}

void SetCaption(HWND window, const char* text)
{
    auto function = Find<BOOL(WINAPI*)(HWND, LPCSTR)>(&g_user32, "SetWindowTextA");
    if (function != nullptr)
        (void)function(window, text);
}

HCURSOR LoadSystemCursor(LPCSTR id)
{
    auto function = Find<HCURSOR(WINAPI*)(HINSTANCE, LPCSTR)>(&g_user32, "LoadCursorA");
    // The null instance selects the system's predefined cursors, to which IDC_WAIT belongs.
    return function != nullptr ? function(nullptr, id) : nullptr;
}

HCURSOR PutCursor(HCURSOR cursor)
{
    auto function = Find<HCURSOR(WINAPI*)(HCURSOR)>(&g_user32, "SetCursor");
    // Null can also mean that no cursor was shown before, so it is no sure sign of failure.
    return function != nullptr ? function(cursor) : nullptr;
}

int ShowMessageBox(const char* text, const char* caption, UINT style)
{
    auto function = Find<int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT)>(&g_user32, "MessageBoxA");
    return function != nullptr ? function(nullptr, text, caption, style) : 0;
}

BOOL ShowOpenDialog(OPENFILENAMEA* dialog)
{
    auto function = Find<BOOL(WINAPI*)(OPENFILENAMEA*)>(&g_comdlg32, "GetOpenFileNameA");
    // FALSE looks like a cancelled dialog; only OpenDialogError tells the two apart.
    return function != nullptr ? function(dialog) : FALSE;
}

DWORD OpenDialogError()
{
    auto function = Find<DWORD(WINAPI*)()>(&g_comdlg32, "CommDlgExtendedError");
    // Nonzero, unlike the 0 after a cancel, but not the buffer error, so DecideChooserEnd takes it
    // for a cancelled choice.
    return function != nullptr ? function() : CDERR_INITIALIZATION;
}

void AcceptDroppedFiles(HWND window)
{
    auto function = Find<void(WINAPI*)(HWND, BOOL)>(&g_shell32, "DragAcceptFiles");
    if (function != nullptr)
        function(window, TRUE);
}

UINT QueryDroppedFile(HDROP drop, UINT index, WCHAR* path, UINT size)
{
    auto function = Find<UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT)>(&g_shell32, "DragQueryFileW");
    // With 0 as the count, RunDroppedFiles finds no files and its loop does not run.
    return function != nullptr ? function(drop, index, path, size) : 0;
}

LPWSTR* SplitCommandLine(LPCWSTR commandLine, int* count)
{
    auto function = Find<LPWSTR*(WINAPI*)(LPCWSTR, int*)>(&g_shell32, "CommandLineToArgvW");
    return function != nullptr ? function(commandLine, count) : nullptr;
}

// Releases the drop's memory, so queries on the handle must come before it.
void FinishDrop(HDROP drop)
{
    auto function = Find<void(WINAPI*)(HDROP)>(&g_shell32, "DragFinish");
    if (function != nullptr)
        function(drop);
}
