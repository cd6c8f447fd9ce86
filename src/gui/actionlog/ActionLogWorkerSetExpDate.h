#pragma once

// The worker that gives objects (files, folders and projects) of one server a new expiration
// date, or none ("Never", 0), one entry per object, on a worker session of the run. Before the
// entries are added it re-reads each selected object's current expiration date and folder-link
// count and opens the expiration-date dialog, which writes the chosen date into the worker's
// date holder and may add the contents of the selected folders and the folder-link decrement
// counter (column 4712). Adding the entries stamps the holder's date on each (column 4711).
// After each change the notify windows get "KezDbManagerCActionLogWorkerSetExpDateSet" with
// wParam a heap CUUID of the object (the receiver deletes it) and lParam the date set.

#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFilesWithModelessPreparation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDlgActionLog;
class CVListCtrl;
class CWnd;

class CActionLogWorkerSetExpDate : public CActionLogWorkerBaseRowFilesWithModelessPreparation
{
public:
    // The entry's date to set, and the count of the object's links in other folders.
    static constexpr unsigned kColExpirationDateToSet = 4711;

    static constexpr const wchar_t* kMessageSet = L"KezDbManagerCActionLogWorkerSetExpDateSet";
    static constexpr const wchar_t* kNotAvailable =
        L"Sorry,\nchoosing the expiration date to set is not available in this version!";

    explicit CActionLogWorkerSetExpDate(std::uint16_t serverId);
    // The copy has a date holder of its own with the same value.
    CActionLogWorkerSetExpDate(const CActionLogWorkerSetExpDate& other);
    ~CActionLogWorkerSetExpDate() override;

    CActionLogWorkerBase* Clone() const override;
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    // Also takes the window's notify set for the run.
    bool BeginProcessing() override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Reads the current dates through a worker session, makes the prepared rows and opens the
    // dialog: eAdded while it runs; eNothingToAdd when a current date cannot be read,
    // eCancelled without a session, eNotPrepared for a bad row or no dialog.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    // Stamps the holder's date on every prepared row and hands them to the window; the holder
    // goes back to 0. eServerGone (rows dropped) when the server went.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    // Also resets the date holder, so a cancelled choice never reaches a later preparation.
    void ClearModelessPreparation() override;

    // Null when no window is left open.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        bool reuse, HWND notifyWindow, bool hideRecursion);
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list, int startItem,
                                                    CWnd* parent, bool reuse, HWND notifyWindow, bool hideRecursion);
    static SActionLogParams MakeParams(std::uint16_t serverId);
    static UINT GetMessageIdSet();

    std::int64_t* GetExpirationDateHolder() const { return m_pExpirationDate.get(); }
    bool IsHideRecursion() const { return m_bHideRecursion; }
    void SetHideRecursion(bool hide) { m_bHideRecursion = hide; }

private:
    // Seconds since 1970 (UTC), 0 for never; its address goes to the dialog.
    std::unique_ptr<std::int64_t> m_pExpirationDate;
    bool m_bHideRecursion = false;
    std::vector<HWND> m_vecNotifyWindows;
};
