#pragma once

// "Duplicates": a modeless, resizable window (managed window 212) that searches one server for
// objects of one type whose content is stored more than once, and shows them grouped by type
// and by checksum, each copy coloured by how much it is used. The search runs on a thread of
// its own with a session borrowed from the work pool and hands its results over as registered
// messages; pausing it gives the session back.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/utilities/VThread.h"
#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

class CKezDbI;
class CKezDbServer;
class CKezDbServerBase;
class CStatusBarCtrl;

class CDlgDuplicates : public CResizableDialog, public CKezDbServerListForCbServer, public IVWindowManaged
{
public:
    static constexpr UINT IDD = 212;

    enum EControl : int
    {
        IDC_GB_SERVER = 1430,
        IDC_ST_SERVER = 1431,
        IDC_CB_SERVER = 1172,
        IDC_GB_DUPLICATES = 1432,
        IDC_TC_DUPLICATES = 1162,
        IDC_PB_PAUSE_CONTINUE = 1165,
        IDC_STATUS_BAR = 103,
    };

    // The context menu's commands.
    static constexpr UINT ID_POPUP_PROPERTIES = 32815;
    static constexpr UINT ID_POPUP_OPEN_IN_EXPLORER = 32816;

    static constexpr int kGroupImage = 38;
    static constexpr COLORREF kRed = RGB(204, 0, 0);
    static constexpr COLORREF kGreen = RGB(0, 204, 0);
    static constexpr COLORREF kBlue = RGB(0, 0, 204);
    static constexpr UINT_PTR kPropertiesTimer = 100;
    // The object type of a folder-link item's row; folders and projects are never searched.
    static constexpr std::uint16_t kTypeFolderLink = 2;
    // What a group's objects are asked for: name, type, size, creation date, referenced-by
    // count and folder-link count.
    static constexpr std::uint32_t kGroupRequest =
        eRequestName | eRequestType | eRequestSize | eRequestDateCreated | eRequestFileLinks | eRequestFolderLinks;

    // Posted by the search thread; the receiver owns the heap payloads.
    static const UINT g_uiInsertType;       // wParam: std::wstring*, lParam: the type's icon
    static const UINT g_uiInsertDuplicates; // wParam: RowGroup*, lParam: the type's icon
    static const UINT g_uiRemoveType;
    static const UINT g_uiFinished;
    // g_uiFinished's wParam when a query of the search failed (0: the search ended or stopped).
    static constexpr WPARAM kFinishedFailed = 1;

    // One group's rows as the thread hands them over.
    using RowGroup = std::deque<CRowFiles*>;

    class CVThreadLoadDuplicates : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
    {
    public:
        explicit CVThreadLoadDuplicates(CDlgDuplicates* dialog);
        ~CVThreadLoadDuplicates() override;
        DWORD DoProcessing() override;

    private:
        // Stands at the pause point; false when a stop is requested.
        bool GoOn();
        // Collects and posts the group of one checksum, when it has one.
        void LoadGroup(std::uint16_t type, const CCRC64& checksum, int image);
        void Post(UINT message, WPARAM wParam, LPARAM lParam);

        CDlgDuplicates* m_pDialog;
        HWND m_hReceiver;
    };

    // Brings up the open window, or opens one; a null parent stands for the main window.
    static void Display(CWnd* parent);
    // The open window, or null.
    static CDlgDuplicates* GetOpen();
    // Where the window keeps its place and size, below the registry root.
    static std::wstring GetWindowStateKey() { return L"settings\\duplicates\\layout\\resizable state"; }

    // The icon of a type's folder-link items: the first of each group of eight icons from 40
    // to 151 moves on by one.
    static int GetImageIndexForLink(int image);
    // Least used first: referenced-by count, folder-link count, then name by code unit.
    static bool LessForDuplicateRows(const CRowFiles* left, const CRowFiles* right);
    // Red when referenced, else green below two folder links, else blue.
    static COLORREF GetColorOfRow(const CRowFiles& row);
    // Frees a group with its rows.
    static void DeleteRowGroup(RowGroup* group);

