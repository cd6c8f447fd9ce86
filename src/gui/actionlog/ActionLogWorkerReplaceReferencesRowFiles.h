#pragma once

// The worker that replaces, in chosen files of one server, references to some objects by
// references to other objects of that server, one entry per file. Adding rows makes the
// entry rows and opens the replace-references wizard modeless over them and an empty
// replacement map; the wizard may drop rows it cannot work on, fills the map and posts
// CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished to the window (wParam 1 when
// finished, 0 when cancelled). The entries then get their own copy of the map (column 4711,
// "Replacements") and go to the window; processing an entry asks the server to replace
// each pair in that one file. Every entry thus carries the replacements it was made with,
// and files pasted or dropped later go through the wizard again with a map of their own.
//
// The notify windows get "...m_stcuiMessageIdModelessPreparationStarting" (sent) just
// before the wizard opens, "...m_stcuiMessageIdModelessPreparationFinished" (posted; wParam
// 1 when the preparation failed or was cancelled) when it is over, and
// "KezDbManagerCActionLogWorkerReplaceReferencesRowFilesReferencesReplaced" (posted) after
// each entry of which at least one replacement went through.

#include "base/abstractdata/RowFilesReplacementMap.h"
#include "gui/actionlog/ActionLogParams.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDlgActionLog;
class CVListCtrl;
class CWnd;

class CActionLogWorkerReplaceReferencesRowFiles : public CActionLogWorkerBaseRowFiles
{
public:
    // The entry's replacements: AD<CRowFilesReplacementMap>.
    static constexpr unsigned kColReplacements = 4711;

    static const UINT m_stcuiMessageIdModelessPreparationStarting;
    static const UINT m_stcuiMessageIdModelessPreparationFinished;
    static const UINT m_stcuiMessageIdReferencesReplaced;

    // Makes the wizard over the worker's items and map, modeless and owned by window, which
    // it tells its end with completionMessage; false when it could not be made.
    using FCreateWizard =
        std::function<bool(CDlgActionLog& window, UINT completionMessage, const std::wstring& name,
                           std::uint16_t serverId, std::vector<CRow*>* items, CRowFilesReplacementMap* replacements)>;
    // Installs another maker (an empty one: the wizard sheet); answers the one it replaced.
    static FCreateWizard SetWizardFactory(FCreateWizard factory);

    explicit CActionLogWorkerReplaceReferencesRowFiles(std::uint16_t serverId);
    // The copy takes the server and a copy of the map, never prepared items.
    CActionLogWorkerReplaceReferencesRowFiles(const CActionLogWorkerReplaceReferencesRowFiles& other);
    ~CActionLogWorkerReplaceReferencesRowFiles() override;

    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    CActionLogWorkerBase* Clone() const override;
    // Also takes the window's notify set for the run.
    bool BeginProcessing() override;
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    // Makes the entry rows and opens the wizard: eAdded while it runs, eNotPrepared otherwise.
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override;
    // After the wizard finished: gives every prepared entry its copy of the map and hands
    // the entries to the window (eAdded), or eNotPrepared.
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;
    // Nothing is added while the wizard works on the prepared items.
    bool CanAddItems() override;
    // The same server, and no prepared items waiting here.
    bool IsSameSource(const CActionLogWorkerBase* other) const override;
    bool IsPreparationModeless() override { return true; }
    // Destroys the prepared items and empties the map.
    void ClearModelessPreparation() override;
    UINT GetMessageIdModelessPreparationFinished() override { return m_stcuiMessageIdModelessPreparationFinished; }

    // Appends text to the Error code of the entry being processed, after separator when
    // that holds a text already. Nothing without a window, an entry or its Error code.
    static void AppendErrorCode(CDlgActionLog* window, const std::wstring& text, const std::wstring& separator);

    // The list's selection from startIndex on (negative: the first selected row). Null
    // when nothing is selected, no window opened, or a hidden window stayed empty.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, CVListCtrl* list, int startIndex, CWnd* parent,
                                        bool reuse, HWND notifyWindow);
    // The given rows, which stay the caller's.
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        bool reuse, HWND notifyWindow);
    static SActionLogParams MakeParams(std::uint16_t serverId);

    // Owned by the worker until the hand-over; the wizard works on them meanwhile.
    std::vector<CRow*>& GetPreparedItems() { return m_vecPreparedItems; }
    CRowFilesReplacementMap& GetReplacements() { return m_Replacements; }

private:
    void DestroyPreparedItems();

    std::vector<CRow*> m_vecPreparedItems;
    CRowFilesReplacementMap m_Replacements;
    std::vector<HWND> m_vecNotifyWindows;
};
