#pragma once

// The worker that disconnects sessions of one server, one entry per session, on a worker
// session of the run. The entries are copies of the online sessions' rows (CRowKezDbSession);
// the worker refuses none of them, the console's own included: the server decides, and its
// refusal shows in the entry. A disconnect window takes no further items from drops or pastes.

#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseForOneSourceServerWithoutPreparation.h"

#include <cstdint>
#include <vector>

class CDlgActionLog;
class CVListCtrl;
class CWnd;

class CActionLogWorkerDisconnectSessions : public CActionLogWorkerBaseForOneSourceServerWithoutPreparation
{
public:
    static constexpr const wchar_t* kWorkerName = L"DisconnectSessions";

    explicit CActionLogWorkerDisconnectSessions(std::uint16_t serverId);
    CActionLogWorkerDisconnectSessions(const CActionLogWorkerDisconnectSessions& other) = default;

    CActionLogWorkerBase* Clone() const override;
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    // Hidden without a saved layout: all but "User", "Host IP address", "Host name" and
    // "Application".
    bool GetColumnIds(CVListCtrl::ColumnSet& ids) override;
    bool CanAddItems() override { return false; }
    DROPEFFECT OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;
    // Copies of the session rows go to the window; eNotPrepared (nothing added) when one of
    // them is no session row.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;

    static SActionLogParams MakeParams(std::uint16_t serverId);
    // The selected session rows of the list from startIndex on (negative: the first selected
    // one), which stay the list's. Null when nothing is selected, no window opened or the
    // window closed again.
    static CWnd* OpenActionLog(unsigned short serverId, CVListCtrl* sessions, int startIndex, CWnd* parent, bool reuse);
};
