#include "gui/import/TreeFillerInfoForStandardDialog.h"

#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/Static.h"

#include <string>

void CTreeFillerInfoForStandardDialog::Notify(ETreeFillerInfo kind, const STreeItemData& record)
{
    switch (kind) {
    case eTreeFillerInfoScanningFolder:
        if (m_pStatus)
            m_pStatus->SetWindowTextW((L"Scanning folder: " + record.strPath).c_str());
        break;
    case eTreeFillerInfoCreatingFolder:
        if (m_pHeader)
            m_pHeader->SetWindowTextW(L"Creating folder:");
        if (m_pFramed)
            m_pFramed->SetWindowTextW(record.strPath.c_str());
        break;
    case eTreeFillerInfoFileAdded:
        if (m_pProgress) {
            if (!m_bProgressShown) {
                m_pProgress->ShowWindow(SW_SHOW);
                m_bProgressShown = true;
            }
            m_pProgress->StepIt();
        }
        break;
    default:
        break;
    }
}

void CTreeFillerInfoForStandardDialog::SetProgressBar(CProgressCtrl* bar)
{
    if (m_pProgress) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A progress bar is attached already.", false);
        return;
    }
    m_pProgress = bar;
    m_bProgressShown = false;
}
