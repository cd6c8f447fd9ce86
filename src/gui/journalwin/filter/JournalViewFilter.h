#pragma once

#include "base/abstractdata/RowSysAlert.h"
#include "base/serverdata/VQZServerDataAlerts.h"
#include "base/serverdata/VQZServerDataApplications.h"
#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/VListCtrl.h"
#include "gui/journalwin/filter/AlertKey.h"
#include "gui/journalwin/filter/JournalFilterCriteria.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"

#include "gui/shell/panes/ViewWithFrameBase.h"
#include <QCheckBox>
#include <QDateTimeEdit>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class CCmdUI;
class CKezDbServer;
class CVJournalFrame;
class CVJournalView;
class IVJournalFilterHost;

// The "Journal filter" pane (form 503): the criteria of the next journal read - the server,
// one application or any, the system id of the entries, a date range, texts the entry's data
// must or must not match, and optionally alerts picked from the server's alerts. It reads the
// applications of the chosen server; the read itself is the journal view's. The server's
// caches report changed alert subjects and application names to it. UI thread only.
class CVJournalViewFilter : public CVViewWithMasterFrameBase<CVJournalFrame, CVJournalView>,
                            public CKezDbServerListForCbServer,
                            public ClipboardUtility::CKezDropable,
                            public CVQZServerDataApplicationsUpdateReceiver,
                            public CVQZServerDataAlertsUpdateReceiver
{
    DECLARE_DYNCREATE(CVJournalViewFilter)

public:
    static constexpr UINT kTemplateId = 503;
    static constexpr int kTemplateWidth = 162;
    static constexpr int kTemplateHeight = 136;

    enum EControlId : UINT
    {
        kIdStServer = 2083,
        kIdCbServer = 2084,
        kIdStApplication = 2087,
        kIdCbApplication = 2088,
        kIdStSystemId = 2086,
        kIdEdSystemId = 2091,
        kIdStDate = 2085,
        kIdCbDate = 2089,
        kIdDpDateFrom = 2092,
        kIdStDateAnd = 2090,
        kIdDpDateTo = 2093,
        kIdStDetails = 2094,
        kIdStLike = 2098,
        kIdEdLike = 2096,
        kIdStLikeAnd = 2101,
        kIdStUnlike = 2099,
        kIdEdUnlike = 2100,
        kIdStAlerts = 2095,
        kIdChkFilterByAlerts = 2129,
        kIdLcAlerts = 2097,
    };

    // Date modes (item data of the date combo).
    enum EDateMode : std::uint32_t
    {
        eDateAnytime = 0,
        eDateFrom = 1,
        eDateUntil = 2,
        eDateBetween = 3,
    };

    // Label colours: a criterion in use, an invalid system id, a criterion not in use.
    static constexpr COLORREF kInUseColor = 0x0083E9;
    static constexpr COLORREF kInvalidColor = 0x0000FF;
    static constexpr COLORREF kDefaultColor = 0xFF000000;
    // The "Application" column of the alerts list and its width.
    static constexpr std::int32_t kColApplication = CRowSysAlert::eColApplicationName;
    static constexpr int kApplicationColumnWidth = 80;
    static constexpr int kMinimumAlertsListHeight = 100;

    using CLabel = CColorCtrl<CStatic>;

    CVJournalViewFilter();
    ~CVJournalViewFilter() override;

    // ---- The criteria ----

    // The selected alerts in list order; false (and empty) when the box is not ticked or no
    // row or every row is selected.
    bool GetVectorOfAlertKeys(std::vector<SAlertKey>& keys);
    // Seconds since 1970 from the date controls, 0 for no bound; minutes kept, seconds not.
    void GetFromAndUntilDates(std::int64_t& from, std::int64_t& until) const;
    // The chosen application's UUID text; empty for "any" or none.
    std::wstring GetApplicationIdText() const;
    std::wstring GetSystemIdText() const;
    std::wstring GetLikeText() const;
    std::wstring GetUnlikeText() const;
    // All of the above at once, for a search or the matching of single entries.
    SJournalFilterValues GetFilterValues();

    // The server whose applications and alerts are loaded (0 none, 255 all servers) and its
    // connection (null while none is loaded).
    std::uint16_t GetServerId() const { return m_usServerId; }
    CKezDbServer* GetServer() const { return m_pServer; }

    // Offering the all-servers entry (and choosing it) for the feed mode, and back.
    void AddSupportAllServers();
    void RemoveSupportAllServers(std::uint16_t selectId);

    // Registers and unregisters the pane with the server's applications and alerts caches;
    // the pane leaves every cache it is still registered with when it is destroyed.
    bool AddCacheReceivers(std::uint16_t serverId);
    void RemoveCacheReceivers(std::uint16_t serverId);
    const std::set<std::uint16_t>& GetCacheReceiverServers() const { return m_setReceiverServers; }

    // ---- Controls, for the window and tests ----

    CCbServer& GetServerCombo() { return m_cbServer; }
    CComboBox& GetApplicationCombo() { return m_cbApplication; }
    CEdit& GetEdSystemId() { return m_EdSystemID; }
    CComboBox& GetDateCombo() { return m_cbDate; }
    CDateTimeCtrl& GetDateFrom() { return m_dpDateFrom; }
    CDateTimeCtrl& GetDateTo() { return m_dpDateTo; }
    CEdit& GetEdLike() { return m_edLike; }
    CEdit& GetEdUnlike() { return m_edUnlike; }
    CCheckButton& GetFilterByAlertsCheck() { return m_chkFilterByAlerts; }
    CVListCtrl& GetAlertsList() { return m_lcAlerts; }
    CLabel* GetLabel(UINT id);
    // The loaded alert rows, pseudo rows of applications without alerts included.
    const std::deque<CRowSysAlert*>& GetAlertRows() const { return m_dequeAlertRows; }

    // ---- Control handlers, public for the window and tests ----

    void OnSelchangeCbServer();
    void OnSelchangeCbApplication();
    void OnChangeEdSystemID();
    void OnSelchangeCbDate();
    void OnChangeEdLike();
    void OnChangeEdUnlike();
    void OnClickedCbFilterBySelectedAlerts();
    void OnUpdateCbServer(CCmdUI* pCmdUI);
    LRESULT OnAttachServer(WPARAM wParam, LPARAM lParam);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- Cache receivers ----

    bool WantsSubjectChange(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key) override;
    void OnSubjectChanged(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key,
                          const std::wstring& subject) override;
    bool WantsNameChange(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key) override;
    void OnNameChanged(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key,
                       const std::wstring& name) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnDatetimechangeDpDateFrom(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDatetimechangeDpDateTo(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemchangedLcAlerts(NMHDR* pNMHDR, LRESULT* pResult);

    void OnAfterChangingServer() override;
    void OnPostRemoveServerFromCb(CKezDbServer* server) override;

    // The journal window the pane serves; null when it cannot be reached.
    virtual IVJournalFilterHost* GetHost();

    DECLARE_MESSAGE_MAP()

private:
    bool CreateControls();
    // Widens the label column to its widest label; the fields after it narrow.
    void FitLabelColumn();
    void DefineAlertColumns();
    void Highlight(CLabel& label, COLORREF color);
    void UpdateLikeLabels();
    void UpdateAlertsLabel();
    // Whether some but not every listed row is selected.
    bool IsAlertSelectionPartial();
    // Empties the list, remembering its selection.
    void RememberSelectionAndClearList();
    void DeleteAlertRows();
    void FreeApplicationItems();
    // Fills the alert rows and the map from application name to id (first id kept).
    void getApplication(std::map<std::wstring, CUUID>& applications);
    // Forgets the loaded server, its applications and alerts, and the chosen server when it
    // is the loaded one.
    void UnloadServer();

    std::uint16_t m_usServerId = 0;
    CKezDbServer* m_pServer = nullptr;
    // The server whose applications and alerts are loaded; it stays while the all-servers
    // entry or no server is chosen.
    CKezDbServer* m_pLoadedServer = nullptr;
    CStatic m_stServer;
    CCbServer m_cbServer;
    CLabel m_stApplication;
    CComboBox m_cbApplication;
    CLabel m_stSystemId;
    CEdit m_EdSystemID;
    CLabel m_stDate;
    CComboBox m_cbDate;
    CDateTimeCtrl m_dpDateFrom;
    CStatic m_stDateAnd;
    CDateTimeCtrl m_dpDateTo;
    CLabel m_stDetails;
    CLabel m_stLike;
    CEdit m_edLike;
    CLabel m_stLikeAnd;
    CLabel m_stUnlike;
    CEdit m_edUnlike;
    CLabel m_stAlerts;
    CCheckButton m_chkFilterByAlerts;
    CVListCtrl m_lcAlerts;

    std::deque<CRowSysAlert*> m_dequeAlertRows;
    std::set<std::wstring> m_setRememberedSelection;
    CSize m_sizeInitialScroll;
    std::set<std::uint16_t> m_setReceiverServers;
};
