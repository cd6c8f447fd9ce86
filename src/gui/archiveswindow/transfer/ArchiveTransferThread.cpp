/*
 * Pauses, continues, awaits and closes down the worker thread of a transfer window. A nonzero
 * pause code means that a pause has been asked for, and the functions here use it to avoid a
 * second request.
 */
#include "gui/archiveswindow/transfer/ArchiveTransferThread.h"

#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/VThreadBase.h"
#include "gui/platform/ui/Wnd.h"

bool PauseTransferThread(CVThreadBase* thread)
{
    if (thread == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return false;
    }
    if (thread->GetPauseCode() != 0)
        return false;
    return thread->Pause(nullptr, 1);
}

bool ContinueTransferThread(CVThreadBase* thread)
{
    if (thread == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        return false;
    }
    if (thread->GetPauseCode() == 0)
        return false;
    return thread->Continue(nullptr);
}

void WaitForTransferThreadEnd(const CVThreadBase* thread)
{
    // A thread that was never started has no handle and is not waited for. Otherwise the calling
    // thread blocks without a time limit.
    if (thread != nullptr && thread->GetThreadHandle() != nullptr)
        WaitForSingleObject(thread->GetThreadHandle(), INFINITE);
}

bool CloseTransferWindowWithoutWork(CWnd& window, CVThreadBase* thread)
{
    if (thread == nullptr || !thread->IsRunning()) {
        window.ShowWindow(SW_HIDE);
        // Destroying a frame window can delete its object, so a caller must not touch the window
        // after an answer of true.
        window.DestroyWindow();
        return true;
    }
    if (thread->IsStopRequested(nullptr)) {
        window.ShowWindow(SW_HIDE);
        return true;
    }
    return false;
}

int AskToCancelTransfer(CVThreadBase& thread, const wchar_t* question, bool& pausedBefore)
{
    pausedBefore = thread.GetPauseCode() != 0;
    if (!pausedBefore)
        PauseTransferThread(&thread);
    return AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION);
}
