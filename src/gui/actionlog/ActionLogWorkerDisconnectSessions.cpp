#include "gui/actionlog/ActionLogWorkerDisconnectSessions.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowKezDbSession.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/platform/ui/WaitCursor.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <typeinfo>

CActionLogWorkerDisconnectSessions::CActionLogWorkerDisconnectSessions(std::uint16_t serverId)
    : CActionLogWorkerBaseForOneSourceServerWithoutPreparation(kWorkerName, GetLogNames(kWorkerName, serverId).first,
                                                               GetLogNames(kWorkerName, serverId).second, serverId)
{
}

CActionLogWorkerBase* CActionLogWorkerDisconnectSessions::Clone() const
{
    return new CActionLogWorkerDisconnectSessions(*this);
}

SActionLogParams CActionLogWorkerDisconnectSessions::MakeParams(std::uint16_t serverId)
{
    return MakeServerWindowParams(L"Disconnect sessions...", L"Disconnect sessions... (on server '", L"&Disconnect",
                                  339, serverId);
}

void CActionLogWorkerDisconnectSessions::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    const ADTexter<long, ADTexterDataUnformatted> idTexter;
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> timeTexter(
        ADTexterDataLocaleDateTime(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ", L"", L"",
                                   /*withMinutes=*/true, /*useUserDatePattern=*/true, /*useUserTimePattern=*/true));
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    struct SColumn
    {
        unsigned int id;
        const wchar_t* title;
        std::uint32_t width;
        bool right;
        // The user may hide it.
        bool listColumn;
        const KezAD::ADTexterBase& texter;
    };
    const SColumn definitions[] = {
        {CRowKezDbSession::eColSessionId, L"Session ID", 74, true, true, idTexter},
        {CRowKezDbSession::eColUserName, L"User", 70, false, false, plain},
        {CRowKezDbSession::eColHostAddress, L"Host IP address", 80, false, false, plain},
        {CRowKezDbSession::eColHostName, L"Host name", 100, false, true, plain},
        {CRowKezDbSession::eColApplication, L"Application", 120, false, false, plain},
        {CRowKezDbSession::eColOpenFiles, L"No. of open files", 95, true, true, plain},
        {CRowKezDbSession::eColLockedFiles, L"No. of locked files", 95, true, true, plain},
        {CRowKezDbSession::eColLoginTime, L"Login time", 150, false, true, timeTexter},
        {CRowKezDbSession::eColPriority, L"Priority", 75, false, true, plain},
        {CRowKezDbSession::eColAccess, L"Session rights", 100, false, true, plain},
        {CRowKezDbSession::eColNotifications, L"Notifications", 100, false, true, plain},
        {CRowKezDbSession::eColHostNameWithDomain, L"Host name (with domain)", 160, false, true, plain},
    };
    for (const SColumn& definition : definitions) {
        const auto id = static_cast<std::int32_t>(definition.id);
        columns.emplace_back(
            id, SVListCtrlColumn::Plain(id, definition.title, definition.width,
                                        definition.right ? SVListCtrlColumn::kAlignRight : SVListCtrlColumn::kAlignLeft,
                                        definition.listColumn, definition.texter, KezAD::GetPlainLesser()));
    }
}

bool CActionLogWorkerDisconnectSessions::GetColumnIds(CVListCtrl::ColumnSet& ids)
{
    for (const unsigned int id :
         {CRowKezDbSession::eColSessionId, CRowKezDbSession::eColOpenFiles, CRowKezDbSession::eColLockedFiles,
          CRowKezDbSession::eColLoginTime, CRowKezDbSession::eColPriority, CRowKezDbSession::eColAccess,
          CRowKezDbSession::eColNotifications, CRowKezDbSession::eColHostNameWithDomain})
        ids.insert(static_cast<std::int32_t>(id));
    return true;
}

DROPEFFECT CActionLogWorkerDisconnectSessions::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return DROPEFFECT_NONE;
}

int CActionLogWorkerDisconnectSessions::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer || items.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No action log window, no server or no sessions!", true);
        return eNotPrepared;
    }
    const unsigned total = static_cast<unsigned>(std::min<std::size_t>(items.size(), UINT_MAX));
    ShowProgress(L"Preparing items for adding to the Action Log...", total);
    std::vector<std::unique_ptr<CRow>> prepared;
    prepared.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        UpdatePreparingItemLine(i + 1, items.size(), 100);
        const auto* session = dynamic_cast<const CRowKezDbSession*>(items[i]);
        std::unique_ptr<CRow> copy(session ? session->Clone() : nullptr);
        if (!dynamic_cast<CRowKezDbSession*>(copy.get())) {
            HideProgress();
            return eNotPrepared;
        }
        prepared.push_back(std::move(copy));
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(i + 1, INT_MAX)));
    }
    HideProgress();
    std::vector<CRow*> entries;
    entries.reserve(prepared.size());
    for (std::unique_ptr<CRow>& row : prepared)
        entries.push_back(row.release());
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerDisconnectSessions::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(L"Critcal internal error concerning the worker session!!");
        return false;
    }
    const auto* row = dynamic_cast<const CRowKezDbSession*>(item);
    CVDBAdmin admin(session);
    if (row && admin.DisconnectSession(static_cast<int>(row->GetSessionId()))) {
        window->SetInfo(L"Disconnected successfully!");
        return true;
    }
    ok = false;
    window->SetInfo(L"Failed to disconnect!");
    if (row)
        window->SetErrorCode(CKezDbServerBase::GetErrorString(session->GetLastErrorDetail(), true, true));
    return true;
}

CWnd* CActionLogWorkerDisconnectSessions::OpenActionLog(unsigned short serverId, CVListCtrl* sessions, int startIndex,
                                                        CWnd* parent, bool reuse)
{
    if (!sessions)
        return nullptr;
    const int first = startIndex < 0 ? sessions->GetNextItem(-1, LVNI_SELECTED) : startIndex;
    if (first < 0)
        return nullptr;
    if (static_cast<std::size_t>(first) >= sessions->GetRowCount()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The start index lies past the end of the list!", true);
        return nullptr;
    }
    CDlgActionLog* window = nullptr;
    {
        const CActionLogWorkerDisconnectSessions prototype(serverId);
        window = CDlgActionLog::Open(MakeParams(serverId), prototype, parent, reuse, nullptr);
    }
    if (!window) {
        AfxMessageBox(L"Failed to open the action log window for disconnecting sessions!", MB_OK);
        return nullptr;
    }
    auto* worker = dynamic_cast<CActionLogWorkerDisconnectSessions*>(window->GetWorker());
    if (!worker || typeid(*worker) != typeid(CActionLogWorkerDisconnectSessions)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The action log window has a worker of another class!", true);
        return nullptr;
    }
    {
        CWaitCursor wait;
        std::vector<CRow*> rows;
        for (int index = first; index >= 0 && static_cast<std::size_t>(index) < sessions->GetRowCount();
             index = sessions->GetNextItem(index, LVNI_SELECTED)) {
            if (CRow* row = sessions->GetRowAt(static_cast<std::uint64_t>(index)))
                rows.push_back(row);
        }
        worker->AddToActionLog(rows);
    }
    if (window->DestroyIfHiddenAndEmpty())
        return nullptr;
    return window;
}
