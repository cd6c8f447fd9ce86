#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VListCtrl.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <cstdint>
#include <memory>
#include <string>

class CFMFCStatusBar;
class CKezDbServer;
class CMenu;
class CVDeployTasksFinishedFrame;
class CVDeployTasksFinishedFrameInner;
class CVDeployTasksFinishedViewDetails;
class CVDeployTasksFinishedViewFilter;
class CVThreadManagerSearchFinishedDeployTasks;
struct SFinishedTaskStringPools;

// The list of the finished deploy tasks (form 529, list 2609): one row per deploy-task
// journal entry of the searched servers. Starts the per-server searches and collects their
// rows, deletes entries on the servers within the user's rights, drops the rows of a
// detached server and opens a task's property sheet. UI thread only.
class CVDeployTasksFinishedView : public CVViewWithFrameInnerStandardBase<CVDeployTasksFinishedFrameInner>
{
    DECLARE_DYNCREATE(CVDeployTasksFinishedView)

public:
    // The manager of the running search's threads, one per server with its borrowed session.
    using CVThreadManagerSearch = CVThreadManagerSearchFinishedDeployTasks;

    static constexpr UINT kTemplateId = 529;
    static constexpr UINT kListId = 2609;
    static constexpr UINT kMenuResource = 461;

    // Context-menu commands, also sent by the filter pane, the toolbar and the frame.
    static constexpr UINT kCmdSearch = 33311;
    static constexpr UINT kCmdDelete = 33312;
    static constexpr UINT kCmdProperties = 33313;
    // The list's Delete-key notification.
    static constexpr UINT kNotifyDeleteKey = 33312;

    // Column ids of the list (those of the journal row and its task columns).
    enum EColumn : std::int32_t
    {
        eColDate = 1,
        eColApplication = 3,
        eColAlertLevel = 4,
        eColAlertSubject = 5,
        eColSystemId = 6,
        eColDetails = 7,
        eColName = 9,
        eColTaskUuid = 10,
        eColDeployAgent = 11,
        eColSourceServer = 12,
        eColOwner = 13,
        eColStatus = 14,
    };

    // The registry key of the list layout below a layout key.
    static constexpr const wchar_t* kListSettingsKey = L"tasksfinished\\listcontrols\\main";

    CVDeployTasksFinishedView();
    ~CVDeployTasksFinishedView() override;

    // --- What the frame, the filter pane and the toolbar call.
    // Starts a search of the filter pane's server (or all connected ones).
    void DoSearch();
    // Whether a search runs (the search command is inert and the server combo disabled).
    bool IsSearchRunning() const { return m_pSearchManager != nullptr; }
    // The running search's threads and sessions; null while none runs.
    CVThreadManagerSearch* GetSearchManager() const { return m_pSearchManager; }
    // Empties the list, the details pane and the status panes; a running search goes on.
    void DoClean();
    // 33311 search, 33312 delete the selection, 33313 properties of the first selected row.
    void OnContextMenuCommands(UINT id);
    // The toolbar's detach: removes the rows of the server. shownServerId is the server the
    // caller's combo shows (255 all servers).
    void HandlePreDetachServer(CKezDbServer* server, const std::uint16_t* shownServerId);
    // The filter pane's detach: stops and waits for that server's search thread and
    // releases its session. Always true.
    bool HandlePreDetachServer(const std::uint16_t* serverId);
    void LoadListSettings(const std::wstring& key);
    void SaveListSettings(const std::wstring& key);

    // --- Selection and commands.
    // Shows the row in the details pane; a null index, ~0 or a row of another kind empties it.
    void DoDisplayInDetailsView(const std::uint64_t* index);
    void DoShowProperties(const std::uint64_t* index);
    // Deletes the selected entries from the servers, from the first selected index on.
    void DoDelete(int firstSelected);

    // "<n> finished deploy task" with "s" unless n is 1.
    static std::wstring FormatCountText(std::uint64_t count);

    // Greys the context menu's items for the selection and appends the window's items.
    void PrepareContextMenu(CMenu& popup);

    CFMFCStatusBar* GetStatusBar();
    bool SetStatusText(int pane, const std::wstring& text, bool update = true);
    CVListCtrl& GetList() { return m_list; }
    int GetTotalRows() const { return m_iTotalRows; }

protected:
    void OnInitialUpdate() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnCommandRange(UINT id);
    LRESULT OnMessageFromSearchThread(WPARAM wParam, LPARAM lParam);
    void OnItemchangedLcDeployTasksFinished(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteFromLcDeployTasksFinished(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcDeployTasksFinished(NMHDR* pNMHDR, LRESULT* pResult);

    // The links to the rest of the window, each null without it.
    virtual CVDeployTasksFinishedViewFilter* GetViewFilter();
    virtual CVDeployTasksFinishedViewDetails* GetViewDetails();
    virtual CFMFCStatusBar* GetInnerStatusBar();
    // Whether the main frame is closing (a detach then leaves the rows).
    virtual bool IsMainFrameClosing();

    DECLARE_MESSAGE_MAP()

private:
    void DefineColumns();
    void DeleteSearchManager(bool stopThreads);
    void EndSearch();
    void AskAndDelete();
    void ShowContextMenuAt(CPoint point);
    void SetProgress(bool on, std::uint32_t range);
    void ShowServerColumn(bool show);

    CVThreadManagerSearch* m_pSearchManager = nullptr;
    std::unique_ptr<SFinishedTaskStringPools> m_pools;
    int m_iTotalRows = 0;
    bool m_bProgressShown = false;
    // The list owns its rows; it goes before the pools they refer to.
    CVListCtrl m_list;
};
