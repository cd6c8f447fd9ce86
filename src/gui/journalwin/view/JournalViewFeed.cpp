// The live feed of the journal view: new "sys_Journal" rows of the attached servers are
// queued as they are announced, passed through the filter pane's criteria in small batches
// while the application is idle, and put on top of the list, the newest ones marked.

#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/journal/JournalRow.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/journalwin/filter/JournalFilterCriteria.h"
#include "gui/journalwin/filter/JournalViewFilter.h"
#include "gui/journalwin/view/JournalFeed.h"
#include "gui/journalwin/view/JournalView.h"
#include "gui/journalwin/view/ThreadFillListForJournalView.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>

namespace {

constexpr int kTextColor = CVListCtrlColorInfo::kTextColor;
constexpr int kBackgroundColor = CVListCtrlColorInfo::kBackgroundColor;
// The whole-row entry of a row's colours.
constexpr unsigned int kWholeRow = 0;

bool IsMainWindowClosing()
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return main && main->IsCloseInProgress();
}

} // namespace

// ---- The receiver ----

bool CVJournalView::IsWanted(const std::uint16_t&, const SUpdateInDBEngine& item)
{
    return item.kind == kKindRowNew && item.first == CJournalRow::GetDescription().m_uuidTable &&
           !IsMainWindowClosing();
}

bool CVJournalView::OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    return IsWanted(serverId, item);
}

LRESULT CVJournalView::OnRowNew(WPARAM wParam, LPARAM lParam)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    auto* message = base ? dynamic_cast<IVUpdateInDBEngineReceiverWin::SMessageRowNew*>(base) : nullptr;
    if (!message || lParam != 0) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Not a new-row message.", true);
        delete base;
        return 0;
    }
    std::unique_ptr<IVUpdateInDBEngineReceiverWin::SMessageRowNew> owned(message);
    if (!IsWanted(message->serverId, message->para) || !IsFeedMode())
        return 0;
    const std::uint16_t serverId = message->serverId;
    auto* row = new (std::nothrow)
        CJournalRow(serverId, CKezDbServers::Instance()->GetServerName(serverId), message->row, message->resultInfo,
                    /*translate=*/true, /*keyFromFields=*/true);
    owned.reset();
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The journal row could not be made.", true);
        return 0;
    }
    m_dequePendingRows.push_back(row);
    return 0;
}

// ---- The idle drain ----

bool CVJournalView::OnIdleDrainPendingRows(long idleCount)
{
    if (m_dequePendingRows.empty())
        return false;
    using Message = CVThreadFillListForJournalView::CVMessageAddEntriesToList;
    auto message = std::make_unique<Message>();
    CVJournalViewFilter* filter = GetFilterView();
    if (!filter) {
        DeletePending();
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No filter pane.", true);
        return false;
    }
    const JournalFilterCriteria criteria(filter->GetFilterValues());
    const std::size_t batch = kez::journalwin::GetFeedBatchSize(idleCount, m_dequePendingRows.size());
    // The connections are looked up once per batch, under the registry's light lock.
    std::map<std::uint16_t, CKezDbServer*> connections;
    for (std::size_t i = 0; i < batch && !m_dequePendingRows.empty(); ++i) {
        std::unique_ptr<CJournalRow> row(m_dequePendingRows.front());
        m_dequePendingRows.pop_front();
        const std::uint16_t serverId = row->GetServerId();
        if (serverId == 0 || serverId == kAllServers) {
            DeletePending();
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A live journal row without a server.", true);
            return false;
        }
        auto found = connections.find(serverId);
        if (found == connections.end()) {
            found = connections.emplace(serverId, CKezDbServers::Instance()->GetServer(serverId)).first;
        }
        if (!found->second)
            continue;
        if (criteria.m_bActive) {
            // Only the like and unlike texts need the payload; nothing else is asked of the
            // server while the window idles.
            SVSysJournalData record;
            row->GetAsVSysJournalData(record, criteria.m_bLikeSet || criteria.m_bUnlikeSet ? found->second : nullptr);
            if (IsFilteredOut(record, criteria))
                continue;
        }
        message->m_deqEntries.push_back(row.release());
    }
    if (!message->m_deqEntries.empty() && GetSafeHwnd())
        PostMessage(CVThreadFillListForJournalView::m_stcuiAddEntriesToList,
                    reinterpret_cast<WPARAM>(static_cast<CDynamicCastEnabler*>(message.release())),
                    CVThreadFillListForJournalView::kFromFeed);
    return !m_dequePendingRows.empty();
}

