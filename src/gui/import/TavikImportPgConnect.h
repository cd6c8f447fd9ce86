#pragma once

// The first page of the Tavik import wizard: the Tavik database, the destination server, the
// import mode, the connection check and the history of earlier imports.

#include "base/platform/tavik/TavikImporter.h"
#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/VListCtrl.h"
#include "gui/import/TavikImportGroupSwitcher.h"
#include "gui/import/TavikImportPgBase.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/RadioButton.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <string>

class CTavikImportPgConnect : public CTavikImportPgBase, public CKezDbServerListForCbServer
{
public:
    static constexpr UINT IDD = 240;
    // Import modes.
    static constexpr int eModeNone = -1;
    static constexpr int eModeDelete = 0;
    static constexpr int eModeDeleteAndImport = 1;

    // Controls.
    static constexpr UINT IDC_GB_SOURCE = 1637;
    static constexpr UINT IDC_GB_SOURCE_STRING = 1569;
    static constexpr UINT IDC_CK_CONNECTION_STRING = 3587;
    static constexpr UINT IDC_ST_HOST = 3941;
    static constexpr UINT IDC_ST_PROTOCOL = 3942;
    static constexpr UINT IDC_ST_PORT = 3943;
    static constexpr UINT IDC_ST_SERVICE = 3944;
    static constexpr UINT IDC_ST_USER = 3945;
    static constexpr UINT IDC_ST_PASSWORD = 3946;
    static constexpr UINT IDC_ED_HOST = 3931;
    static constexpr UINT IDC_ED_PROTOCOL = 3932;
    static constexpr UINT IDC_ED_PORT = 3933;
    static constexpr UINT IDC_ED_SERVICE = 3934;
    static constexpr UINT IDC_ED_USER = 3935;
    static constexpr UINT IDC_ED_PASSWORD = 3936;
    static constexpr UINT IDC_ST_CONNECT = 3947;
    static constexpr UINT IDC_ED_CONNECT = 3937;
    static constexpr UINT IDC_GB_HISTORY = 3094;
    static constexpr UINT IDC_LC_HISTORY = 1632;
    static constexpr UINT IDC_GB_SERVER = 3930;
    static constexpr UINT IDC_CB_SERVER = 1439;
    static constexpr UINT IDC_PB_VERIFY = 1441;
    static constexpr UINT IDC_GB_SETTINGS = 1636;
    static constexpr UINT IDC_RB_DELETE = 3921;
    static constexpr UINT IDC_RB_DELETE_AND_IMPORT = 3922;
    static constexpr UINT IDC_CK_ONLY_LIBRARY = 3588;
    // Shared 16 x 16 icons of the verify button: check succeeded, failed.
    static constexpr UINT IDI_VERIFY_OK = 958;
    static constexpr UINT IDI_VERIFY_FAILED = 959;

    explicit CTavikImportPgConnect(UINT captionId = 0);
    ~CTavikImportPgConnect() override;

    // The source's connection text into connection; true when the settings are complete.
    bool GetConnectionString(std::wstring& connection);
    // The check's result code; false only when it started a forced retry.
    bool OnVerifyResult(int result);
    void SetImportHistory(const TalmoQZImporterWrapper::TextTable& history);
    void SaveSettings();
    void SetImportRunning(bool running);
    void DetachAllServers();

    int GetImportMode() const { return m_iImportMode; }
    // The ODBC driver the source is read through, as the options name it.
    const std::wstring& GetDriver() const { return m_strDriver; }
    // The captions that name the source by its driver: "<driver> database" and
    // "Import from <driver>".
    static std::wstring SourceDatabaseCaption(const std::wstring& driver);
    static std::wstring ImportFromCaption(const std::wstring& driver);
    bool IsOnlyLibraryElements() const { return m_bOnlyLibraryDataElements != FALSE; }
    bool IsRetryForced() const { return m_bRetryForced; }
    // The destination of the last successful check (0 clears it).
    void SetVerifiedDestination(std::uint16_t serverId) { m_uiVerifiedDestination = serverId; }

