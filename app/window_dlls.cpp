#include "window_dlls.h"

#include <cstdio>

namespace {

// The DLL's function, or null. The DLL is named by its full path in the
// system folder, so that no file of that name beside the sources or the
// program is ever loaded instead; it stays loaded for the process.
FARPROC SystemFunction(HMODULE* module, const char* dll, const char* name)
{
    if (*module == nullptr) {
        char path[MAX_PATH];
        UINT length = GetSystemDirectoryA(path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH ||
            snprintf(path + length, MAX_PATH - length, "\\%s", dll) >= static_cast<int>(MAX_PATH - length))
            return nullptr;
        *module = LoadLibraryA(path);
        if (*module == nullptr)
            return nullptr;
    }
    return GetProcAddress(*module, name);
}

HMODULE g_user32;
HMODULE g_comdlg32;
HMODULE g_shell32;

template <typename Function>
Function WindowFunction(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemFunction(&g_user32, "user32.dll", name)));
}

template <typename Function>
Function DialogFunction(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemFunction(&g_comdlg32, "comdlg32.dll", name)));
}

template <typename Function>
Function ShellFunction(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemFunction(&g_shell32, "shell32.dll", name)));
}

}  // namespace

INT_PTR RunDialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    auto function = WindowFunction<INT_PTR(WINAPI*)(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM)>("DialogBoxParamA");
    return function != nullptr ? function(instance, name, owner, procedure, parameter) : -1;
}

void EndDialogBox(HWND dialog, INT_PTR result)
{
    auto function = WindowFunction<BOOL(WINAPI*)(HWND, INT_PTR)>("EndDialog");
    if (function != nullptr)
        (void)function(dialog, result);
}

void SetCaption(HWND window, const char* text)
{
    auto function = WindowFunction<BOOL(WINAPI*)(HWND, LPCSTR)>("SetWindowTextA");
    if (function != nullptr)
        (void)function(window, text);
}

HCURSOR LoadSystemCursor(LPCSTR id)
{
    auto function = WindowFunction<HCURSOR(WINAPI*)(HINSTANCE, LPCSTR)>("LoadCursorA");
    return function != nullptr ? function(nullptr, id) : nullptr;
}

HCURSOR PutCursor(HCURSOR cursor)
{
    auto function = WindowFunction<HCURSOR(WINAPI*)(HCURSOR)>("SetCursor");
    return function != nullptr ? function(cursor) : nullptr;
}

int ShowMessageBox(const char* text, const char* caption, UINT style)
{
    auto function = WindowFunction<int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT)>("MessageBoxA");
    return function != nullptr ? function(nullptr, text, caption, style) : 0;
}

BOOL ShowOpenDialog(OPENFILENAMEA* dialog)
{
    auto function = DialogFunction<BOOL(WINAPI*)(OPENFILENAMEA*)>("GetOpenFileNameA");
    return function != nullptr ? function(dialog) : FALSE;
}

DWORD OpenDialogError()
{
    auto function = DialogFunction<DWORD(WINAPI*)()>("CommDlgExtendedError");
    return function != nullptr ? function() : CDERR_INITIALIZATION;
}

void AcceptDroppedFiles(HWND window)
{
    auto function = ShellFunction<void(WINAPI*)(HWND, BOOL)>("DragAcceptFiles");
    if (function != nullptr)
        function(window, TRUE);
}

UINT QueryDroppedFile(HDROP drop, UINT index, char* path, UINT size)
{
    auto function = ShellFunction<UINT(WINAPI*)(HDROP, UINT, LPSTR, UINT)>("DragQueryFileA");
    return function != nullptr ? function(drop, index, path, size) : 0;
}

void FinishDrop(HDROP drop)
{
    auto function = ShellFunction<void(WINAPI*)(HDROP)>("DragFinish");
    if (function != nullptr)
        function(drop);
}
