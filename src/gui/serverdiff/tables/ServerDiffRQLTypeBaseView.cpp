#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseView.h"

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/tables/RQLTableDiff.h"
#include "gui/serverdiff/tables/ServerDiffRQLTypeBaseFrame.h"

#include <memory>

using namespace kez::serverdiff;
using namespace kez::serverdiff::tables;

IMPLEMENT_DYNAMIC(CServerDiffRQLTypeBaseView, "CServerDiffRQLTypeBaseView", CServerDiffTypeBaseView)

BEGIN_MESSAGE_MAP(CServerDiffRQLTypeBaseView, CServerDiffTypeBaseView)
ON_COMMAND(CServerDiffTypeBaseView::kCmdCopy, &CServerDiffRQLTypeBaseView::OnCommandDDCLcDiff)
ON_COMMAND(CServerDiffTypeBaseView::kCmdDelete, &CServerDiffRQLTypeBaseView::OnCommandDeleteLcDiff)
ON_NOTIFY(CServerDiffRQLTypeBaseView::kNotifyDelete, CServerDiffTypeBaseView::kListId,
          &CServerDiffRQLTypeBaseView::OnDeleteFromLcDiff)
ON_UPDATE_COMMAND_UI(CServerDiffTypeBaseView::kCmdCopy, &CServerDiffRQLTypeBaseView::OnUpdateCommandDDCOrDelete)
ON_UPDATE_COMMAND_UI(CServerDiffTypeBaseView::kCmdDelete, &CServerDiffRQLTypeBaseView::OnUpdateCommandDDCOrDelete)
ON_UPDATE_COMMAND_UI(CServerDiffTypeBaseView::kCmdProperties, &CServerDiffRQLTypeBaseView::OnUpdateCommandProperties)
END_MESSAGE_MAP()

namespace {

std::wstring ServerName(std::uint16_t handle)
{
    CKezDbServers* servers = CKezDbServers::Instance();
    const std::wstring* name = servers != nullptr ? servers->GetServerName(handle) : nullptr;
    return name != nullptr ? *name : std::wstring();
}

// The status text and the progress bar of a command, put back when it ends normally.
class CCommandProgress
{
public:
    CCommandProgress(CServerDiffTypeBaseView& view, std::uint64_t count) : m_view(view)
    {
        if (CProgressCtrl* progress = m_view.GetProgress()) {
            progress->SetRange32(0, static_cast<int>(count));
            progress->SetPos(0);
            progress->ShowWindow(SW_SHOW);
        }
        m_strText = m_view.GetStatusBar().GetText(0);
    }
    void Show(const std::wstring& text, std::uint64_t position)
    {
        m_view.GetStatusBar().SetText(text.c_str(), 0, 0);
        if (CProgressCtrl* progress = m_view.GetProgress())
            progress->SetPos(static_cast<int>(position));
    }
    void Restore()
    {
        m_view.GetStatusBar().SetText(m_strText.c_str(), 0, 0);
        if (CProgressCtrl* progress = m_view.GetProgress())
            progress->ShowWindow(SW_HIDE);
    }

private:
    CServerDiffTypeBaseView& m_view;
    std::wstring m_strText;
};

// What one step of a command over the selection did with its row.
enum class EStepResult
{
    stop,
    missing,
    done,
};

// Walks the selected rows from index, each with its running number k from 1, showing verb + " k of
// count" before and after each step; a row missing on the side does not advance k. False when
// a row cannot be taken or a step stops the command.
template <class Step>
bool WalkSelection(CVListCtrl& list, int index, std::uint64_t count, const std::wstring& verb,
                   CCommandProgress& progress, Step step)
{
    std::uint64_t k = 1;
    for (; index >= 0; index = list.GetNextItem(index, LVNI_SELECTED)) {
        const CRowForVListCtrl* row = list.GetRowAt(static_cast<std::uint64_t>(index));
        if (row == nullptr)
            return false;
        progress.Show(verb + std::to_wstring(k) + L" of " + std::to_wstring(count), k - 1);
        const EStepResult result = step(*row);
        if (result == EStepResult::stop)
            return false;
        if (result == EStepResult::missing)
            continue;
        progress.Show(verb + std::to_wstring(k) + L" of " + std::to_wstring(count), k);
        ++k;
    }
    return true;
}

} // namespace

