#include "chooser.h"

#include "chooser_result.h"
#include "window_dlls.h"
#include "selection.h"

#include <cstddef>

OPENFILENAMEA g_openFileName;

namespace {

// Display text and pattern pairs, the list ended by an extra NUL.
const char kSourceFilter[] = "C++ Files (*.cpp|*.c|*.h)\0*.cpp;*.c;*.h\0All (*.*)\0*.*\0";
const char kChooserTitle[] = "Zu parsende Dateien...";
const DWORD kChooserFlags =
    OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;

// The record as the oldest dialogs know it, without the reserved tail.
const DWORD kOpenFileNameSize = 76;
static_assert(kOpenFileNameSize == offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(OPENFILENAMEA::lpTemplateName),
              "the record up to its template name, without the reserved tail");
static_assert(kChooserFlags == 0x00881204, "hide read-only, several files, existing only, explorer, sizable");

}  // namespace

bool ChooseSourceFiles(HWND owner)
{
    // Only these fields are written: what the dialog writes back into the
    // others (the filter in use above all) is kept for the next choice. The
    // buffer is not cleared, so the dialog starts with its first string, the
    // previous run's folder.
    g_openFileName.lStructSize = kOpenFileNameSize;
    g_openFileName.hwndOwner = owner;
    g_openFileName.hInstance = GetModuleHandleA(nullptr);
    g_openFileName.lpstrFilter = kSourceFilter;
    g_openFileName.lpstrFile = g_selection;
    g_openFileName.nMaxFile = sizeof g_selection;
    g_openFileName.lpstrTitle = kChooserTitle;
    g_openFileName.Flags = kChooserFlags;

    if (!ShowOpenDialog(&g_openFileName))
        return false;  // cancelled, or the choice did not fit
    return EndOneFileResult(g_selection, sizeof g_selection, g_openFileName.nFileOffset);
}
