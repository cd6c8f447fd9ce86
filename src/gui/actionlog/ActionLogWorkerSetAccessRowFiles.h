#pragma once

// The worker that sets the write rights of user, group and world on objects (files, folders
// and projects) of one server, one entry per object, on a worker session of the run. Adding
// rows reads their current rights on a borrowed worker session, makes one prepared item per
// row (current rights in column 17, folder links in column 20), sums up the write right each
// class shares (2 where the objects differ) and opens the set-access dialog, which writes the
// chosen values into the worker's table and may add the contents of folders and projects.
// The entries then get the rights to set (column 4711): a value 1 sets the class's write bit,
// 0 clears it, 2 keeps it; every other bit stays. After each change the notify windows get
// "KezDbManagerCActionLogWorkerSetAccessRowFilesAccessSet" with wParam a heap CUUID of the
// object (the receiver deletes it) and lParam the new rights.

#include "gui/actionlog/AccessRightsTable.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFilesWithModelessPreparation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDlgActionLog;
class CVListCtrl;
class CWnd;

class CActionLogWorkerSetAccessRowFiles : public CActionLogWorkerBaseRowFilesWithModelessPreparation
{
public:
    // The entry's rights to set; 4712 is the number of folder links outside the objects (a
    // signed or unsigned 32-bit number; anything else fails the entry).
    static constexpr unsigned kColAccessRightsToSet = 4711;
    static constexpr unsigned kColExternalFolderLinks = kColFolderLinkDecrementCounter;
    // Result of a preparation whose current rights could not be read.
    static constexpr int eCurrentNotRead = 1;
    static constexpr const wchar_t* kMessageAccessSet = L"KezDbManagerCActionLogWorkerSetAccessRowFilesAccessSet";
    static constexpr const wchar_t* kNotAvailable =
        L"Sorry,\nchoosing the access rights to set is not available in this version!";
    static constexpr const wchar_t* kNotRead = L"Sorry,\nsetting access rights cannot be done!\n\nReason:\nA serious "
                                               L"error occurred.\nMaybe the Kez QZ server is down.";

    explicit CActionLogWorkerSetAccessRowFiles(std::uint16_t serverId);
    // The copy has a table of its own.
    CActionLogWorkerSetAccessRowFiles(const CActionLogWorkerSetAccessRowFiles& other);
    ~CActionLogWorkerSetAccessRowFiles() override;

    CActionLogWorkerBase* Clone() const override;
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    // Also takes the window's notify set for the run.
    bool BeginProcessing() override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Reads the rows' current rights, sums them up and opens the dialog: eAdded while it runs;
    // eCurrentNotRead, eCancelled (no worker session) or eNotPrepared otherwise.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    bool CreateModelessPreparationDialog(CDlgActionLog* window, UINT finishedMessageId,
                                         CActionLogWorkerBaseRowFilesWithModelessPreparation* worker,
                                         std::uint16_t serverId) override;
    // Gives every prepared item its rights to set and hands them to the window; eServerGone
    // when the server went, eNotPrepared for a missing item. The table is reset either way.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    // Also resets the table.
    void ClearModelessPreparation() override;

    // The rows stay the caller's. Null when no window is left open.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        bool reuse, HWND notifyWindow, bool noRecursion);
    // The list's selection from startIndex on (negative: the first selected row).
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list, int startIndex,
                                                    CWnd* parent, bool reuse, HWND notifyWindow, bool noRecursion);
    static SActionLogParams MakeParams(std::uint16_t serverId);
    static UINT GetMessageIdAccessSet();

    // The values to set; the dialog writes into it. Null only when it could not be made.
    CAccessRightsTable* GetRightsToSet() const { return m_pRightsToSet.get(); }
    const std::wstring& GetSingleItemName() const { return m_strSingleItemName; }
    bool IsNoRecursion() const { return m_bNoRecursion; }
    void SetNoRecursion(bool noRecursion) { m_bNoRecursion = noRecursion; }

private:
    void ResetRightsToSet();
    // Hides the progress window, discards the prepared items and resets the table.
    void AbandonPreparation();

    std::unique_ptr<CAccessRightsTable> m_pRightsToSet;
    std::wstring m_strSingleItemName;
    bool m_bNoRecursion = false;
    std::vector<HWND> m_vecNotifyWindows;
};
