#pragma once

// Shows a filler's progress in a long-action dialog's texts and progress bar.

#include "gui/import/TreeFillerBase.h"

class CProgressCtrl;
class CStatic;

class CTreeFillerInfoForStandardDialog : public CTreeFillerInfoBase
{
public:
    CTreeFillerInfoForStandardDialog(CStatic* status, CStatic* header, CStatic* framed)
        : m_pStatus(status), m_pHeader(header), m_pFramed(framed)
    {
    }
    void Notify(ETreeFillerInfo kind, const STreeItemData& record) override;
    // Attaching a second bar is an internal error.
    void SetProgressBar(CProgressCtrl* bar);

private:
    CStatic* m_pStatus;
    CStatic* m_pHeader;
    CStatic* m_pFramed;
    CProgressCtrl* m_pProgress = nullptr;
    // Shown once by the first added file; each check would be a wait for the window's thread.
    bool m_bProgressShown = false;
};
