#pragma once

// The property sheet of one deploy agent: statistics, configuration, version info and
// high availability of a running agent, or the configuration alone of the agent installed
// on this computer, read from and written back to its configuration file.

#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "gui/controls/VPropSheetBase.h"

#include <ace/INET_Addr.h>

#include <cstdint>
#include <string>
#include <vector>

class CPropPageDeployAgentStatistics;
class CPropPageDeployAgentConfigure;
class CPropPageDeployAgentVersionInfo;
class CPropPageDeployAgentHA;

// The pages are heap objects the sheet base deletes with the sheet's window. Applying:
// the high-availability page validates, then the configuration page sends every page's
// changes to the agent one command at a time (or writes the local file), and each path
// ends in OnApplyFinished. UI thread only.
class CPropSheetDeployAgent : public CVPropSheetBase
{
public:
    // Page indexes of the full sheet, in tree order; the local sheet has the
    // configuration page alone (index 0).
    enum EPage : UINT
    {
        ePageStatistics = 0,
        ePageConfiguration = 1,
        ePageVersionInfo = 2,
        ePageHA = 3,
    };

    // Opens the full sheet of a running agent; a non-zero notification message makes it
    // modeless (posted to the parent when it is cancelled or closed), 0 modal. False when
    // the sheet or a page could not be made; nothing is left behind then.
    static bool Display(CWnd* pParent, UINT nNotifyMessage, const ACE_INET_Addr& address,
                        const SDeployAgentProperties& properties, UINT nFirstPage);
    // Opens the configuration-only sheet of the local agent from its configuration file's
    // record (time-outs in milliseconds) and servers to listen to.
    static bool DisplayLocalConfiguration(CWnd* pParent, UINT nNotifyMessage, const SDeployAgentConfiguration& config,
                                          const std::vector<SDeployAgentServer>& servers);

    // The sheets Display and DisplayLocalConfiguration show, built with their pages but
    // without a window; null on failure. The caller shows or deletes it.
    static CPropSheetDeployAgent* MakeFull(CWnd* pParent, UINT nNotifyMessage, const ACE_INET_Addr& address,
                                           const SDeployAgentProperties& properties, UINT nFirstPage);
    static CPropSheetDeployAgent* MakeLocal(CWnd* pParent, UINT nNotifyMessage, const SDeployAgentConfiguration& config,
                                            const std::vector<SDeployAgentServer>& servers);

    // "Properties of Deploy Agent '" + name + "'".
    static std::wstring CaptionFor(const std::wstring& agentName);
    // The agent's name equals the local computer's (letter case aside), or configuring
    // other agents is allowed by the internal option.
    static bool IsAgentEditable(const std::wstring& agentName);
    // The version that stands for none known: 255.255.65535.4294967295, not debug.
    static DBVERSION GetUnknownVersion();
    // The record as the configuration page holds it: the four time-outs in whole seconds
    // (a remainder dropped); a journal level above 1 taken as 1 unless the agent's version
    // supports more, where a level above 1 is reported and kept.
    static SDeployAgentConfiguration ToPageConfiguration(const SDeployAgentConfiguration& config,
                                                         const DBVERSION& agentVersion, bool bLocal);

    CPropSheetDeployAgent(LPCWSTR pszCaption, bool bViewModePossible, bool bEditable, const std::wstring& agentName,
                          const ACE_INET_Addr& agentAddress, CWnd* pParent, UINT nNotifyMessage, UINT nFirstPage);
    ~CPropSheetDeployAgent() override;
    CPropSheetDeployAgent(const CPropSheetDeployAgent&) = delete;
    CPropSheetDeployAgent& operator=(const CPropSheetDeployAgent&) = delete;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Apply button: the high-availability page validates, the configuration page applies.
    void OnApplyNow();
    // Every apply ends here: offers a changed UDP port for the search list, closes after a
    // successful OK, repeats the apply for a pending forced removal, else re-enables.
    void OnApplyFinished(bool bSucceeded);

    // The pages; null when the sheet has none of that kind.
    CPropPageDeployAgentStatistics* GetStatisticsPage() const { return m_pPageStatistics; }
    CPropPageDeployAgentConfigure* GetConfigurePage() const { return m_pPageConfigure; }
    CPropPageDeployAgentVersionInfo* GetVersionInfoPage() const { return m_pPageVersionInfo; }
    CPropPageDeployAgentHA* GetHAPage() const { return m_pPageHA; }

    bool CanSwitchToViewMode() const { return m_bViewModePossible; }
    bool IsEditable() const { return m_bEditable; }
    // View mode: the sheet may switch to it and is not editable.
    bool IsInViewMode() const { return m_bViewModePossible && !m_bEditable; }
    bool IsCloseAfterApply() const { return m_bCloseAfterApply; }

    // Upper case; the local computer's name for the local sheet.
    const std::wstring& GetAgentName() const { return m_strAgentName; }
    const DBVERSION& GetAgentVersion() const { return m_agentVersion; }
    void SetAgentVersion(const DBVERSION& version) { m_agentVersion = version; }
    bool IsAgentVersionKnown() const { return m_agentVersion != GetUnknownVersion(); }
    // Port 0 for the local sheet.
    const ACE_INET_Addr& GetAgentAddress() const { return m_agentAddress; }
    // The sheet talks to a running agent (its address has a port), else it edits the file.
    bool IsConnected() const { return m_agentAddress.get_port_number() != 0; }

    // The agent's new UDP port once applied, 0 for none; consumed by OnApplyFinished.
    std::uint16_t GetChangedUDPPort() const { return m_usChangedUDPPort; }
    void SetChangedUDPPort(std::uint16_t port) { m_usChangedUDPPort = port; }

    // The statistics page's pending server changes: null when there is no statistics page
    // or its entry is empty.
    const SDeployAgentServer* GetPendingScheduleServerToAdd() const;
    const SDeployAgentServer* GetPendingScheduleServerToRemove() const;
    bool HasPendingScheduleServerToAdd() const;
    bool HasPendingScheduleServerToRemove() const;
    // A removal is pending and marked forced.
    bool IsForcedRemoveOfScheduleServer() const;
    // Marks a pending removal that is not forced yet as forced; false when there is none.
    bool ForceRemoveOfScheduleServer();

protected:
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    // Deletes the pages while the sheet has no window (the base deletes them with it).
    void DeletePages();

    CPropPageDeployAgentStatistics* m_pPageStatistics = nullptr;
    CPropPageDeployAgentConfigure* m_pPageConfigure = nullptr;
    CPropPageDeployAgentVersionInfo* m_pPageVersionInfo = nullptr;
    CPropPageDeployAgentHA* m_pPageHA = nullptr;
    bool m_bViewModePossible = true;
    bool m_bEditable = false;
    bool m_bCloseAfterApply = false;
    // An apply runs: its end is taken once.
    bool m_bApplying = false;
    // The removal was already forced when the apply started: it is not repeated again.
    bool m_bForcedAtApplyStart = false;
    bool m_bPagesDeleted = false;
    // Made together with the sheet's window (editable full sheet), not on first display.
    bool m_bCreateConfigurePageWithSheet = false;
    std::uint16_t m_usChangedUDPPort = 0;
    std::wstring m_strAgentName;
    DBVERSION m_agentVersion;
    ACE_INET_Addr m_agentAddress;
};