CServerDiffRQLTypeBaseView::CServerDiffRQLTypeBaseView() = default;
CServerDiffRQLTypeBaseView::~CServerDiffRQLTypeBaseView() = default;

bool CServerDiffRQLTypeBaseView::IsReady()
{
    // The information row is no object: nothing to copy or delete.
    CServerDiffRQLTypeBaseFrame* frame = GetRQLFrame();
    return frame != nullptr && frame->IsListReady() && !frame->HasNoResultColumns() && !frame->ShowsInfoColumnOnly();
}

CServerDiffRQLTypeBaseFrame* CServerDiffRQLTypeBaseView::GetRQLFrame()
{
    return dynamic_cast<CServerDiffRQLTypeBaseFrame*>(GetFrame());
}

bool CServerDiffRQLTypeBaseView::PrepareRowForCopy(CRow&, std::uint16_t, std::uint16_t)
{
    return true;
}

void CServerDiffRQLTypeBaseView::OnInitialUpdate()
{
    CServerDiffTypeBaseView::OnInitialUpdate();
    CVListCtrl& list = GetList();
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    list.SetNotifyDeleteKey(kNotifyDelete);
}

void CServerDiffRQLTypeBaseView::SetResultInfo(const CVDBResultInfo& info)
{
    CVLightLockGuard guard(m_lockResultInfo);
    m_resultInfo = info;
}

CVDBResultInfo CServerDiffRQLTypeBaseView::GetResultInfo() const
{
    CVLightLockGuard guard(m_lockResultInfo);
    return m_resultInfo;
}

