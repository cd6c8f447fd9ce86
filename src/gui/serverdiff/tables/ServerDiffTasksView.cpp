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
    // The base takes "&Properties..." out; the tasks have it, bold for one existing task.
    popup.AppendMenu(MF_SEPARATOR);
    const CRowForVListCtrl* row = notification != nullptr && notification->iItem >= 0
                                      ? GetList().GetRowAt(static_cast<std::uint64_t>(notification->iItem))
                                      : nullptr;
    const KezAD::ADBase* task = row != nullptr ? row->FindValue(GetColumnOffset() + 1) : nullptr;
    const bool one = GetList().GetSelectedCount() == 1 && task != nullptr && !task->IsNull();
    popup.AppendMenu(MF_STRING | (one ? 0 : MF_GRAYED), kCmdProperties, L"&Properties...");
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
