#pragma once

// The "Configuration" page of the deploy-agent sheet: logging, time-outs, transfer buffer,
// reconnecting, emergency pausing, copy behaviours and the agent's ports. Its OnApply
// drives the sheet's apply: against a running agent it registers with the agent's
// connection and the setters follow one by one as the agent answers; for the local agent
// it writes the configuration file.

#include "base/deploy/protocol/DeployAgentRecords.h"
#include "base/serverdata/Queue.h"
#include "gui/controls/VPropSheetBase.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/SpinButtonCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/preferences/PageControls.h"

#include <cstdint>
#include <string>
#include <vector>

class CDataExchange;
class CPropSheetDeployAgent;

class CPropPageDeployAgentConfigure : public CVPropPageBaseSpecial<CPropSheetDeployAgent>
{
public:
    enum : UINT
    {
        IDD = 514,
        kIcon = 453,
        IDC_GB_LOGGING = 2235,
        IDC_CB_LOG_TO_EVENT_LOG = 2237,
        IDC_ST_LOG_TO_EVENT_LOG = 2642,
        IDC_CB_LOG_TO_JOURNAL_LOG = 2238,
        IDC_ST_LOG_TO_JOURNAL_LOG = 2643,
        IDC_ST_DEDICATED_LOG_SERVER = 2236,
        IDC_CB_DEDICATED_LOG_SERVER = 2239,
        IDC_GB_WORK_DIRECTORY = 2252,
        IDC_ST_FOLDER = 2253,
        IDC_ED_FOLDER = 2254,
        IDC_GB_TIMEOUTS = 3385,
        IDC_ST_SERVER_OPEN_TIMEOUT = 2266,
        IDC_ED_SERVER_OPEN_TIMEOUT = 2267,
        IDC_ST_SERVER_COMMUNICATION_TIMEOUT = 2264,
        IDC_ED_SERVER_COMMUNICATION_TIMEOUT = 2265,
        IDC_ST_CLUSTER_FAILOVER_TIMEOUT = 2246,
        IDC_ED_CLUSTER_FAILOVER_TIMEOUT = 2247,
        IDC_ST_TRANSFER_BUFFER = 2278,
        IDC_ST_TRANSFER_BUFFER_SIZE = 3026,
        IDC_ED_BUFFER_MULTIPLIER = 3025,
        IDC_SP_BUFFER_MULTIPLIER = 2930,
        IDC_PB_TIMEOUTS_DEFAULTS = 3386,
        IDC_GB_EXPERT = 2245,
        IDC_ST_RECONNECT_TRIES = 2250,
        IDC_ED_RECONNECT_TRIES = 2251,
        IDC_ST_SLEEP_BETWEEN_RECONNECT_TRIES = 2248,
        IDC_ED_SLEEP_BETWEEN_RECONNECT_TRIES = 2249,
        IDC_CB_EMERGENCY_PAUSING = 2821,
        IDC_ST_EMERGENCY_PAUSING = 2822,
        IDC_ST_PAUSING_PERCENTAGE_IF = 2261,
        IDC_ED_PAUSING_PERCENTAGE = 2256,
        IDC_ST_PAUSING_PERCENTAGE_UNIT = 2257,
        IDC_ST_PAUSING_OR = 2263,
        IDC_ST_PAUSING_NUMBER_IF = 2262,
        IDC_ED_PAUSING_NUMBER = 2258,
        IDC_ST_PAUSING_NUMBER_UNIT = 2259,
        IDC_ST_PAUSING_CLOSING = 2260,
        IDC_CB_ORIGINAL_DDC = 2823,
        IDC_ST_ORIGINAL_DDC = 2824,
        IDC_CB_OVERWRITE_IF_NEWER = 2825,
        IDC_ST_OVERWRITE_IF_NEWER = 2826,
        IDC_PB_EXPERT_DEFAULTS = 2255,
        IDC_GB_PORTS = 2243,
        IDC_ST_PORT_TCP = 2233,
        IDC_ED_PORT_TCP = 2234,
        IDC_ST_PORT_UDP = 2232,
        IDC_ED_PORT_UDP = 2231,
        IDC_PB_PORTS_DEFAULTS = 2229,
    };

    // The kinds of change the apply sends, in the order they are queued; the value is the
    // kind's number. 0 and values above eModLast are invalid.
    enum EModifications : std::uint32_t
    {
        eModNone = 0,
        eModEventLogLevel = 1,
        eModJournalLogLevel = 2,
        eModLoggingServer = 3,
        eModDataDirectory = 4,
        eModDefaultOpenServerTimeoutInMs = 5,
        eModDefaultGlobalTimeoutInMs = 6,
        eModTimeoutInMsForFailover = 7,
        eModNoOfReconnectTries = 8,
        eModSleepInMsBetweenReconnectTries = 9,
        eModDeletionWarningPercent = 10,
        eModDeletionWarningMaxFiles = 11,
        eModOriginalDDCBehaviour = 12,
        eModOverwriteFilesIfNewer = 13,
        eModPortTCP = 14,
        eModPortUDP = 15,
        eModHAConfigure = 16,
        eModHADissolve = 17,
        eModAddScheduleServer = 18,
        eModRemoveScheduleServer = 19,
        eModBufferMultiplier = 20,
        eModLast = eModBufferMultiplier,
    };
    using ModificationQueue = KezUtilities::Queue<EModifications>;

