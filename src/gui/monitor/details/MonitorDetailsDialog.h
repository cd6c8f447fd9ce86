#pragma once

// "Monitor details": live figures of one connected server, fetched again on a timer. Per
// object type the files on the server with their size and the files in memory; for
// administrators, on demand, the server's general counters and its per-function call
// statistics, for all sessions or one. Modeless, resizable, at most one per server; it
// deletes itself when its window is gone. Everything runs on the GUI thread.

#include "base/abstractdata/RowKezDbFunction.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Led.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CKezDbServer;
class CKezDbServerBase;

class CMonitorDetailsDialog : public CResizableDialog
{
public:
    static constexpr UINT IDD = 187;

    enum EControl : int
    {
        IDC_GB_PREFERENCES = 1375,
        IDC_ST_REFRESH_RATE = 1665,
        IDC_CB_REFRESH_RATE = 1663,
        IDC_CH_SHOW_FUNCTIONS = 1621,
        IDC_GB_TOTAL = 1374,
        IDC_ST_PROJECTS = 1376,
        IDC_ST_PROJECTS_VALUE = 1099,
        IDC_ST_FOLDERS = 1377,
        IDC_ST_FOLDERS_VALUE = 1100,
        IDC_ST_FILES = 1378,
        IDC_ST_FILES_VALUE = 1141,
        IDC_ST_SIZE = 1380,
        IDC_ST_SIZE_VALUE = 1143,
        IDC_LC_TOTAL = 1109,
        IDC_GB_MEMORY = 1382,
        IDC_ST_MEMORY_FILES = 1383,
        IDC_ST_MEMORY_FILES_VALUE = 1142,
        IDC_LC_MEMORY = 1110,
        IDC_GB_GENERAL = 1366,
        IDC_ST_LOGINS = 1367,
        IDC_ST_ACTIVE_SESSIONS = 1368,
        IDC_ST_LOCKED_FILES = 1369,
        IDC_ST_USED_HANDLES = 1370,
        IDC_ST_FILES_OPENED = 1371,
        IDC_ST_OPEN_FILES = 1372,
        IDC_ST_FUNCTION_COUNT = 1373,
        IDC_ST_LOGINS_VALUE = 1091,
        IDC_ST_ACTIVE_SESSIONS_VALUE = 1092,
        IDC_ST_LOCKED_FILES_VALUE = 1093,
        IDC_ST_USED_HANDLES_VALUE = 1094,
        IDC_ST_FILES_OPENED_VALUE = 1095,
        IDC_ST_OPEN_FILES_VALUE = 1096,
        IDC_ST_FUNCTION_COUNT_VALUE = 1097,
        IDC_GB_FUNCTIONS = 1379,
        IDC_ST_FUNCTIONS = 1664,
        IDC_CB_SESSIONS = 1667,
        IDC_LC_FUNCTIONS = 1133,
        IDC_ST_CALLS = 1147,
        IDC_ST_RETURNS = 1160,
        IDC_ST_EXCEPTIONS = 1161,
        IDC_PB_CLOSE = 1661,
        IDC_LED_ACTIVITY = 1666,
    };

    static constexpr UINT_PTR kRefreshTimer = 1;
    static constexpr UINT_PTR kLightTimer = 2;
    static constexpr UINT kLightPeriodMs = 500;
    // How much the dialog grows and shrinks when the functions show and hide.
    static constexpr int kFunctionsHeight = 146;
    static constexpr int kCloseButtonAboveBottom = 40;
    static constexpr COLORREF kExceptionBackground = 0xBFFFFF;
    // Larger "Functions.txt" files are refused as unreadable.
    static constexpr std::uintmax_t kMaxFunctionNamesFileSize = std::uintmax_t{4} * 1024 * 1024;

    using FunctionNames = std::map<int, std::wstring>;

    // Posted to the parent window with both parameters 0 when the user closes the dialog.
    static const UINT m_msgClose;

    // The server's dialog, made when create is set and there is none; none for the ids 0
    // and 255. A session other than 0 is selected; the dialog comes to the top.
    static CMonitorDetailsDialog* Display(std::uint16_t serverId, bool create, std::uint32_t sessionId);
    // Destroys the server's dialog, when one is open, without the close notification.
    static void Close(std::uint16_t serverId);
    // The open dialog of the server, or null.
    static CMonitorDetailsDialog* FindMonitorDetailsDialogOfServer(std::uint16_t serverId);

    ~CMonitorDetailsDialog() override;

    // Shows the functions (when allowed) and picks the session's entry; false for session 0,
    // a dialog without a window or a session that the list does not hold.
    bool SelectSession(std::uint32_t sessionId);
    void RefreshData();
    void StartRefresh();
    void StopRefresh();
    // The functions view from a record as read: counters, rows, colours and summary.
    void ApplyMonitoringData(const CVDBAdmin::MONITORING_DATA& data);

