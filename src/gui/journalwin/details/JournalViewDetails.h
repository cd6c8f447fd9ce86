#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/serverdata/VQZServerDataAlerts.h"
#include "base/serverdata/VQZServerDataApplications.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/shell/panes/ViewWithFrameBase.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

class CJournalRow;
// The journal window's frame and list view; this pane only names them as its master frame.
class CVJournalFrame;
class CVJournalView;

// The details pane of the journal window (form 501, "Journal properties"): the server,
// application, date, system id, alert subject and description and the details text of one
// journal entry. The application name and the alert texts come from the server's caches and
// follow the changes they announce while the entry is shown. UI thread only; it writes
// nothing to the server.
class CVJournalViewDetails : public CVViewWithMasterFrameBase<CVJournalFrame, CVJournalView>,
                             public CVQZServerDataApplicationsUpdateReceiver,
                             public CVQZServerDataAlertsUpdateReceiver
{
    DECLARE_DYNCREATE(CVJournalViewDetails)

public:
    static constexpr UINT kTemplateId = 501;
    static constexpr int kTemplateWidth = 240;
    static constexpr int kTemplateHeight = 152;
    static constexpr const wchar_t* kPaneCaption = L"Journal properties";
    static constexpr const wchar_t* kDetailsNotAvailable = L"<Details are not available!>";

    enum EControlId : UINT
    {
        kIdStServer = 2098,
        kIdServer = 2099,
        kIdStApplication = 2091,
        kIdApplication = 2087,
        kIdStDate = 2092,
        kIdDate = 2093,
        kIdStSystemID = 2088,
        kIdSystemID = 2085,
        kIdPbSystemID = 2086,
        kIdStSubject = 2094,
        kIdSubject = 2095,
        kIdStDescription = 2096,
        kIdDescription = 2097,
        kIdStDetails = 2089,
        kIdDetails = 2090,
    };

    CVJournalViewDetails();
    ~CVJournalViewDetails() override;

    // Shows the row; the row shown last again changes nothing. Before any entry with a
    // server was shown, a row without one is ignored. The row is not kept.
    void DisplayRow(const CJournalRow& row);

    // Registers the pane with the applications and alerts caches of the server (the frame
    // does, for every server whose entries the window shows); false when it already is or
    // the server has no data. The pane leaves every cache it joined when it is destroyed.
    bool AttachToServerCaches(std::uint16_t serverId);
    bool DetachFromServerCaches(std::uint16_t serverId);
    void DetachFromAllServerCaches();

    std::uint16_t GetServerId() const { return m_usServerId; }
    const CUUID& GetAlertApplication() const { return m_uuidAlertApplication; }
    short GetAlertLevel() const { return m_sAlertLevel; }
    // The text a control of the form shows; empty for an unknown id.
    std::wstring GetControlText(UINT id) const;
    bool IsPropertiesEnabled() const;

    // CVQZServerDataApplicationsUpdateReceiver
    bool WantsNameChange(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key) override;
    void OnNameChanged(const std::uint16_t& serverId, const CVRowSysApplicationPrimaryKey& key,
                       const std::wstring& name) override;
    // CVQZServerDataAlertsUpdateReceiver
    bool WantsSubjectChange(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key) override;
    bool WantsDescriptionChange(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key) override;
    void OnSubjectChanged(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key,
                          const std::wstring& subject) override;
    void OnDescriptionChanged(const std::uint16_t& serverId, const CVRowSysAlertPrimaryKey& key,
                              const std::wstring& description) override;

    void OnBnClickedPbSystemID();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);

    // Whether the UUID names an object or a deploy task on the server; shows its properties.
    // Overridden by tests.
    virtual bool ExistsObjectOrTask(std::uint16_t serverId, const CUUID& uuid);
    virtual void DisplayPropertiesOfUUID(std::uint16_t serverId, const CUUID& uuid);

    DECLARE_MESSAGE_MAP()

private:
    bool CreateControls();
    bool IsAlertKey(const std::uint16_t& serverId, const CUUID& application, const short* level) const;
    void SetText(CWnd& control, const std::wstring& text);

    std::uint16_t m_usServerId = 0;
    CUUID m_uuidAlertApplication;
    short m_sAlertLevel = 0;
    // Only to recognise a repeated call; never dereferenced. The row UUID and server id go
    // with it, so that a new row at the address of a deleted one is shown.
    const CJournalRow* m_pLastRow = nullptr;
    CUUID m_uuidLastRow;
    std::uint16_t m_usLastRowServerId = 0;
    std::set<std::uint16_t> m_setCacheServers;

    std::array<CFontCtrl<CStatic>, 7> m_labels;
    CEdit m_edServer;
    CEdit m_edApplication;
    CEdit m_edDate;
    CEdit m_edSystemID;
    CButton m_pbSystemID;
    CRichEditCtrl m_reSubject;
    CRichEditCtrl m_reDescription;
    CRichEditCtrl m_reDetails;
};