    // Ranges and defaults of the page's values (time-outs in seconds).
    static constexpr std::uint32_t kMinOpenServerTimeoutSeconds = 3;
    static constexpr std::uint32_t kMinGlobalTimeoutSeconds = 15;
    static constexpr std::uint32_t kMinFailoverTimeoutSeconds = 3;
    static constexpr std::uint32_t kMinPort = 1;
    static constexpr std::uint32_t kMaxPort = 65535;
    static constexpr std::uint32_t kMinBufferMultiplier = 1;
    static constexpr std::uint32_t kMaxBufferMultiplier = 100;
    static constexpr std::uint32_t kMaxPausingPercentage = 99;
    static constexpr std::uint32_t kMaxPausingNumber = 9999999;
    static constexpr std::uint32_t kBufferUnitBytes = 51200;
    static constexpr std::uint32_t kDefaultOpenServerTimeoutSeconds = 15;
    static constexpr std::uint32_t kDefaultGlobalTimeoutSeconds = 30;
    static constexpr std::uint32_t kDefaultFailoverTimeoutSeconds = 15;
    static constexpr std::uint32_t kDefaultBufferMultiplier = 1;
    static constexpr std::uint32_t kDefaultReconnectTries = 10;
    static constexpr std::uint32_t kDefaultSleepBetweenReconnectTriesSeconds = 30;
    static constexpr std::uint32_t kDefaultPortTCP = 19393;
    static constexpr std::uint32_t kDefaultPortUDP = 19392;
    static constexpr std::uint32_t kDefaultLogServerPort = 19396;
    static constexpr COLORREF kChangedColor = RGB(255, 0, 0);

    explicit CPropPageDeployAgentConfigure(CPropSheetDeployAgent* pSheet);
    ~CPropPageDeployAgentConfigure() override;

    // Given by the sheet before the page is shown: the agent's values and the values to
    // edit, the four time-outs in whole seconds.
    void SetConfigurations(const SDeployAgentConfiguration& current, const SDeployAgentConfiguration& edited);
    // Local sheet only: the servers to listen to, written back unchanged.
    void SetServersToListen(const std::vector<SDeployAgentServer>& servers) { m_vecServersToListen = servers; }
    const std::vector<SDeployAgentServer>& GetServersToListen() const { return m_vecServersToListen; }

    // Time-outs in seconds in both.
    const SDeployAgentConfiguration& GetCurrentConfiguration() const { return m_current; }
    const SDeployAgentConfiguration& GetEditedConfiguration() const { return m_edited; }
    // The edited value of the kind differs from the current one (kinds 1 to 15 and 20).
    bool IsModificationPending(EModifications kind) const;

    // The changes still to be sent to a running agent.
    ModificationQueue& GetModificationQueue() { return m_queueModifications; }
    // The agent confirmed the kind's setter: its current value takes the edited one and its
    // labels return to the default colour; for emergency pausing also the caption and the
    // closing text when both values equal the agent's, and the check box is unchecked and
    // the pausing edits disabled when neither value is left non-zero. Kinds 16 to 19 are
    // not settings of this page and change nothing here.
    void OnModificationConfirmed(EModifications kind);
    // Ends the sheet's apply (CPropSheetDeployAgent::OnApplyFinished).
    void EndApply(bool bSucceeded);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // True when the apply started or completed, false on a validation, connection or write
    // failure; every path ends in the sheet's OnApplyFinished.
    BOOL OnApply() override;

    // The apply sequence with a running agent: the handler of the agent's answers (wParam
    // the heap answer, deleted here; lParam the listener's user data) and the step that
    // sends the next queued change or ends the apply.
    LRESULT OnHasReceivedAnswerFromDeployAgent(WPARAM wParam, LPARAM lParam);
    void SendNextModification(bool bLastSucceeded);
    // The agent's connection ended: an apply waiting for its answers ends as failed.
    LRESULT OnConnectionIsClosed(WPARAM wParam, LPARAM lParam);