    // The row of one entry; the name comes from names, where a missing id gets an empty entry.
    static CRowKezDbFunction* CreateFunctionRow(const CVDBAdmin::FUNCTION_COUNTER& entry, int exceptionsTotal,
                                                FunctionNames& names);
    // Whether a login may see the functions: an administrator (group 1), on a replication
    // server (type 3) only with a system administrator's session priority (bit 0x800).
    static bool MaySeeFunctions(int groupId, std::uint32_t serverType, std::uint32_t sessionPriority);
    // What a login that may not see them is told.
    static std::wstring GetFunctionsRefusedText(std::uint32_t serverType);
    // A type's total size as the server gives it in KiB, in bytes; a failed call counts 0.
    static std::uint64_t TotalSizeInBytes(std::uint32_t kilobytes);
    // The lines of a "Functions.txt" text into names.
    static void ParseFunctionNames(const std::string& text, FunctionNames& names);
    // Reads the file at path into names; a missing file gives none, silently.
    static void LoadFunctionNames(const std::string& path, FunctionNames& names);

    void OnShowFunctions();
    void OnSelchangeRefreshRate();
    void OnSelchangeSession();
    void OnTimer(UINT_PTR id);

    // ---- For tests ----
    std::uint16_t GetServerId() const { return m_usServerId; }
    std::uint32_t GetSelectedSession() const { return m_uiSelectedSession; }
    std::uint32_t GetRefreshInterval() const { return m_uiRefreshInterval; }
    bool IsRefreshRunning() const { return m_refreshTimer != 0; }
    bool IsLightTimerRunning() const { return m_lightTimer != 0; }
    bool AreFunctionsShown() const { return m_bFunctionsShown; }
    const FunctionNames& GetFunctionNames() const { return m_mapFunctionNames; }
    const std::map<std::uint16_t, std::wstring>& GetObjectTypes() const { return m_mapObjectTypes; }
    CVListCtrl& GetTotalList() { return m_lcTotal; }
    CVListCtrl& GetMemoryList() { return m_lcMemory; }
    CVListCtrl& GetFunctionsList() { return m_lcFunctions; }
    CComboBox& GetRefreshRateCombo() { return m_cbRefreshRate; }
    CComboBox& GetSessionsCombo() { return m_cbSessions; }
    CCheckButton& GetShowFunctionsCheck() { return m_chShowFunctions; }
    CLed& GetActivityLight() { return m_ledActivity; }
    std::wstring GetControlText(int id) const;
    CWnd* GetParentWindow() const { return m_pParent; }

protected:
    CMonitorDetailsDialog(CWnd* parent, std::uint16_t serverId);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void OnPbClose();
    void OnUpdateSession(CCmdUI* cmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void SetAnchors();
    void InitControls();
    void DefineColumns();
    void ApplyLayout(bool functionsShown);
    void PosiVertically(CWnd& control, int screenY);
    void DestroyDialog();
    void StopTimers();
    CKezDbServer* FindConnectedServer() const;
    void RefreshTableOfTotalFilesAndRelatedStuff(const CVDBAdmin& admin);
    void RefreshTableOfMemoryFilesAndRelatedStuff(const CVDBAdmin& admin);
    void RefreshTableOfFunctionsAndRelatedStuff(const CVDBAdmin& admin);
    void SyncTypeRows(CVListCtrl& list, const std::vector<std::pair<std::uint16_t, std::uint32_t>>& counts,
                      const std::vector<std::uint64_t>* sizes);
    void SetText(int id, const std::wstring& text);

    CWnd* m_pParent = nullptr;
    // The window it was opened from, which it opens over.
    QPointer<QWidget> m_pOpenedFrom;
    const std::uint16_t m_usServerId;
    UINT_PTR m_refreshTimer = 0;
    UINT_PTR m_lightTimer = 0;
    // The entry "60 seconds", which the list starts with.
    std::uint32_t m_uiRefreshInterval = 60;
    std::recursive_timed_mutex m_refreshLock;
    std::uint32_t m_uiSelectedSession = 0;
    FunctionNames m_mapFunctionNames;
    std::map<std::uint16_t, std::wstring> m_mapObjectTypes;
    bool m_bFunctionsShown = false;
    bool m_bCreated = false;

    kez::preferences::CGroupBox m_gbPreferences;
    CStatic m_stRefreshRate;
    CComboBox m_cbRefreshRate;
    CCheckButton m_chShowFunctions;
    kez::preferences::CGroupBox m_gbTotal;
    kez::preferences::CGroupBox m_gbMemory;
    kez::preferences::CGroupBox m_gbGeneral;
    kez::preferences::CGroupBox m_gbFunctions;
    // The labels and value texts, by control id.
    std::map<int, std::unique_ptr<CStatic>> m_statics;
    CVListCtrl m_lcTotal;
    CVListCtrl m_lcMemory;
    CVListCtrl m_lcFunctions;
    CComboBox m_cbSessions;
    CButton m_pbClose;
    CLed m_ledActivity;
};
