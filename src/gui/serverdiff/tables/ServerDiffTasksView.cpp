#include "gui/serverdiff/tables/ServerDiffTasksView.h"

#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/abstractdata/RowSysTask.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseFrame.h"
#include "gui/tasks/PropSheetDeploy.h"

IMPLEMENT_DYNCREATE(CServerDiffTasksView, "CServerDiffTasksView", CServerDiffRQLTypeBaseView)

CServerDiffTasksView::CServerDiffTasksView()
{
    m_bHasProperties = true;
}

BEGIN_MESSAGE_MAP(CServerDiffTasksView, CServerDiffRQLTypeBaseView)
ON_COMMAND(CServerDiffTypeBaseView::kCmdProperties, &CServerDiffTasksView::OnCommandPropertiesLcDiff)
END_MESSAGE_MAP()

std::string CServerDiffTasksView::GetTableName()
{
    return kez::utils::ToUtf8(CRowSysTask::GetDescription().m_strName);
}

bool CServerDiffTasksView::PreparePopup(CMenu& popup, NMITEMACTIVATE* notification)
{
    if (!CServerDiffRQLTypeBaseView::PreparePopup(popup, notification))
        return false;
    // "&Properties..." is bold for one task that this side has, otherwise grey.
    const CRowForVListCtrl* row = notification != nullptr && notification->iItem >= 0
                                      ? GetList().GetRowAt(static_cast<std::uint64_t>(notification->iItem))
                                      : nullptr;
    const KezAD::ADBase* task = row != nullptr ? row->FindValue(GetColumnOffset() + 1) : nullptr;
    const bool one = GetList().GetSelectedCount() == 1 && task != nullptr && !task->IsNull();
    m_bPopupProperties = one;
    popup.EnableMenuItem(kCmdProperties, MF_BYCOMMAND | (one ? MF_ENABLED : MF_GRAYED));
    if (one)
        popup.SetDefaultItem(kCmdProperties);
    return true;
}

void CServerDiffTasksView::ProcessDblclkLcDiff(NMITEMACTIVATE* notification)
{
    if (notification != nullptr)
        ShowTaskProperties(notification->iItem);
}

void CServerDiffTasksView::OnCommandPropertiesLcDiff()
{
    ShowTaskProperties(GetList().GetNextItem(-1, LVNI_SELECTED));
}

void CServerDiffTasksView::ShowTaskProperties(int item)
{
    CWaitCursor wait;
    CServerDiffRQLTypeBaseFrame* frame = GetRQLFrame();
    if (item < 0 || GetList().GetSelectedCount() != 1 || frame == nullptr || !IsReady())
        return;
    int index = -1;
    std::uint16_t side = 0;
    if (!GetSelectedItemAndSides(false, &index, &side) || index < 0)
        return;
    const CRowForVListCtrl* row = GetList().GetRowAt(static_cast<std::uint64_t>(index));
    const KezAD::ADBase* value = row != nullptr ? row->FindValue(GetColumnOffset() + 1) : nullptr;
    // No task on this side.
    if (value == nullptr || value->IsNull())
        return;
    const AD<CUUID>* task = KezAD::ADCast<CUUID>(value);
    if (task == nullptr || task->Get() == nullptr) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"ServerDiff\\ServerDiffTasksView", true);
        return;
    }
    CPropSheetDeploy::Display(this, kPropertiesNotifyMessage, &side, *task->Get(), true, false, 0);
}
