#pragma once

// The preparation of a copy to several servers. While the user checks and orders the target
// servers and chooses the copy options (written straight into the worker's options), a
// preparation thread replaces every selected folder or project of the worker's list by the
// objects it contains on the source server, each object once. Continue then multiplies the
// list: one copy of every row per checked target (column 4717 the target's id), all rows to
// the first server then the next, or each row to all servers in turn.

#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/RadioButton.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"
#include "gui/preparation/DlgPrepareRendezVousBase.h"

#include <map>
#include <set>
#include <string>

class CCmdUI;
class CKezDbI;
struct SServerCopyOptions;
struct VDBFD;

class CDlgPrepareMultiServerCopy : public CDlgPrepareRendezVousBase
{
public:
    enum
    {
        IDD = 509
    };
    static constexpr int IDC_CB_USE_OVERWRITE_MODIFICATION_DATE = 2034;
    static constexpr int IDC_CB_USE_OVERWRITE_CREATION_DATE = 2035;
    static constexpr int IDC_GB_OPTIONS = 2148;
    static constexpr int IDC_GB_PROGRESS = 2149;
    static constexpr int IDC_GB_SERVERS = 2150;
    static constexpr int IDC_CB_STRUCTURE = 2151;
    static constexpr int IDC_CB_USE_OVERWRITE = 2152;
    static constexpr int IDC_CB_USE_OVERWRITE_REFERENCES = 2153;
    static constexpr int IDC_CB_USE_SOURCE_OWNER = 2154;
    static constexpr int IDC_ST_SECONDARY = 2155;
    static constexpr int IDC_PB_SECONDARY = 2156;
    static constexpr int IDC_ST_MAIN = 2157;
    static constexpr int IDC_PB_MAIN = 2158;
    static constexpr int IDC_LC_INFO = 2159;
    static constexpr int IDC_LC_SERVERS = 2160;
    static constexpr int IDC_ST_MAIN_COUNT = 2161;
    static constexpr int IDC_ST_SECONDARY_COUNT = 2162;
    static constexpr int IDC_PB_SERVERS_MOVE_UP = 2163;
    static constexpr int IDC_PB_SERVERS_MOVE_DOWN = 2164;
    static constexpr int IDC_PB_SERVERS_MOVE_TO_TOP = 2165;
    static constexpr int IDC_PB_SERVERS_MOVE_TO_BOTTOM = 2166;
    static constexpr int IDC_GB_MULTI_SERVER = 2168;
    static constexpr int IDC_RB_SERVERS_FILES = 2169;
    static constexpr int IDC_RB_FILES_SERVERS = 2170;
    // The context menu of the servers list.
    static constexpr UINT IDR_MENU_SERVER_LIST = 455;
    static constexpr UINT ID_MOVE_TO_TOP = 33180;
    static constexpr UINT ID_MOVE_UP = 33181;
    static constexpr UINT ID_MOVE_TO_BOTTOM = 33182;
    static constexpr UINT ID_MOVE_DOWN = 33183;
    // The target server of a multiplied row (unsigned char).
    static constexpr unsigned kColTargetServer = 4717;
    // The enumeration of a selected folder or project: every object below it.
    static constexpr std::uint32_t kEnumRequest = 0x480046;

    static const UINT m_stcuiPrepareFinished;

    // The worker keeps the list, the source server id and the options alive until the
    // finished message arrives.
    CDlgPrepareMultiServerCopy(CWnd* parent, const UINT* finishedMessage, std::vector<CRowFiles*>* prepared,
                               const unsigned short* sourceServerId, SServerCopyOptions* options);
    ~CDlgPrepareMultiServerCopy() override;

    // The context of one expanded folder or project.
    struct SPrepareEnumContext
    {
        CDlgPrepareMultiServerCopy* pDialog = nullptr;
        std::wstring mainFolderName;
        CKezDbI* pSession = nullptr;
        std::map<std::string, CUUID> folderCache;
    };

    static unsigned DoPrepare(void* thread);
    unsigned DoPrepare();
    static bool OnObjectEnumerated(const char* folderPath, const VDBFD* object, void* context);

    void DisplayContextMenu(CPoint point, bool screen);
    void ReactOnSelchangeLcServers();
    void OnPopupLcServers(UINT id);
    void OnUpdatePopupLcServers(CCmdUI* pCmdUI);

    // For tests.
    CVListCtrl& GetServerList() { return m_lcServers; }
    CVListCtrl& GetInfoList() { return m_lcInfo; }
    CStatic& GetMainLabel() { return m_stMain; }
    CStatic& GetMainCount() { return m_stMainCount; }
    CStatic& GetSecondaryLabel() { return m_stSecondary; }
    CComboBox& GetStructureCombo() { return m_cbStructure; }
    CCheckButton& GetOptionCheck(int id);
    CRadioButton& GetServersFilesRadio() { return m_rbServersFiles; }
    CRadioButton& GetFilesServersRadio() { return m_rbFilesServers; }
    CButton& GetMoveButton(int id);
    // The info rows' texts, top to bottom.
    std::vector<std::wstring> GetInfoTexts() const;

    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    const SFrameLayout& GetFrameLayout() const override;
    void CreateMemberControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPreparedRowsReady() override;
    void OnPreparedRowsEmpty() override;

    void OnBnClickedPbServersMoveUp();
    void OnBnClickedPbServersMoveToTop();
    void OnBnClickedPbServersMoveDown();
    void OnBnClickedPbServersMoveToBottom();
    void OnClickLcServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRclickLcServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemchangedLcServers(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBnClickedCbUseOverwrite();
    void OnBnClickedCbUseOverwriteReferences();
    void OnBnClickedCbUseSourceOwner();
    void OnBnClickedCbOverwriteCreationDate();
    void OnBnClickedCbOverwriteModificationDate();

    DECLARE_MESSAGE_MAP()

private:
    void FillServerList();
    void SetupInfoList();
    // From the preparation thread.
    void AddInfoRow(const std::wstring& text);
    void SetMain(const std::wstring* label, const std::wstring* count);
    void ShowSecondary(bool show);
    void StoreCheck(CCheckButton& box, bool& flag);
    // Multiplies the list by the targets; false when it ended early.
    bool MultiplyRows(const std::vector<unsigned char>& targets);
    // The move button of a context-menu command; null for another id.
    CButton* GetButtonOfCommand(UINT id);

    SServerCopyOptions* m_pOptions;
    std::set<CUUID> m_setSeen;

    kez::preferences::CGroupBox m_gbServers;
    CVListCtrl m_lcServers;
    CButton m_pbMoveToTop;
    CButton m_pbMoveUp;
    CButton m_pbMoveDown;
    CButton m_pbMoveToBottom;
    kez::preferences::CGroupBox m_gbProgress;
    CVListCtrl m_lcInfo;
    CStatic m_stMain;
    CStatic m_stMainCount;
    CProgressCtrl m_pbMain;
    CStatic m_stSecondary;
    CStatic m_stSecondaryCount;
    CProgressCtrl m_pbSecondary;
    kez::preferences::CGroupBox m_gbOptions;
    CComboBox m_cbStructure;
    CCheckButton m_cbOverwrite;
    CCheckButton m_cbOverwriteReferences;
    CCheckButton m_cbSourceOwner;
    CCheckButton m_cbCreationDate;
    CCheckButton m_cbModificationDate;
    kez::preferences::CGroupBox m_gbMultiServer;
    CRadioButton m_rbServersFiles;
    CRadioButton m_rbFilesServers;
};
