#pragma once

// The keyword administration window: a modeless, resizable window in which the user picks one
// of the connected servers and administers its keywords. The left half lists every keyword
// with its id and the number of objects carrying it; keywords are created and renamed in
// place, unused ones deleted, the list refreshed and keywords dragged onto files. The right
// half lists the files carrying the selected keywords and removes keywords from them.
//
// At most one window exists (managed window IDW_MANAGED_KEYWORDS); Display opens or activates
// it. It follows the console's connected servers through its server list. The keyword list is
// read on a loader thread with a session of the execute pool; every other keyword operation
// runs on the GUI thread on the current server's connection, after a running read has been
// taken into the list. The window registers
// for no change notifications, so changes made elsewhere appear after Refresh or a server
// switch. The object owns itself and is deleted when its window is destroyed.

#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/LabelEdit.h"
#include "gui/controls/VListCtrl.h"
#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"
#include "gui/platform/ui/StatusBarCtrl.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

class CKeywordListLoader;
class CKezDbServer;
class CPersistentWaitCursor;
class CRowFiles;
class CRowKeyword;
struct VDBFD;

class CDlgKeyWords : public CResizableDialog, public CKezDbServerListForCbServer, public IVWindowManaged
{
public:
    static constexpr UINT IDD = IDW_MANAGED_KEYWORDS;
    static constexpr int IDC_GB_SERVER = 1424;
    static constexpr int IDC_CB_SERVER = 1669;
    static constexpr int IDC_ST_KEYWORDS = 1493;
    static constexpr int IDC_LC_KEYWORDS = 1066;
    static constexpr int IDC_PB_NEW = 1041;
    static constexpr int IDC_PB_RENAME = 1042;
    static constexpr int IDC_PB_DELETE = 1667;
    static constexpr int IDC_PB_REFRESH = 1043;
    static constexpr int IDC_ST_SEPARATOR = 1182;
    static constexpr int IDC_PB_GET_FILES = 1492;
    static constexpr int IDC_ST_FILES = 1494;
    static constexpr int IDC_LC_FILES = 1443;
    static constexpr int IDC_PB_CLOSE = 1668;
    static constexpr int IDC_STATUS_BAR = 103;

    static constexpr UINT IDR_MENU_KEYWORDS = 304;
    static constexpr UINT IDR_MENU_FILES = 302;
    static constexpr UINT ID_KEYWORD_NEW = 32836;
    static constexpr UINT ID_KEYWORD_RENAME = 32837;
    static constexpr UINT ID_KEYWORD_DELETE = 32838;
    static constexpr UINT ID_KEYWORD_GET_FILES = 32839;
    static constexpr UINT ID_KEYWORD_REFRESH = 32840;
    static constexpr UINT ID_FILE_PROPERTIES = 32842;
    static constexpr UINT ID_FILE_REMOVE_KEYWORDS = 32843;
    // The keyword list's notification for the Delete key: the menu's Delete command.
    static constexpr UINT kNotifyDeleteKey = ID_KEYWORD_DELETE;

    static constexpr int kMinTrackWidth = 560;
    static constexpr int kMinTrackHeight = 310;

    // Activates the open window (restored when minimised) or makes one owned by parent (null:
    // the application's main window). The window, or null when none could be made.
    static CDlgKeyWords* Display(CWnd* parent);
    // Where the window keeps its place and size, below the registry root.
    static std::wstring GetWindowStateKey() { return L"settings\\keywords\\layout\\resizable state"; }

    explicit CDlgKeyWords(CWnd* parent);
    ~CDlgKeyWords() override;
    CDlgKeyWords(const CDlgKeyWords&) = delete;
    CDlgKeyWords& operator=(const CDlgKeyWords&) = delete;

    // The current server's connection; null without one.
    CKezDbServer* GetServer() const;

    // Clears the list unless a refresh keeps it and starts reading the server's keywords; the
    // rows enter the list when the read ends.
    void FillKeywordList();
    // Whether a read of the keyword list runs or waits to be taken.
    bool IsLoading() const { return m_pLoader != nullptr; }
    // Waits for a running read and takes its rows into the list; nothing without one.
    void FinishLoad();
    void UpdateControls();
    // True when at least one keyword is selected and every selected one is carried by objects.
    bool AreAllSelectedKeywordsUsed() const;
    // The sum of the object counts of the selected keywords.
    std::uint64_t GetObjectCountOfSelection() const;

