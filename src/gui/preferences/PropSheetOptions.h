#pragma once

#include "gui/controls/VPropSheetBase.h"
#include "gui/controls/WindowsManager.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CAutoLoginServers;
class COptionsLoginProfiles;
class CPropPageOptionsBase;
class CPropPageOptionsLoginProfiles;
class CRowForVListCtrl;
class CVAgent;
class CVListCtrl;

// The Preferences window: one modeless sheet navigated by a tree, at most one at a time
// (managed window IDW_MANAGED_PREFERENCES). Its pages edit working copies of the option
// sets; OK and Apply validate every page first and then apply each. Besides the pages it
// holds what several pages share while the user edits: a copy of the login dialog's
// auto-login servers and the rows of the configured deploy agents. UI thread only.
class CPropSheetOptions : public CVPropSheetBase, public IVWindowManaged
{
public:
    // The page indexes callers pass to Display.
    enum EPage : int
    {
        ePageGeneralLogin = 0,
        ePageLoginProfiles = 1,
        ePageGeneralTimeouts = 2,
        ePageGeneralDDC = 3,
        ePageGeneralStartup = 4,
        ePageGeneralLook = 5,
        ePageImportGeneral = 6,
        ePageKez = 7,
        ePageMonitorWarnings = 8,
        ePageAgentsDeploy = 9,
        ePageArchivesGeneral = 10,
        ePageArchivesImport = 11,
        ePageArchivesExport = 12,
        ePageCount = 13,
    };

    // One page of the sheet: its index and how it is made. The table lists the pages in
    // index order; an index without an entry has no page.
    struct SPageEntry
    {
        int index;
        CPropPageOptionsBase* (*create)();
    };
    static std::span<const SPageEntry> GetPageTable();
    // Replaces the table for the sheets made afterwards (an empty one restores the
    // program's own); returns the one it replaced.
    static std::span<const SPageEntry> SetPageTable(std::span<const SPageEntry> table);

    // Opens the sheet on the page, or brings the open one to the front on it. The sheet,
    // or null when none could be made.
    static CPropSheetOptions* Display(CWnd* pParent, int page);
    // Where the sheet keeps its place and size, below the registry root.
    static std::wstring GetWindowStateKey() { return L"settings\\preferences\\layout\\resizable state"; }

    ~CPropSheetOptions() override;

    // The page of the index; null when the sheet has none.
    CPropPageOptionsBase* GetOptionsPage(int index) const;
    // Shows the page of the index; false when there is none or it refused.
    bool SelectOptionsPage(int index);

    // Each page's OnValidate in index order; false at the first refusal.
    bool ValidatePages();
    // Each page's OnApply in index order; false at the first failure, the pages before it
    // applied and clean. A page that applied is marked unmodified.
    bool ApplyPages();

    // Unless a page has set the list: copies the login dialog's auto-login servers.
    void LoadAutoLoginServers();
    // The general login page hands its server list; the copy is not refreshed from the
    // login dialog any more, and the login-profiles page's server list is stale.
    void SetAutoLoginServers(CVListCtrl& list);
    CAutoLoginServers& GetAutoLoginServers() { return *m_pAutoLoginServers; }
    bool AreAutoLoginServersSetByPage() const { return m_bServersSetByPage; }

    // On first use: the agents of the deploy-agent options, each checked by UDP.
    void LoadDeployAgents();
    // Rebuilds the rows; without check, an agent named "<N/A>" is marked not answering and
    // the login-profiles page's agent list is stale.
    void SetDeployAgents(const std::vector<CVAgent>& agents, bool check);
    // Appends one unchecked row; null when no rows can be made.
    CRowForVListCtrl* AddDeployAgent(const CVAgent& agent);
    // The rows in order; the sheet owns them.
    std::vector<CRowForVListCtrl*> GetDeployAgentRows() const;
    bool AreDeployAgentsLoaded() const { return m_bAgentsLoaded; }

    // The login-profiles page's working copy; false when that page is missing.
    bool GetLoginProfiles(COptionsLoginProfiles** ppProfiles);
    // The page of ePageLoginProfiles as the login-profiles page; null when it is none.
    CPropPageOptionsLoginProfiles* GetLoginProfilesPage() const;

    // The sheet never holds up the program's exit and is open for both its commands.
    bool OnServerAttached(const HWND*, const unsigned short*, bool) override { return false; }
    bool OnServerDetached(const unsigned short*, bool) override { return false; }
    void OnMainFrameActivated() override {}
    bool CanCloseOnExit() override { return true; }
    bool IsOpenForCommand(const unsigned*) override { return true; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Extra room the sheet gets over the laid-out size.
    static constexpr int kExtraWidth = 60;
    static constexpr int kExtraHeight = 160;
    static constexpr int kTreeWidth = 160;

protected:
    CPropSheetOptions(CWnd* pParent, int page);

    void OnApplyNow();
    void OnClose();
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    static const unsigned kWindowId;

    void ClearDeployAgentRows();
    void MarkDeployAgentsStale();

    std::unique_ptr<CAutoLoginServers> m_pAutoLoginServers;
    bool m_bServersSetByPage = false;
    std::vector<std::unique_ptr<CRowForVListCtrl>> m_deployAgentRows;
    bool m_bAgentsLoaded = false;
    std::array<CPropPageOptionsBase*, ePageCount> m_pages{};
};