// ---- Live rows into the list ----

void CVJournalView::AddLiveRows(std::deque<CJournalRow*>& rows)
{
    CVListCtrl& list = m_lcJournalEntries;
    if (!list.GetSafeHwnd()) {
        for (CJournalRow* row : rows)
            delete row;
        rows.clear();
        return;
    }
    list.SetRedraw(FALSE);
    // The server colours of the auto-login list, once per server and batch.
    std::map<std::uint16_t, COLORREF> serverColors;
    // The selection follows the newest row while it is on the newest row. It is set once per
    // batch: moved with every row, it would redisplay the details pane (reading the row's Data
    // from the server) for each one.
    const std::size_t countBefore = list.GetRowCount();
    const bool follow = countBefore == 0 || (list.GetSelectedCount() == 1 && list.GetNextItem(-1, LVNI_SELECTED) == 0);
    std::set<const CRowForVListCtrl*> kept;
    bool cleared = false;
    while (!rows.empty()) {
        CJournalRow* row = rows.front();
        rows.pop_front();
        if (!row)
            continue;
        const auto* level = dynamic_cast<const AD<short>*>(row->FindValue(CJournalRow::eColAlertLevel));
        if (!level) {
            delete row;
            for (CJournalRow* left : rows)
                delete left;
            rows.clear();
            list.SetRedraw(TRUE);
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A live journal row without an alert level.", true);
            return;
        }
        COLORREF background = 0;
        for (const unsigned int column : {CJournalRow::eColAlertLevel, CJournalRow::eColAlertSubject}) {
            if (!level->IsNull() && kez::journalwin::GetLevelBackground(*level->Get(), background))
                row->SetColor(CVListCtrlColor(background, true), column, kBackgroundColor);
            else
                row->RemoveColor(column, kBackgroundColor);
        }
        const std::uint16_t serverId = row->GetServerId();
        if (!CKezDbServers::Instance()->GetServer(serverId)) {
            delete row;
            continue;
        }
        auto color = serverColors.find(serverId);
        if (color == serverColors.end())
            color = serverColors.emplace(serverId, CVExploreViewServersAndFolders::GetServerTextColor(serverId)).first;
        if (color->second != 0)
            row->SetColor(CVListCtrlColor(color->second, true), CJournalRow::eColServer, kTextColor);

        row->SetColor(CVListCtrlColor(kez::journalwin::kNewRowBackground, true), kWholeRow, kBackgroundColor);
        m_queueHighlighted.Append(row->GetKeyText());
        if (m_queueHighlighted.Size() > kez::journalwin::kHighlightedRows) {
            const std::wstring oldest = m_queueHighlighted.Front();
            m_queueHighlighted.Pop();
            if (CRowForVListCtrl* marked = list.FindRowByKey(oldest)) {
                const unsigned long green = kez::journalwin::kNewRowBackground;
                marked->RemoveColor(kWholeRow, kBackgroundColor, &green);
            }
        }

        // The window's selection is by index: it is taken off before the first row slides
        // under it and put back after the batch.
        if (!cleared) {
            list.DeselectAllRows(follow ? nullptr : &kept);
            cleared = true;
        }
        if (!list.InsertRow(row, /*updateCount=*/false, false, false, /*append=*/false, /*position=*/0, nullptr,
                            /*selectNewRow=*/true, /*deselectOthers=*/true))
            delete row;
    }
    SetStatusText(0, FormatEntriesText(list.GetRowCount()));
    list.SetItemCountEx(static_cast<int>(list.GetRowCount()), LVSICF_NOINVALIDATEALL);
    if (cleared && follow && list.GetRowCount() > 0)
        list.SelectRowAt(0, true, false);
    else if (cleared && !kept.empty())
        list.SelectRows(kept, true);
    list.SetRedraw(TRUE);
    list.Invalidate();
}

// ---- The entry filter ----

bool CVJournalView::IsFilteredOut(const VSysJournalData& record, const JournalFilterCriteria& criteria)
{
    return kez::journalwin::IsFilteredOut(record, criteria);
}