    // The commands of the buttons, keys and the keyword list's menu.
    void OnPbNew();
    void OnPbRename();
    void OnPbRefresh();
    void DeleteSelectedKeywords();
    void GetFilesOfSelectedKeywords();
    // index: the first selected row of the files list.
    void RemoveKeywordsFromSelectedFiles(int index);
    void ShowPropertiesOfFile(int index);

    // The menus' item states for the current selection, as the context menus show them.
    void PrepareKeywordMenu(CMenu& popup) const;
    void PrepareFileMenu(CMenu& popup) const;

    CVListCtrl& GetKeywordList() { return m_lcKeywords; }
    CVListCtrl& GetFileList() { return m_lcFiles; }
    CCbServer& GetServerCombo() { return m_cbServer; }
    CStatusBarCtrl* GetStatusBar() const { return m_pStatusBar.get(); }
    CButton& GetButton(int id);
    std::int32_t GetFilesKeywordId() const { return m_nFilesKeywordId; }
    std::uint32_t GetFilePoolRequest() const { return m_eFilePoolRequest; }
    bool IsReEditPending() const { return m_bReEditPending; }

    // IVWindowManaged
    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    // CChangeServerBase
    void OnAfterChangingServer() override;

    void OnDestroy();
    void OnSelChangeServer();
    void OnPbDelete();
    void OnPbClose();
    void OnLvnItemChangedKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNmDblclkKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNmRclickKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLvnBeginDragKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLvnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLvnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDeleteKeyKeywords(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNmDblclkFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnNmRclickFiles(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKeywordCommand(UINT nID);
    void OnFileCommand(UINT nID);
    LRESULT OnMsgEditLabel(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgKeywordsRead(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // What the enumeration callback fills.
    struct SEnumFilesContext
    {
        CDlgKeyWords* window = nullptr;
        CVListCtrl::SyncRows* rows = nullptr;
        std::uint16_t serverId = 0;
    };

    static bool EnumFilesCB(const char* folderPath, const VDBFD* record, void* userData);

    void CreateControls();
    void SetUpKeywordList();
    void SetUpFileList();
    void SetKeywordCountText();
    // Ends a running read without taking its rows.
    void CancelLoad();
    // Puts the rows read into the list (the list owns them afterwards).
    void ApplyKeywordRows(std::deque<CRowKeyword*>& read, bool keepSelection);
    // The buttons' states for the selection, without touching the files list.
    void UpdateButtons();
    bool StartLabelEdit(int item);
    void ReopenLabelEdit(int item);
    // Column 2 of the row gets the text; the row is redrawn.
    void ShowKeywordText(int item, const std::wstring& text);
    void DeletePlaceholder(int item);
    // The end of an edit confirmed with Enter; true when the edit is to open again.
    bool EndRename(int item, std::int16_t id, const std::wstring& text);
    bool EndCreate(int item, const std::wstring& text);
    // Shows the text in an exclamation box through the application's message box.
    void ShowMessage(const std::wstring& text) const;
    std::uint16_t GetServerIdOfCurrent() const;
    // The type column's texter and order name types on that server.
    void ApplyServerToFileList(std::uint16_t serverId);

    std::uint32_t m_eFilePoolRequest = 0;
    std::int32_t m_nFilesKeywordId = 0;
    bool m_bRefreshKeepsSelection = false;
    static const UINT m_msgKeywordsRead;
    std::unique_ptr<CKeywordListLoader> m_pLoader;
    std::unique_ptr<CPersistentWaitCursor> m_pLoadWaitCursor;
    WPARAM m_wpLoadNumber = 0;
    bool m_bLoadKeepsSelection = false;
    CLabelEdit m_editLabel;
    std::wstring m_strNameBeforeEdit;
    bool m_bReEditPending = false;
    CCbServer m_cbServer;
    CVListCtrl m_lcKeywords;
    CButton m_pbNew;
    CButton m_pbRename;
    CButton m_pbDelete;
    CButton m_pbRefresh;
    CButton m_pbClose;
    CButton m_pbGetFiles;
    CVListCtrl m_lcFiles;
    std::unique_ptr<CStatusBarCtrl> m_pStatusBar;
    bool m_bDeleteWithWindow = false;

    kez::preferences::CGroupBox m_gbServer;
    CStatic m_stKeywords;
    CStatic m_stSeparator;
    CStatic m_stFiles;
};
