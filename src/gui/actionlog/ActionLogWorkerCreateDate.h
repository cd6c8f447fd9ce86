#pragma once

// The worker that sets the creation date or the modification date (or both) of the files of
// one server, one entry per file, on a worker session of the run. Before entries are added
// its date dialog asks which date to set and how each file gets it (one fixed date, or a date
// from the file's history) and stores each file's date in its prepared row: column 9 the
// creation date, column 6 the modification date. The run writes whatever date a row carries;
// a server that refuses one pauses the run after that entry.

#include "base/abstractdata/ADPolicies.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFilesWithModelessPreparation.h"
#include "gui/actionlog/CreateDateSettings.h"

#include <cstdint>
#include <string>
#include <vector>

class CDlgActionLog;
class CTimeVQZA;
class CVListCtrl;
class CWnd;

// The text of a date to set: "from history" for 0, else the user's date and time.
class ADTexterCreateDateSet
{
public:
    std::wstring& GetText(std::wstring& out, const CTimeVQZA& time) const;
};

class CActionLogWorkerCreateDate : public CActionLogWorkerBaseRowFilesWithModelessPreparation
{
public:
    static constexpr unsigned kIconId = 347;
    static constexpr const wchar_t* kCaption = L"Set creation/modification date...";

    explicit CActionLogWorkerCreateDate(std::uint16_t serverId);
    CActionLogWorkerCreateDate(const CActionLogWorkerCreateDate& other) = default;
    ~CActionLogWorkerCreateDate() override = default;

    CActionLogWorkerBase* Clone() const override;
    // The base's file columns, then "Set create date" (9) and "Set modify date" (6).
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    // Sets the row's creation date, then its modification date; false (the run pauses) when
    // there is no session or the server refuses a date.
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Builds one reduced row per selected row on a borrowed session and opens the date
    // dialog: eAdded while it runs, eCancelled without a session, eNotPrepared for a row that
    // is no file row or when no dialog could be made.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    // Hands the prepared rows to the window: eServerGone when the server went, eNotPrepared
    // for an empty place.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    bool CreateModelessPreparationDialog(CDlgActionLog* window, UINT finishedMessageId,
                                         CActionLogWorkerBaseRowFilesWithModelessPreparation* worker,
                                         std::uint16_t serverId) override;

    // The rows stay the caller's. Null when no window is left open.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        bool reuse, HWND notifyWindow, bool hideRecursion);
    // The list's selected rows from startItem on (negative: the first selected); null when
    // none is selected.
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list, int startItem,
                                                    CWnd* parent, bool reuse, HWND notifyWindow, bool hideRecursion);
    static SActionLogParams MakeParams(std::uint16_t serverId);

    SCreateDateSettings& GetSettings() { return m_Settings; }
    const SCreateDateSettings& GetSettings() const { return m_Settings; }
    bool IsHideRecursion() const { return m_bHideRecursion; }
    void SetHideRecursion(bool hide) { m_bHideRecursion = hide; }

private:
    bool m_bHideRecursion = false;
    SCreateDateSettings m_Settings;
};
