#pragma once

#include "base/abstractdata/TotalsFromRowFiles.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/serverdata/VQZServerDataUsersUpdateReceivers.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/explore/search/SearchResultCommands.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/panes/FrameWndBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CCmdUI;
class CFMFCStatusBar;
class CImageList;
class CMenu;
class CRowFiles;
class CRowFilesForVListCtrlIIS;
class CVExploreView;
class CVMessageDBSearchExRowFiles;

// The common part of the two search-result views: one list of found file rows, its 21
// columns, the view's binding to a server, the batches of rows, the status texts of a
// search, the totals in the headers, the keys, dragging out and dropping onto the list,
// and, in server mode, the tracking of the server's changes of the shown objects.
// GUI thread only.
class CVExploreViewSearchResultBase : public CVViewWithNoScrollbarsWithMasterFrameBase<CVExploreFrame, CVExploreView>,
                                      public ClipboardUtility::CKezDropable,
                                      public kez::search::ISearchResultCommandsHost
{
    DECLARE_DYNAMIC(CVExploreViewSearchResultBase)

public:
    static constexpr UINT IDD = 317;
    static constexpr UINT kListId = 1006;
    // The list's notification for the Delete key, and the command range of the popup menu.
    static constexpr UINT kNotifyDelete = 32935;
    static constexpr UINT kFirstCommand = 32845;
    static constexpr UINT kLastCommand = 32868;
    static constexpr UINT kFirstDeleteCommand = 32935;
    static constexpr UINT kLastDeleteCommand = 32938;
    static constexpr UINT kCommandDeploy = 32850;
    static constexpr UINT kCommandProperties = 32864;
    // Combined mode, and not yet bound.
    static constexpr std::uint16_t kAllServers = 255;
    static constexpr std::uint16_t kNotBound = 0;
    // Row colours: an object gone from the server, a corrupt one.
    static constexpr COLORREF kRemovedBackground = 0x9999FF;
    static constexpr COLORREF kCorruptBackground = 0x0000FF;

    // The view's receiver of the server's file and folder changes; it asks the view
    // whether a change concerns its rows and posts those that do to the view.
    class IVUpdateInDBEngineReceiverWin : public ::IVUpdateInDBEngineReceiverWin
    {
    public:
        IVUpdateInDBEngineReceiverWin(HWND& ownerWindow, CVExploreViewSearchResultBase* view);
        bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
        bool IsWanted(const std::uint16_t& serverId, const CKezDbI::SUpdateInDBEngine& item);

    private:
        CVExploreViewSearchResultBase* m_pView;
    };

    // The list's drop target: one file onto another of the same server and type opens
    // the overwrite; keywords are assigned to the selected files.
    class CKezDropTargetLcSearchResult : public NVDragAndDropOptimize::CKezDropTargetCachedKezFilesAndKezKeywords
    {
    public:
        CKezDropTargetLcSearchResult() = default;
        CKezDropTargetLcSearchResult(const CKezDropTargetLcSearchResult&) = default;
        ~CKezDropTargetLcSearchResult() override = default;

        DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
        DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                            CPoint point) override;
        void OnDragLeave(CWnd* wnd) override;
        CKezDropTarget* Clone() const override { return new CKezDropTargetLcSearchResult(*this); }

        // The result view of a list window; null for another window.
        static CVExploreViewSearchResultBase* GetView(CWnd* wnd);

    private:
        DROPEFFECT DropKeywords(CVListCtrl& list, CVExploreViewSearchResultBase& view, COleDataObject* dataObject);
    };

    explicit CVExploreViewSearchResultBase(bool listOwnsRows);
    ~CVExploreViewSearchResultBase() override;

    // ---- Binding and search status ----

    // A non-zero id is stored (0 keeps the stored one); the name is stored as given. Bound
    // to one server with a name, pane 0 shows "Preparing search...".
    void SetSearchServer(std::uint16_t serverId, const std::wstring* serverName);
    std::uint16_t GetServerId() const { return m_usServerId; }
    const std::wstring* GetServerName() const { return m_pServerName; }
    bool IsServerMode() const { return m_usServerId != kNotBound && m_usServerId != kAllServers; }
    bool IsFinished() const { return m_bFinished; }
    bool IsRetrieving() const { return m_bRetrieving; }
    std::uint32_t GetFoundTotal() const { return m_uiFoundTotal; }
    const CTotalsFromRowFiles& GetTotals() const { return m_totals; }

    // Appends the message's rows (the message keeps its vector); processed is the number
    // of objects processed so far, for the combined text.
    void AddpRowFiles(std::uint16_t serverId, CVMessageDBSearchExRowFiles& message, std::uint32_t processed);
    void SetSearchProgress(std::uint16_t serverId, std::uint32_t processed);
    void SetSearchProgressDone(std::uint16_t serverId, std::uint32_t found);
    // pane: the view's own pane, which gets its final icon and texts; null for none.
    void SetSearchFinished(std::uint16_t serverId, std::uint32_t kind, std::int32_t error, CWnd* pane);
    void DisplayTotalsInHeader();
    // The status bar of the view's result pane, found once and kept; null outside one.
    CFMFCStatusBar* GetpStatusBar();

    // ---- Change tracking (server mode) ----

    bool AttachToQZServerDataStuffI(std::uint16_t serverId);
    bool DetachFromQZServerDataStuff(std::uint16_t serverId);
    bool IsAttached() const { return m_pUpdateInDBEngineReceiver != nullptr; }
    CRowFilesForVListCtrlIIS* FindRowByUUID(const CUUID& uuid) const;
    // The list changed rows are redrawn in: this view's when visible, else the combined
    // view's when that is another one and visible; null otherwise.
    CVListCtrl* GetListCtrlVisible();
    void OnUsersChanged();
    void OnKeywordsChanged();

    // ---- List ----

    CVListCtrl& GetListCtrl() { return m_LcSearchResult; }
    // Report view and icon view.
    void DoSwitchView();
    bool IsIconView() const;
    // The selection text of status pane 1.
    static std::wstring FormatSelectionText(std::uint32_t selected);
    // The combined view of the frame hosting this view; null when a link is missing.
    class CVExploreViewSearchResultMain* GetMainView();

    // ISearchResultCommandsHost
    CVListCtrl* GetResultList() override;
    std::uint16_t GetResultServerId() const override { return m_usServerId; }
    const std::wstring* GetResultServerName() const override { return m_pServerName; }
    CWnd* GetResultWindow() override { return this; }
    CVExploreFrame* GetResultExploreFrame() override { return GetMasterFrame(); }
    bool IsResultIconView() override { return IsIconView(); }
    void SwitchResultView() override { DoSwitchView(); }
    void DecorateResultMenu(CMenu* menu) override { SetMenuBitmaps(menu); }
    CKezDbServer* CheckServerAvailable(std::uint16_t serverId) override;

    kez::search::CSearchResultCommands& GetCommands() { return m_commands; }

    // The three operations the concrete views give.
    virtual CImageList* GetImageListLarge() = 0;
    virtual void SetMenuBitmaps(CMenu* menu) = 0;
    virtual void DisplayDefaultColumns() = 0;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual BOOL OnInitDialog();

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnRclickLcSearchResult(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkLcSearchResult(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemchangedLcSearchResult(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBegindragLcSearchResult(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteFromLcSearchResult(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPopupSearchResult(UINT commandId);
    void OnUpdatePopupSearchResult(CCmdUI* pCmdUI);
    LRESULT OnUpdateInDBEngine(WPARAM wParam, LPARAM lParam);

    // Resets the binding, the totals, the rows and the maps; used by the combined view.
    void ClearRowsAndTotals();
    // The status texts of the end of a search into the bar; kindText empty keeps pane 1.
    void ShowFinalStatus(CFMFCStatusBar& bar, const std::wstring& kindText);
    // Pane 1's text of a search's end by its kind; failure names why a start failed (kind 4).
    static std::wstring FinishedKindText(std::uint32_t kind, const std::wstring& failure);
    void SetStatusText(int pane, const std::wstring& text);
    void ReportUnlessBound() const;
    void CheckIdAndMode(std::uint16_t serverId) const;

    DECLARE_MESSAGE_MAP()

protected:
    // Fields, in the order the views use them.
    CTotalsFromRowFiles m_totals;
    std::uint16_t m_usServerId = kNotBound;
    const std::wstring* m_pServerName = nullptr;
    DBVERSION m_serverVersion;
    IVUpdateInDBEngineReceiverWin* m_pUpdateInDBEngineReceiver = nullptr;
    std::map<CUUID, CRowFilesForVListCtrlIIS*> m_mapRowsByUUID;
    CFMFCStatusBar* m_pStatusBar = nullptr;
    std::uint32_t m_uiFoundTotal = 0;
    bool m_bRetrieving = false;
    CVListCtrl m_LcSearchResult;
    bool m_bFinished = false;

private:
    // The users and keywords caches' receivers: the name changes of either redraw the
    // columns that show such names.
    class CUsersReceiver : public CVQZServerDataUsersUpdateReceiver
    {
    public:
        explicit CUsersReceiver(CVExploreViewSearchResultBase& view) : m_view(view) {}
        bool WantsNameChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&) override { return true; }
        void OnNameChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey&, const std::wstring*) override
        {
            m_view.OnUsersChanged();
        }

    private:
        CVExploreViewSearchResultBase& m_view;
    };
    class CKeywordsReceiver : public CVQZServerDataKeywordsUpdateReceiver
    {
    public:
        explicit CKeywordsReceiver(CVExploreViewSearchResultBase& view) : m_view(view) {}
        bool WantsNameChange(const std::uint16_t&, const CVRowBaseForPrimaryKey&) override { return true; }
        void OnNameChanged(const std::uint16_t&, const CVRowBaseForPrimaryKey&, const std::wstring*) override
        {
            m_view.OnKeywordsChanged();
        }

    private:
        CVExploreViewSearchResultBase& m_view;
    };

    void DefineColumns();
    void HandleChange(const ::IVUpdateInDBEngineReceiverWin::SNewMessageBase& message);
    void HandleRemovedFile(const ::IVUpdateInDBEngineReceiverWin::SNewMessageBase& message,
                           CRowFilesForVListCtrlIIS& row, CVListCtrl* list);
    void OpenContextMenuFromKeyboard();
    bool ListHasFocus() const;

    CUsersReceiver m_usersReceiver{*this};
    CKeywordsReceiver m_keywordsReceiver{*this};
    kez::search::CSearchResultCommands m_commands{*this};
    bool m_bDropTargetRegistered = false;
};

// The process-wide free text of the current search, handed with a newly selected row to
// the assigned add-ons pane.
namespace kez::explore {
std::wstring& SearchResultFreeText();
} // namespace kez::explore