    ~CDlgDuplicates() override;

    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    void OnMainFrameActivated() override {}
    bool CanCloseOnExit() override { return true; }
    bool IsOpenForCommand(const unsigned*) override { return true; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnClickedPbPauseContinue();
    void OnSelchangeServer();
    void OnPopupTcDuplicates(UINT id);
    void OnTimer(UINT_PTR id);

    // ---- For tests and the window's users ----
    CVTreeCtrlEx& GetTree() { return m_tree; }
    CCbServer& GetServerCombo() { return m_cbServer; }
    CButton& GetPauseContinueButton() { return m_pbPauseContinue; }
    CStatusBarCtrl* GetStatusBar() const { return m_pStatusBar.get(); }
    bool IsSearching() const { return m_pThread != nullptr; }
    bool HoldsSession() const { return m_pSession.load() != nullptr; }
    const CVThreadLoadDuplicates* GetThread() const { return m_pThread.get(); }
    std::uint32_t GetFilesShown() const { return m_uiFilesShown; }
    const std::map<std::uint16_t, std::wstring>& GetTypes() const { return m_mapTypes; }
    // The row an item carries, or null.
    CRowFiles* GetRowOfItem(HTREEITEM item) const;

    // The handlers the messages reach.
    LRESULT OnInsertType(WPARAM wParam, LPARAM lParam);
    LRESULT OnInsertDuplicates(WPARAM wParam, LPARAM lParam);
    LRESULT OnRemoveType(WPARAM wParam, LPARAM lParam);
    LRESULT OnFinished(WPARAM wParam, LPARAM lParam);

protected:
    explicit CDlgDuplicates(CWnd* parent);

    void OnBeforeChangingServer() override;
    void OnAfterChangingServer() override;
    bool OnPreDetachServer(CKezDbServer* server) override;

    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);
    void OnRclickTcDuplicates(NMHDR* header, LRESULT* result);
    void OnDblclkTcDuplicates(NMHDR* header, LRESULT* result);
    void OnItemExpandingTcDuplicates(NMHDR* header, LRESULT* result);
    void OnDeleteitemTcDuplicates(NMHDR* header, LRESULT* result);
    void OnCancel() override;
    void OnDestroy();
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    friend class CVThreadLoadDuplicates;

    static bool EnumTreeCallback(const char* path, const VDBFD* data, void* context);
    static bool EnumFolderLinksCallback(const char* path, const VDBFD* data, void* context);

    void CreateControls();
    // The combo's server when one is chosen and still logged in.
    CKezDbServer* SelectedServer() const;
    bool CreateSession();
    void CleanupSession();
    void GetTypes();
    void PauseThreadInternal();
    void ContinueThreadInternal();
    void KillWorker();
    void KillWorkerAndCleanupSession();
    void SetStatusText(const std::wstring& text);
    void SetPauseContinue(bool enable, const wchar_t* text);
    // The file row of an item: its own, or its parent's for a folder-link item; the link row
    // for a folder-link item.
    CRowFiles* GetFileRow(HTREEITEM item, CRowFiles** linkRow) const;

    CStatic m_gbServer;
    CStatic m_stServerCaption;
    CStatic m_stServer;
    CCbServer m_cbServer;
    CStatic m_gbDuplicates;
    CStatic m_stDuplicatesCaption;
    CVTreeCtrlEx m_tree;
    CButton m_pbPauseContinue;
    CButton m_pbClose;
    std::unique_ptr<CStatusBarCtrl> m_pStatusBar;

    bool m_bInitialised = false;
    bool m_bCreated = false;
    // Used by the thread alone, during one enumeration.
    RowGroup* m_pGroupUnderCollection = nullptr;
    std::uint16_t m_usServerId = 0;
    std::unique_ptr<CVThreadLoadDuplicates> m_pThread;
    // Replaced only while the thread stands at a pause point or after it ended.
    std::atomic<CKezDbServerBase*> m_pSession{nullptr};
    // Why the search failed; written by the search thread before it posts g_uiFinished.
    std::wstring m_strSearchFailure;
    std::atomic<CVDBAdmin*> m_pAdmin{nullptr};
    std::map<std::uint16_t, std::wstring> m_mapTypes;
    HTREEITEM m_hCurrentType = nullptr;
    std::uint32_t m_uiFilesShown = 0;
    HWND m_hPropertySheet = nullptr;
    HTREEITEM m_hExpandingItem = nullptr;
    CUUID m_expandingFile;
    bool m_bExpandingItemIsRed = false;
    int m_iLinkIcon = 0;
};