    // The "(50 KB)" text for a multiplier.
    static std::wstring TransferBufferSizeText(std::uint32_t multiplier);
    // The reason the value is refused, in the words the user sees, with the control at
    // fault; empty when the edited configuration may be sent (the log-server checks aside).
    struct SRangeRefusal
    {
        std::wstring message;
        UINT controlId = 0;
    };
    static SRangeRefusal CheckRanges(const SDeployAgentConfiguration& edited);
    // The largest time-out in seconds the agent can hold in milliseconds.
    static constexpr std::uint32_t kMaxTimeoutSeconds = 2147483;
    static constexpr std::uint32_t kMaxReconnectTries = 2147483647;

protected:
    void OnDestroy();
    void OnBnClickedCbLogToEventLog();
    void OnBnClickedCbLogToJournalLog();
    void OnCbnSelchangeCbDedicatedLogServerForJournalLog();
    void OnEnChangeEdServerOpenTimeoutInSeconds();
    void OnEnChangeEdServerCommunicationTimeoutInSeconds();
    void OnEnChangeEdClusterFailoverTimeoutInSeconds();
    void OnBnClickedPbSetTimeoutsDefaults();
    void OnEnChangeEdNoOfReconnectTries();
    void OnEnChangeEdSleepBetweenReconnectTriesInSeconds();
    void OnBnClickedCbDoEmergencyPausing();
    void OnEnChangeEdEmergencyPausingPercentage();
    void OnEnChangeEdEmergencyPausingNumber();
    void OnBnClickedCbUseOriginalDDCBehaviorForNonRealtimeTasks();
    void OnBnClickedCbOverwriteFilesIfNewer();
    void OnBnClickedPbSetExpertSettingsDefaults();
    void OnEnChangeEdPortTCP();
    void OnEnChangeEdPortUDP();
    void OnBnClickedPbSetPortsDefaults();
    void UpdateTransferBufferSize();

    DECLARE_MESSAGE_MAP()

private:
    using CLabel = CColorCtrl<CFontCtrl<CStatic>>;

    CPropSheetDeployAgent& Sheet() const { return *GetTypedSheet(); }
    void CreateControls();
    // Reads the edits and check boxes into the edited configuration without messages (an
    // edit that holds no number reads as 0); the range checks belong to the apply.
    void ReadControls();
    // Writes the edited configuration into the edits and check boxes.
    void WriteControls();
    // The labels of a kind of change; empty for kinds that are not settings of this page.
    std::vector<CLabel*> LabelsOf(EModifications kind);
    // Colours the kind's labels and sets the modified state after its change.
    void RefreshKind(EModifications kind);
    void UpdateModified(bool bChanged);
    void UpdateTimeoutsDefaultsButton();
    void UpdateExpertDefaultsButton();
    void UpdatePortsDefaultsButton();
    void UpdatePausingCaption();
    void EnablePausingEdits();
    void ResetAllLabels();
    void FillLogServers();
    // Shows the message with this page active, focuses the control and ends the apply as
    // failed.
    BOOL FailApply(const std::wstring& message, UINT focusId);
    BOOL ApplyConnected();
    BOOL ApplyLocal();

    SDeployAgentConfiguration m_current;
    SDeployAgentConfiguration m_edited;
    std::vector<SDeployAgentServer> m_vecServersToListen;
    ModificationQueue m_queueModifications;
    std::wstring m_strTransferBufferSize;
    // Bound to the number edits by the apply's data exchange.
    UINT m_uiBufferMultiplier = 0;
    UINT m_uiPausingPercentage = 0;
    UINT m_uiPausingNumber = 0;
    // Set while the page writes its own controls: their change handlers do nothing then.
    bool m_bFilling = false;
    bool m_bRegistered = false;

    kez::preferences::CGroupBox m_gbLogging, m_gbWorkDirectory, m_gbTimeouts, m_gbExpert, m_gbPorts;
    CCheckButton m_cbLogToEventLog, m_cbLogToJournalLog, m_cbEmergencyPausing, m_cbOriginalDDC, m_cbOverwriteIfNewer;
    CButton m_pbTimeoutsDefaults, m_pbExpertDefaults, m_pbPortsDefaults;
    CLabel m_stLogToEventLog, m_stLogToJournalLog, m_stDedicatedLogServer, m_stFolder;
    CLabel m_stServerOpenTimeout, m_stServerCommunicationTimeout, m_stClusterFailoverTimeout;
    CLabel m_stTransferBuffer, m_stTransferBufferSize;
    CLabel m_stReconnectTries, m_stSleepBetweenReconnectTries, m_stEmergencyPausing;
    CLabel m_stPausingPercentageIf, m_stPausingPercentageUnit, m_stPausingOr, m_stPausingNumberIf,
        m_stPausingNumberUnit, m_stPausingClosing;
    CLabel m_stOriginalDDC, m_stOverwriteIfNewer, m_stPortTCP, m_stPortUDP;
    CComboBox m_cbDedicatedLogServer;
    CEdit m_edFolder, m_edServerOpenTimeout, m_edServerCommunicationTimeout, m_edClusterFailoverTimeout;
    CEdit m_edBufferMultiplier, m_edReconnectTries, m_edSleepBetweenReconnectTries;
    CEdit m_edPausingPercentage, m_edPausingNumber, m_edPortTCP, m_edPortUDP;
    CSpinButtonCtrl m_spBufferMultiplier;
};