bool CServerDiffRQLTypeBaseView::PreparePopup(CMenu& popup, NMITEMACTIVATE*)
{
    SetCopyMenuText(&popup);
    const bool enabled =
        GetFrame() != nullptr && GetFrame()->GetShowDifferences() && !AreAllSelectedMissing(GetColumnOffset() + 1);
    m_bPopupCopyDelete = enabled;
    popup.EnableMenuItem(kCmdCopy, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    popup.EnableMenuItem(kCmdDelete, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    // "&Verify/restore..." has no action for table rows.
    popup.RemoveMenu(kCmdVerifyRestore, MF_BYCOMMAND);
    popup.RemoveMenu(kCmdRemoveCorrupt, MF_BYCOMMAND);
    if (!m_bHasProperties) {
        popup.RemoveMenu(kCmdProperties, MF_BYCOMMAND);
        // The separator before it.
        const int last = popup.GetMenuItemCount() - 1;
        if (last >= 0 && popup.GetMenuItemID(last) == 0)
            popup.RemoveMenu(static_cast<UINT>(last), MF_BYPOSITION);
    }
    return true;
}

void CServerDiffRQLTypeBaseView::ProcessRclickLcDiff(NMITEMACTIVATE* notification)
{
    if (notification == nullptr || notification->iItem < 0)
        return;
    const std::uint16_t own = GetOwnSide();
    CKezDbServers* servers = CKezDbServers::Instance();
    if (!IsReady() || own == kNoSide || servers == nullptr || servers->GetServer(own) == nullptr)
        return;
    CMenu menu;
    if (!menu.LoadMenu(kContextMenuId))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr || !PreparePopup(*popup, notification))
        return;
    POINT point{};
    GetCursorPos(&point);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CServerDiffRQLTypeBaseView::OnCommandDDCLcDiff()
{
    CWaitCursor wait;
    OnBeforeDDC(kCmdCopy, GetOwnSide(), GetOtherSide());
    CVListCtrl& list = GetList();
    const std::uint64_t count = list.GetSelectedCount();
    CServerDiffRQLTypeBaseFrame* frame = GetRQLFrame();
    if (count == 0 || frame == nullptr || !IsReady())
        return;
    CRetrieveRQLDataThreadManager* own =
        IsLeft() ? frame->GetLeftRQLRetrieveManager() : frame->GetRightRQLRetrieveManager();
    CRetrieveRQLDataThreadManager* other =
        IsLeft() ? frame->GetRightRQLRetrieveManager() : frame->GetLeftRQLRetrieveManager();
    if (own == nullptr || other == nullptr || own->GetEngine() == nullptr || other->GetEngine() == nullptr)
        return;
    int index = -1;
    std::uint16_t source = kNoSide;
    std::uint16_t target = kNoSide;
    if (!GetSelectedItemAndSides(true, &index, &source, nullptr, &target, nullptr) || index < 0)
        return;
    const std::wstring targetName = ServerName(target);
    if (AfxMessageBox(CopyQuestion(count, targetName).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    const std::uint32_t sourceOffset = GetColumnOffset();
    const std::uint32_t targetOffset = sourceOffset == 0 ? kRightColumnOffset : 0;
    const CVDBResultInfo info = GetResultInfo();
    const std::string table = GetTableName();
    CCommandProgress progress(*this, count);
    SCopyCounts counts;
    const bool walked = WalkSelection(list, index, count, L"DDC'ing ", progress, [&](const CRowForVListCtrl& row) {
        switch (CopyListedRow(*other->GetEngine(), row, info, sourceOffset, targetOffset, table,
                              [&](CRow& copy) { return PrepareRowForCopy(copy, source, target); })) {
        case ECopyOutcome::stop:
            return EStepResult::stop;
        case ECopyOutcome::missing:
            ++counts.missing;
            return EStepResult::missing;
        case ECopyOutcome::copied:
            ++counts.copied;
            break;
        case ECopyOutcome::notCopied:
            ++counts.notCopied;
            break;
        case ECopyOutcome::updated:
            ++counts.updated;
            break;
        case ECopyOutcome::notUpdated:
            ++counts.notUpdated;
            break;
        }
        return EStepResult::done;
    });
    if (!walked)
        return;
    progress.Show(L"DDC'ing " + std::to_wstring(count) + L" of " + std::to_wstring(count), count);
    AfxMessageBox(CopySummary(counts, targetName).c_str(), MB_OK | MB_ICONINFORMATION);
    progress.Restore();
}

void CServerDiffRQLTypeBaseView::OnCommandDeleteLcDiff()
{
    CWaitCursor wait;
    CVListCtrl& list = GetList();
    const std::uint64_t count = list.GetSelectedCount();
    CServerDiffRQLTypeBaseFrame* frame = GetRQLFrame();
    if (count == 0 || frame == nullptr || !IsReady())
        return;
    CRetrieveRQLDataThreadManager* own =
        IsLeft() ? frame->GetLeftRQLRetrieveManager() : frame->GetRightRQLRetrieveManager();
    if (own == nullptr || own->GetEngine() == nullptr)
        return;
    int index = -1;
    std::uint16_t side = kNoSide;
    if (!GetSelectedItemAndSides(false, &index, &side) || index < 0)
        return;
    const std::wstring serverName = ServerName(side);
    if (AfxMessageBox(DeleteQuestion(count, serverName).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    const std::uint32_t offset = GetColumnOffset();
    const CVDBResultInfo info = GetResultInfo();
    CCommandProgress progress(*this, count);
    SDeleteCounts counts;
    const bool walked = WalkSelection(list, index, count, L"Deleting ", progress, [&](const CRowForVListCtrl& row) {
        switch (DeleteListedRow(*own->GetEngine(), row, info, offset)) {
        case EDeleteOutcome::stop:
            return EStepResult::stop;
        case EDeleteOutcome::missing:
            ++counts.missing;
            return EStepResult::missing;
        case EDeleteOutcome::deleted:
            ++counts.deleted;
            break;
        case EDeleteOutcome::notDeleted:
            ++counts.notDeleted;
            break;
        }
        return EStepResult::done;
    });
    if (!walked)
        return;
    progress.Show(L"Deleteing " + std::to_wstring(count) + L" of " + std::to_wstring(count), count);
    AfxMessageBox(DeleteSummary(counts, serverName).c_str(), MB_OK | MB_ICONINFORMATION);
    progress.Restore();
}

// The message map takes non-const members.
// NOLINTNEXTLINE(readability-make-member-function-const)
void CServerDiffRQLTypeBaseView::OnUpdateCommandDDCOrDelete(CCmdUI* pCmdUI)
{
    if (pCmdUI != nullptr)
        pCmdUI->Enable(m_bPopupCopyDelete);
}

// NOLINTNEXTLINE(readability-make-member-function-const)
void CServerDiffRQLTypeBaseView::OnUpdateCommandProperties(CCmdUI* pCmdUI)
{
    if (pCmdUI != nullptr)
        pCmdUI->Enable(m_bPopupProperties);
}

void CServerDiffRQLTypeBaseView::OnDeleteFromLcDiff(NMHDR*, LRESULT* pResult)
{
    OnCommandDeleteLcDiff();
    if (pResult != nullptr)
        *pResult = 0;
}
