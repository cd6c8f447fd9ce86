/*
 * Gives the wizard's pages null-tolerant access to the sheet that holds them and to its import
 * thread. Each call looks the sheet up anew and falls back to a neutral answer when there is none.
 * UpdateControls refreshes the enabled states, directly or through the UpdateUI message.
 */
#include "gui/import/TavikImportPgBase.h"

#include "gui/import/TavikImportSheet.h"
#include "gui/import/VTavikImportThread.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/PropertyPage.h"

BEGIN_MESSAGE_MAP(CTavikImportPgBase, CResizablePage)
ON_REGISTERED_MESSAGE(CVTavikImportThread::ms_msgUpdateUI, &CTavikImportPgBase::OnUpdateUI)
END_MESSAGE_MAP()

CTavikImportPgBase::CTavikImportPgBase(UINT templateId, UINT captionId) : CResizablePage(templateId, captionId) {}

CTavikImportPgBase::~CTavikImportPgBase() = default;

CTavikImportSheet* CTavikImportPgBase::GetSheet() const
{
    // The qualified call avoids recursing into this method, which hides the base's. The result is
    // null when the page is not in a Tavik import sheet.
    return dynamic_cast<CTavikImportSheet*>(CPropertyPage::GetSheet());
}

CVTavikImportThread* CTavikImportPgBase::GetImportThread() const
{
    const CTavikImportSheet* sheet = GetSheet();
    return sheet != nullptr ? sheet->m_pImportThread : nullptr;
}

bool CTavikImportPgBase::IsImportRunning() const
{
    const CTavikImportSheet* sheet = GetSheet();
    return sheet != nullptr && sheet->IsRunningByThread();
}

bool CTavikImportPgBase::IsImportStarted() const
{
    const CTavikImportSheet* sheet = GetSheet();
    return sheet != nullptr && sheet->m_bStarted;
}

void CTavikImportPgBase::UpdateControls()
{
    // The window checks let this be called before the sheet or the page has been created, or after
    // its window is gone.
    if (CTavikImportSheet* sheet = GetSheet(); sheet != nullptr && sheet->GetSafeHwnd() != nullptr)
        sheet->UpdateButtons();
    if (GetSafeHwnd() != nullptr)
        UpdateDialogControls(this, FALSE);
}

bool CTavikImportPgBase::ShowProgress(const std::wstring& text, DWORD delayMs, bool show)
{
    CTavikImportSheet* sheet = GetSheet();
    return sheet != nullptr && sheet->ShowProgress(text, delayMs, show);
}

bool CTavikImportPgBase::HideProgress()
{
    CTavikImportSheet* sheet = GetSheet();
    return sheet != nullptr && sheet->HideProgress();
}

bool CTavikImportPgBase::WaitForImportThread()
{
    CTavikImportSheet* sheet = GetSheet();
    // Without a sheet there is no thread to wait for, so the wait counts as successful.
    return sheet == nullptr || sheet->WaitForImportThread(CTavikImportSheet::kWaitSeconds);
}

LRESULT CTavikImportPgBase::OnUpdateUI(WPARAM, LPARAM)
{
    // Both message parameters are ignored; the message just asks for a refresh, which runs the
    // pages' command-state handlers.
    UpdateControls();
    return 0;
}