    // Members in the order of their declaration in the page's state.
    CTavikImportGroupSwitcher m_groupSwitcher;
    bool m_bConfirmed = false;
    bool m_bConfirmedSinceChange = false;
    bool m_bRetryForced = false;
    bool m_bChecking = false;
    bool m_bImportRunning = false;
    std::wstring m_strVerifiedConnection;
    std::uint16_t m_uiVerifiedDestination = 0;
    int m_iImportMode = eModeNone;
    BOOL m_bUseConnectionString = FALSE;
    BOOL m_bOnlyLibraryDataElements = FALSE;

    // The source fields as the page holds them.
    std::wstring m_strHost;
    std::wstring m_strProtocol;
    unsigned int m_uiPort = 0;
    std::wstring m_strService;
    std::wstring m_strUser;
    std::wstring m_strPassword;
    std::wstring m_strConnectionString;
    // The ODBC driver of the separate fields (option "Driver").
    std::wstring m_strDriver = L"Oracle";

    // The source's connection text of the page's fields, as GetConnectionString builds it
    // without reading the controls; true when the settings are complete.
    bool ComposeConnectionString(std::wstring& connection) const;
    // "Failed to verify database connection.\n" and the cause of the check's code.
    static std::wstring VerifyFailureText(int result);

    CCbServer& GetServerCombo() { return m_cbServer; }
    CVListCtrl& GetHistoryList() { return m_lcHistory; }
    CButton& GetVerifyButton() { return m_pbVerify; }
    // The server id of the combo's selection; 0 without one.
    std::uint16_t GetSelectedServer();
    // Whether the verify button shows a result icon.
    bool HasResultIcon() const { return m_uiResultIcon != 0; }
    UINT GetResultIcon() const { return m_uiResultIcon; }

    void LoadSettings();
    void OnConnectionStringClicked();
    void OnImportSettingChanged();
    void OnVerifyConnection();
    void OnSelChangeServer();
    void OnSourceSettingChanged();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    bool CanAttachServer(std::uint16_t& serverId) override;
    bool OnPreDetachServer(CKezDbServer* server) override;
    void OnAfterChangingServer() override;

    void OnClose();
    LRESULT OnUpdateData(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);
    void OnUpdateSourceControl(CCmdUI* pCmdUI);
    void OnUpdateServerCombo(CCmdUI* pCmdUI);
    void OnUpdateModeControl(CCmdUI* pCmdUI);
    void OnUpdateOnlyLibrary(CCmdUI* pCmdUI);
    void OnUpdateVerify(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void AddAnchors();
    // Starts a check as a change of the import settings does; its result as the checking flag.
    bool StartSettingsCheck();
    // Clears both confirmed flags and the verify button's icon.
    void ForgetConfirmation();
    void SetResultIcon(UINT iconId);
    void MarkSheetChanged();
    // Shows the text through the application's message box; the answer.
    int Tell(const std::wstring& text, UINT type);
    // Whether the controls' source settings are complete, read without the validating
    // exchange (which would prompt during command-state updates); an unreadable port is 0.
    bool IsSourceComplete() const;
    void ExchangeImportMode(CDataExchange* pDX);

    kez::preferences::CGroupBox m_gbSource;
    kez::preferences::CGroupBox m_gbSourceString;
    CCheckButton m_ckConnectionString;
    CStatic m_stHost;
    CStatic m_stProtocol;
    CStatic m_stPort;
    CStatic m_stService;
    CStatic m_stUser;
    CStatic m_stPassword;
    CEdit m_edHost;
    CEdit m_edProtocol;
    CEdit m_edPort;
    CEdit m_edService;
    CEdit m_edUser;
    CEdit m_edPassword;
    CStatic m_stConnect;
    CEdit m_edConnect;
    kez::preferences::CGroupBox m_gbHistory;
    kez::preferences::CGroupBox m_gbServer;
    kez::preferences::CGroupBox m_gbSettings;
    CRadioButton m_rbDelete;
    CRadioButton m_rbDeleteAndImport;
    CCheckButton m_ckOnlyLibrary;
    CCbServer m_cbServer;
    CVListCtrl m_lcHistory;
    CButton m_pbVerify;
    UINT m_uiResultIcon = 0;
    // Set while every server is detached: no destination-lost message then.
    bool m_bDetachingAll = false;
};
