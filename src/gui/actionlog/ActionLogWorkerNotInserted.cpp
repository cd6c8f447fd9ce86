#include "gui/actionlog/ActionLogWorkerNotInserted.h"

#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"

#include <climits>

namespace {

constexpr unsigned kNotInsertedProgressStep = 100;

} // namespace

CActionLogWorkerNotInserted::CActionLogWorkerNotInserted(CActionLogWorkerBase* source)
    : CActionLogWorkerBase(L"DuplicatesNotInserted",
                           (source ? source->GetLogSubFolder() : std::wstring()) + L"\\DuplicatesNotInserted",
                           source ? source->GetFileNamePart() : std::wstring(), kNoClipboardFormat),
      m_pSource(source)
{
    if (!source)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The duplicates worker has no source worker!", true);
}

SActionLogParams CActionLogWorkerNotInserted::MakeParams(const std::wstring& sourceTitle)
{
    SActionLogParams params;
    params.m_strProgressCaption = L"LogDuplicateNotInserted";
    params.m_strTitle = L"ATTENTION: Duplicates not inserted for action '" + sourceTitle + L"'";
    params.m_strActionButtonText = L"&OK";
    params.m_bReuse = true;
    params.m_bCloseIfNoProblems = true;
    params.m_bWarnNotInserted = true;
    params.m_bShowWarnNotInserted = true;
    params.m_bCreateHidden = true;
    params.m_bAcceptDrops = true;
    params.m_bShowWhenFilled = true;
    return params;
}

void CActionLogWorkerNotInserted::FillContextMenu(CMenu* menu, CDlgActionLog* window, void* reserved)
{
    if (m_pSource)
        m_pSource->FillContextMenu(menu, window, reserved);
}

void CActionLogWorkerNotInserted::ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window)
{
    if (m_pSource)
        m_pSource->ExecuteContextMenuCommand(commandId, window);
}

int CActionLogWorkerNotInserted::GetDoubleClickCommand()
{
    return m_pSource ? m_pSource->GetDoubleClickCommand() : 0;
}

void CActionLogWorkerNotInserted::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    if (m_pSource)
        m_pSource->DefineColumns(columns);
}

bool CActionLogWorkerNotInserted::GetColumnIds(CVListCtrl::ColumnSet& ids)
{
    return m_pSource && m_pSource->GetColumnIds(ids);
}

bool CActionLogWorkerNotInserted::ProcessItem(CDlgActionLog*, CRow*, bool& ok)
{
    ok = true;
    return true;
}

int CActionLogWorkerNotInserted::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    if (!window) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The duplicates worker has no window!", true);
        return eNotPrepared;
    }
    const auto total = static_cast<unsigned>(std::min<std::size_t>(items.size(), UINT_MAX));
    ShowProgress(L"Preparing items for adding to the Action Log...", total);
    std::vector<CRow*> copies;
    copies.reserve(items.size());
    unsigned number = 0;
    for (const CRow* item : items) {
        ++number;
        if (IsProgressUpdateDue(number, kNotInsertedProgressStep, 1))
            SetProgressLine(L"Preparing item " + std::to_wstring(number) + L" of " + std::to_wstring(total));
        CRow* copy = item ? item->Clone() : nullptr;
        if (!copy) {
            HideProgress();
            for (CRow* made : copies)
                delete made;
            return eNotPrepared;
        }
        copies.push_back(copy);
        SetProgressPos(static_cast<int>(std::min<unsigned>(number, INT_MAX)));
    }
    HideProgress();
    window->AddEntries(std::move(copies));
    return eAdded;
}

bool CActionLogWorkerNotInserted::IsSameSource(const CActionLogWorkerBase* other) const
{
    if (!dynamic_cast<const CActionLogWorkerNotInserted*>(other))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The other worker is no duplicates worker!", true);
    return true;
}

DROPEFFECT CActionLogWorkerNotInserted::OnDrop(CWnd* window, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    if (!dynamic_cast<CVListCtrl*>(window))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The drop window is no list!", true);
    else if (!dynamic_cast<CDlgActionLog*>(window->GetParent()))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The list is not inside an action log window!", true);
    return DROPEFFECT_NONE;
}
