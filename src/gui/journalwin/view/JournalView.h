#pragma once

#include "base/serverdata/Queue.h"
#include "base/serverdata/VQZServerDataAlerts.h"
#include "base/serverdata/VQZServerDataApplications.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "base/utilities/VSysJournalData.h"
#include "gui/controls/VListCtrl.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kez::journal {
struct SExchangeFailure;
}

class CCmdUI;
class CFMFCStatusBar;
class CJournalRow;
class CKezDbServer;
class CKezDbServerBase;
class CMenu;
class CVJournalFrame;
class CVJournalFrameInner;
class CVJournalViewDetails;
class CVJournalViewFilter;
class CVThreadFillListForJournalView;
struct JournalFilterCriteria;

// The journal window's list (form 502, list 2081): the entries of one server's "sys_Journal"
// as a search or an imported file brings them, or in the feed mode the new entries of every
// attached server as they are written. It runs the window's commands (search, import,
// export, delete, properties, the backup task) and keeps the two texts of the inner frame's
// status bar. UI thread only; the fill thread reaches it through its messages.
class CVJournalView : public CVViewWithFrameInnerStandardBase<CVJournalFrameInner>,
                      public IVUpdateInDBEngineReceiverWin,
                      public CVQZServerDataAlertsUpdateReceiver,
                      public CVQZServerDataApplicationsUpdateReceiver
{
    DECLARE_DYNCREATE(CVJournalView)

public:
    static constexpr UINT kTemplateId = 502;
    static constexpr UINT kListId = 2081;
    static constexpr UINT kMenuResource = 452;

    // Context-menu commands; the list's Del key sends the delete command.
    static constexpr UINT kCmdDelete = 33150;
    static constexpr UINT kCmdExport = 33151;
    static constexpr UINT kCmdExportAndDelete = 33152;
    static constexpr UINT kCmdSearch = 33153;
    static constexpr UINT kCmdImport = 33154;
    static constexpr UINT kCmdProperties = 33155;

    // Column ids.
    enum EColumn : std::int32_t
    {
        eColDate = 1,
        eColApplication = 3,
        eColLevel = 4,
        eColSubject = 5,
        eColSystemID = 6,
        eColDetails = 7,
        eColServer = 8,
    };
    static constexpr int kServerColumnWidth = 220;
    static constexpr int kApplicationColumnWidth = 80;

    // The list layout's name below the window layout's key.
    static constexpr const wchar_t* kListSettingsName = L"journal\\listcontrols\\main";
    // Below the program's registry root: the last file exported or imported.
    static constexpr const wchar_t* kSettingsSection = L"settings\\journal\\general";
    static constexpr const wchar_t* kLastUsedLogFile = L"LastUsedLogFile";

    // The notification kind of a new row.
    static constexpr std::uint32_t kKindRowNew = 13;
    // The server id no row may carry besides 0: "all servers".
    static constexpr std::uint16_t kAllServers = 255;

    // Chooses the file of an export (open false) or an import in place of the file dialogs:
    // the proposed name and the initial folder in, the path out (empty: cancelled). For tests.
    using FileChooser = std::function<std::wstring(bool open, const std::wstring& name, const std::wstring& folder)>;
    static FileChooser SetFileChooser(FileChooser chooser);

    CVJournalView();
    ~CVJournalView() override;

    // ---- Rules of the frame, the toolbar and the menu ----

    bool IsFeedMode();
    bool CanSearch();
    bool CanImport();
    bool CanExportOrDelete();
    bool CanDelete();
    // The connection of the list's server is an administrator's and usable.
    bool IsAdministrator();

    bool IsSearchRunning() const { return m_pThread != nullptr; }
    bool IsImportRunning() const { return m_bImportRunning; }
    bool IsExportRunning() const { return m_bExportRunning; }
    bool IsFromFile() const { return m_bFromFile; }
    bool IsDataRead() const { return m_bDataRead; }
    std::uint16_t GetServerId() const { return m_usServerId; }
    std::uint32_t GetTotal() const { return m_uiTotal; }

    // ---- Operations ----

    void StartSearch();
    // Stops the fill thread and waits for it (up to the thread's stop time-out).
    void CancelSearch();
    void ToggleSearch();
    void StartImport();
    void CancelImport() { m_bImportRunning = false; }
    void ToggleImport();
    void StartExport();
    void CancelExport() { m_bExportRunning = false; }
    void DisplayBackupTaskOptions();

    void ClearList();
    void ClearPendingRows();
    // The queued live rows of a server whose feed stops.
    void DropPendingRowsOfServer(std::uint16_t serverId);
    // Pending rows, highlight queue and list.
    void ResetList();
    void OnEnterFeedMode();
    void OnEnterNormalMode();
    // Called by the toolbar before the server leaves its list; shownServerId is the id its
    // combo selects.
    void RemoveEntriesOfServer(CKezDbServerBase* server, std::uint16_t shownServerId);

    void LoadListLayout(const std::wstring& key);
    void SaveListLayout(const std::wstring& key);

    // The application's idle processing: moves the next batch of pending live rows towards
    // the list; true while rows remain.
    bool OnIdleDrainPendingRows(long idleCount);

    // The context-menu commands; each checks its rule again.
    void OnPopupLcJournalEntries(UINT id);
    // The delete command and the Del key: asks, then deletes.
    void OnDeleteFromLcJournalEntries();
    // Deletes the selected entries on the list's server; the number deleted.
    std::size_t DoDelete();
    bool DoExport();
    bool DoImport();
    // Fills the context menu for the selection and the mode.
    void PrepareContextMenu(CMenu& popup);

    // Whether the record fails the criteria.
    static bool IsFilteredOut(const VSysJournalData& record, const JournalFilterCriteria& criteria);

    // The shown row of the details pane; -1 shows the empty entry.
    void DisplayRowInDetails(int index);
    // The connection and the object a row names; false when it names none connected.
    bool GetObjectOfEntry(const CJournalRow& row, CKezDbServer*& server, CUUID& uuid);

    // ---- Texts ----

    // "<n> journal entries" or "1 journal entry".
    static std::wstring FormatEntriesText(std::uint64_t count);
    // Pane 0 after a search.
    static std::wstring FormatSearchEndText(std::uint64_t rows, std::uint32_t total, bool stopped);
    // Numbers with the user's digit grouping.
    static std::wstring Grouped(std::uint64_t value);
    // The server text of pane 1: display name and the user in parentheses.
    std::wstring GetServerText() const;
    std::wstring GetStatusText(int pane);

    // ---- Links and parts ----

    CVListCtrl& GetList() { return m_lcJournalEntries; }
    const std::deque<CJournalRow*>& GetPendingRows() const { return m_dequePendingRows; }
    const KezUtilities::Queue<std::wstring>& GetHighlightQueue() const { return m_queueHighlighted; }
    CVThreadFillListForJournalView* GetFillThread() const { return m_pThread; }
    virtual CVJournalFrame* GetJournalFrame();
    virtual CVJournalViewFilter* GetFilterView();
    virtual CVJournalViewDetails* GetDetailsView();
    virtual CFMFCStatusBar* GetStatusBar();
    void SetStatusText(int pane, const std::wstring& text);

    // ---- Receivers ----

    bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
    bool IsWanted(const std::uint16_t& serverId, const SUpdateInDBEngine& item);
    bool IsVisible() override { return false; }
    using CVQZServerDataApplicationsUpdateReceiver::OnDeleted;
    using CVQZServerDataApplicationsUpdateReceiver::WantsDeleted;
    void OnDeleted(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key) override;
    bool WantsSubjectChange(const std::uint16_t&, const CVRowSysAlertPrimaryKey&) override { return true; }
    bool WantsDeleted(const std::uint16_t&, const CVRowSysAlertPrimaryKey&) override { return true; }
    void OnSubjectChanged(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key,
                          const std::wstring& subject) override;
    bool WantsNameChange(const std::uint16_t&, const CVRowSysApplicationPrimaryKey&) override { return true; }
    void OnNameChanged(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key,
                       const std::wstring& name) override;

    // ---- Messages ----

    LRESULT OnRowNew(WPARAM wParam, LPARAM lParam);
    LRESULT OnStartFillList(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddEntriesToList(WPARAM wParam, LPARAM lParam);
    LRESULT OnEndFillList(WPARAM wParam, LPARAM lParam);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnCommandRange(UINT id);
    void OnDblclkLcJournalEntries(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemchangedLcJournalEntries(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteKeyLcJournalEntries(NMHDR* pNMHDR, LRESULT* pResult);

    // The paths of the file dialogs (or the file chooser); empty when the user cancelled.
    std::wstring AskExportPath(const std::wstring& defaultName);
    std::wstring AskImportPath(const std::wstring& remembered, const std::wstring& folder);
    static void ShowExchangeFailure(const wchar_t* head, const kez::journal::SExchangeFailure& failure);
    // The question before an export that reads every entry's Data: IDYES goes on, IDNO
    // optimises, anything else stops.
    int AskSlowExport(std::size_t count);
    // The toolbar's optimise-for-export button.
    bool IsOptimizeChecked();
    void SetOptimizeChecked();

    DECLARE_MESSAGE_MAP()

private:
    void AddLiveRows(std::deque<CJournalRow*>& rows);
    void AddSearchRows(std::deque<CJournalRow*>& rows);
    void ApplyApplicationColumnWidth();
    void ShowProgress(long total);
    void SetProgress(long position);
    void HideProgress();
    void DeletePending();
    void InvalidateList();
    std::vector<int> SelectedIndices() const;
    static bool AddImportedEntry(const VSysJournalData& entry, void* context);

    CVJournalFrameInner* m_pFrameInner = nullptr;
    bool m_bImportRunning = false;
    bool m_bExportRunning = false;
    CVThreadFillListForJournalView* m_pThread = nullptr;
    CVListCtrl m_lcJournalEntries;
    std::uint16_t m_usServerId = 0;
    std::wstring m_strServerName;
    std::wstring m_strServerHost;
    std::wstring m_strUserName;
    const std::wstring* m_pServerRegisteredName = nullptr;
    bool m_bServerLost = false;
    bool m_bDataRead = false;
    bool m_bFromFile = false;
    std::uint32_t m_uiTotal = 0;
    bool m_bProgressShown = false;
    // The first rows of a search were drawn before its end.
    bool m_bFirstRowsShown = false;
    std::deque<CJournalRow*> m_dequePendingRows;
    KezUtilities::Queue<std::wstring> m_queueHighlighted;
};
