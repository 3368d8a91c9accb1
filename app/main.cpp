// Brindlewright's entry point and its only window: a small dialog whose one
// button runs a whole job, from the choice of source files to the closing
// message.

#include <windows.h>

#include <cstdlib>

#include "chooser.h"
#include "chooser_result.h"
#include "command_shell.h"
#include "resource.h"
#include "selection.h"
#include "window_dlls.h"

namespace {

const char kWindowCaption[] = "Brindlewright v1.0";

// The dialog shows the program's version in its caption, and takes files
// dropped on it from then on.
INT_PTR OnInitDialog(HWND dialog)
{
    SetCaption(dialog, kWindowCaption);  // the template's caption is a fine fallback
    AcceptDroppedFiles(dialog);
    return TRUE;  // the dialog manager puts the focus on the button
}

// Scans the chosen files and writes their pages, all on this thread, and
// gives what happened; the wait cursor shows the user that the window is
// busy until the message.
RunTotals RunOverSelection()
{
    HCURSOR previous = PutCursor(LoadSystemCursor(reinterpret_cast<LPCSTR>(IDC_WAIT)));
    NormalizeSelection(g_selection);
    RunTotals totals = ProcessSelection(g_selection);
    (void)PutCursor(previous);  // the cursor before the run is all that is given back
    return totals;
}

// The start command: choose, run, report. A cancelled choice ends it quietly;
// a choice too large for the buffer is lost, and the user must hear so.
void OnStartWizard(HWND dialog)
{
    bool confirmed = ChooseSourceFiles(dialog);
    switch (DecideChooserEnd(confirmed, confirmed ? 0 : OpenDialogError())) {
    case kChoiceConfirmed:
        ShowClosingMessage(RunOverSelection());
        break;
    case kChoiceTooLarge:
        ShowTooManyFilesMessage();
        break;
    case kChoiceCancelled:
        break;
    }
}

// Files and folders dropped on the window run as a command line would; the
// window stays open for more.
INT_PTR OnDropFiles(WPARAM wParam)
{
    RunDroppedFiles(reinterpret_cast<HDROP>(wParam));
    return TRUE;
}

// Only the start command does anything. Escape arrives here as IDCANCEL and
// must not close the window: users press it to leave the open dialog and
// easily hit it once too often.
INT_PTR OnCommand(HWND dialog, WPARAM wParam)
{
    if (LOWORD(wParam) == IDC_START_WIZARD)
        OnStartWizard(dialog);
    return TRUE;
}

// The close box, the system menu's Close and Alt+F4 end the program.
INT_PTR OnClose(HWND dialog)
{
    EndDialogBox(dialog, 0);  // the dialog is ours and modal: this cannot fail
    return TRUE;
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        return OnCommand(dialog, wParam);
    case WM_CLOSE:
        return OnClose(dialog);
    case WM_DROPFILES:
        return OnDropFiles(wParam);
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/)
{
    // Paths on the command line (a script, a drop on the program's icon,
    // "Send to") run without the window; the runtime has split them up.
    if (__argc > 1)
        return RunCommandLine(__argc, __argv);
    // The dialog's own result carries nothing: the program always ends with 0.
    (void)RunDialogBox(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0);
    return 0;
}
