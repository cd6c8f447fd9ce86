/*
 * Shows a deploy agent's settings for editing and applies them, either to a running agent or to
 * the local agent's configuration file. The page keeps two records, the agent's state in m_current
 * and the user's in m_edited. Control handlers copy the controls into m_edited, and comparing the
 * two records decides label colours and the modified state. OnApply checks the input, then
 * ApplyLocal writes the file at once, while ApplyConnected only registers the window and later
 * messages carry the apply on. While m_bFilling is set, the change handlers return at once, so the
 * program can write controls without reading half-filled ones back. Time-outs are whole seconds in
 * both records, despite the InMs in their names.
 */
#include "gui/tasks/agent/PropPageDeployAgentConfigure.h"

#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/DeployAgentFeature.h"
#include "base/deploy/config/VDeployAgentConfigFile.h"
#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServerNames.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Resources.h"
#include "gui/shell/seams/ShellSeams.h"
#include "gui/shell/startup/DeployAgentConfiguration.h"
#include "gui/tasks/agent/DeployAgentApplySequence.h"
#include "gui/tasks/agent/PropSheetDeployAgent.h"

#include <charconv>
#include <limits>

namespace {

using ConfigurePage = CPropPageDeployAgentConfigure;

// Sizes are in dialog units and go through DialogUnitsToPixels. Group boxes keep 7 units free on
// both sides, so they are 263 - 14 = 249 wide.
constexpr int kConfigurePageWidth = 263;
constexpr int kConfigurePageHeight = 330;
constexpr int kEditX = 200;
constexpr int kEditWidth = 36;
constexpr int kButtonWidth = 40;
// ES_NUMBER stops other characters from being typed, but not from being pasted, so ReadNumber must
// still cope with any text.
constexpr DWORD kNumberEditStyle = WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL;
// The agent feature ids the page asks about.
constexpr unsigned kFeatureServerTimeouts = 7;
constexpr unsigned kFeatureOverwriteIfNewer = 12;
constexpr unsigned kFeatureBufferMultiplier = 13;

// Parses the leading digits and ignores the rest: "12a" gives 12. An empty text, or one without a
// leading digit, leaves the start value 0, so a cleared edit counts as 0 and not as an error.
std::uint32_t ReadNumber(const CWnd& edit)
{
    std::wstring text;
    edit.GetWindowText(text);
    std::uint32_t value = 0;
    const std::string digits = kez::utils::ToUtf8(text);
    // A number too large for the record reads as the largest one, which every range refuses.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc::result_out_of_range)
        return std::numeric_limits<std::uint32_t>::max();
    return value;
}

// Setting the text of a single-line edit raises EN_CHANGE at once. Callers set m_bFilling around
// it, or the change handler would run in the middle of their update.
void WriteNumber(CWnd& edit, std::uint32_t value)
{
    edit.SetWindowText(std::to_wstring(value).c_str());
}

// Gives "name@host", or an empty text when either half is missing. FillLogServers and the
// selection handler compare list entries with this text, and OnApply looks the server up by it, so
// the form must stay the same for all of them.
std::wstring DisplayTextOf(const SDeployAgentServer& server)
{
    if (server.serverName.empty() || server.namingServiceHost.empty())
        return std::wstring();
    return server.serverName + L"@" + server.namingServiceHost;
}

bool IsBoxChecked(const CCheckButton& box)
{
    return box.GetCheck() == BST_CHECKED;
}

} // namespace

// The buffer multiplier's edit reports both change and loss of focus to UpdateTransferBufferSize.
// The spin control has no entry of its own: it writes its position into the edit, which then
// raises EN_CHANGE. The two registered messages carry the agent's answers and the end of its
// connection to this window.
BEGIN_MESSAGE_MAP(CPropPageDeployAgentConfigure, CVPropPageBase)
ON_WM_DESTROY()
ON_COMMAND(ConfigurePage::IDC_CB_LOG_TO_EVENT_LOG, &ConfigurePage::OnBnClickedCbLogToEventLog)
ON_COMMAND(ConfigurePage::IDC_CB_LOG_TO_JOURNAL_LOG, &ConfigurePage::OnBnClickedCbLogToJournalLog)
ON_CONTROL(CBN_SELCHANGE, ConfigurePage::IDC_CB_DEDICATED_LOG_SERVER,
           &ConfigurePage::OnCbnSelchangeCbDedicatedLogServerForJournalLog)
ON_CONTROL(EN_CHANGE, ConfigurePage::IDC_ED_SERVER_OPEN_TIMEOUT, &ConfigurePage::OnEnChangeEdServerOpenTimeoutInSeconds)
ON_CONTROL(EN_CHANGE, ConfigurePage::IDC_ED_SERVER_COMMUNICATION_TIMEOUT,
           &ConfigurePage::OnEnChangeEdServerCommunicationTimeoutInSeconds)
ON_CONTROL(EN_CHANGE, ConfigurePage::IDC_ED_CLUSTER_FAILOVER_TIMEOUT,
           &ConfigurePage::OnEnChangeEdClusterFailoverTimeoutInSeconds)
ON_COMMAND(ConfigurePage::IDC_PB_TIMEOUTS_DEFAULTS, &ConfigurePage::OnBnClickedPbSetTimeoutsDefaults)
ON_CONTROL(EN_CHANGE, ConfigurePage::IDC_ED_BUFFER_MULTIPLIER, &ConfigurePage::UpdateTransferBufferSize)
ON_CONTROL(EN_KILLFOCUS, ConfigurePage::IDC_ED_BUFFER_MULTIPLIER, &ConfigurePage::UpdateTransferBufferSize)
ON_CONTROL(EN_CHANGE, ConfigurePage::IDC_ED_RECONNECT_TRIES, &ConfigurePage::OnEnChangeEdNoOfReconnectTries)
ON_CONTROL(EN_CHANGE, ConfigurePage::IDC_ED_SLEEP_BETWEEN_RECONNECT_TRIES,
           &ConfigurePage::OnEnChangeEdSleepBetweenReconnectTriesInSeconds)
ON_COMMAND(ConfigurePage::IDC_CB_EMERGENCY_PAUSING, &ConfigurePage::OnBnClickedCbDoEmergencyPausing)
ON_CONTROL(EN_CHANGE, ConfigurePage::IDC_ED_PAUSING_PERCENTAGE, &ConfigurePage::OnEnChangeEdEmergencyPausingPercentage)
ON_CONTROL(EN_CHANGE, ConfigurePage::IDC_ED_PAUSING_NUMBER, &ConfigurePage::OnEnChangeEdEmergencyPausingNumber)
ON_COMMAND(ConfigurePage::IDC_CB_ORIGINAL_DDC, &ConfigurePage::OnBnClickedCbUseOriginalDDCBehaviorForNonRealtimeTasks)
ON_COMMAND(ConfigurePage::IDC_CB_OVERWRITE_IF_NEWER, &ConfigurePage::OnBnClickedCbOverwriteFilesIfNewer)
ON_COMMAND(ConfigurePage::IDC_PB_EXPERT_DEFAULTS, &ConfigurePage::OnBnClickedPbSetExpertSettingsDefaults)
ON_CONTROL(EN_CHANGE, ConfigurePage::IDC_ED_PORT_TCP, &ConfigurePage::OnEnChangeEdPortTCP)
ON_CONTROL(EN_CHANGE, ConfigurePage::IDC_ED_PORT_UDP, &ConfigurePage::OnEnChangeEdPortUDP)
ON_COMMAND(ConfigurePage::IDC_PB_PORTS_DEFAULTS, &ConfigurePage::OnBnClickedPbSetPortsDefaults)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedAnswer,
                      &ConfigurePage::OnHasReceivedAnswerFromDeployAgent)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiConnectionIsClosed,
                      &ConfigurePage::OnConnectionIsClosed)
END_MESSAGE_MAP()

CPropPageDeployAgentConfigure::CPropPageDeployAgentConfigure(CPropSheetDeployAgent* pSheet)
    : CVPropPageBaseSpecial<CPropSheetDeployAgent>(pSheet, IDD)
{
    m_strCaption = L"Configuration";
    m_psp.hIcon = ::LoadIcon(kIcon);
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kConfigurePageWidth, kConfigurePageHeight);
}

CPropPageDeployAgentConfigure::~CPropPageDeployAgentConfigure() = default;

// Only stores the records. The controls receive them when OnInitDialog runs, so this has to be
// called before the page's window is created. The two may differ from the start, in which case the
// page opens with its changes already marked.
void CPropPageDeployAgentConfigure::SetConfigurations(const SDeployAgentConfiguration& current,
                                                      const SDeployAgentConfiguration& edited)
{
    m_current = current;
    m_edited = edited;
}

// The multiplier counts units of kBufferUnitBytes, so the product is the size in bytes that the
// texter turns into readable text.
std::wstring CPropPageDeployAgentConfigure::TransferBufferSizeText(std::uint32_t multiplier)
{
    std::wstring size;
    ADTexterDataFileSizeInKBOrMBFromSizeInBytes().GetText(size, static_cast<unsigned long>(multiplier) *
                                                                    static_cast<unsigned long>(kBufferUnitBytes));
    return L"(" + size + L")";
}

// Returns the first refusal found, with the control to focus, or an empty message when every value
// passes. The limits themselves are accepted. It works on the record alone and needs no window,
// but expects time-outs in seconds, so it must run before ApplyLocal converts them.
CPropPageDeployAgentConfigure::SRangeRefusal
CPropPageDeployAgentConfigure::CheckRanges(const SDeployAgentConfiguration& edited)
{
    // The common ending of the time-out messages, used for the lower limits as well as the upper
    // ones.
    const std::wstring tooLong = L" seconds!";
    if (edited.defaultOpenServerTimeoutInMs < kMinOpenServerTimeoutSeconds)
        return {L"The timeout for establishing a server connection must be at least " +
                    std::to_wstring(kMinOpenServerTimeoutSeconds) + tooLong,
                IDC_ED_SERVER_OPEN_TIMEOUT};
    // The upper limit also catches a number too long for 32 bits, which ReadNumber delivers as
    // 4294967295. ApplyLocal later multiplies by 1000, and a 32-bit field would wrap above 4294967
    // seconds, so kMaxTimeoutSeconds has to stay below that.
    if (edited.defaultOpenServerTimeoutInMs > kMaxTimeoutSeconds)
        return {L"The timeout for establishing a server connection must be at most " +
                    std::to_wstring(kMaxTimeoutSeconds) + tooLong,
                IDC_ED_SERVER_OPEN_TIMEOUT};
    if (edited.defaultGlobalTimeoutInMs < kMinGlobalTimeoutSeconds)
        return {L"The timeout for server communication must be at least " + std::to_wstring(kMinGlobalTimeoutSeconds) +
                    tooLong,
                IDC_ED_SERVER_COMMUNICATION_TIMEOUT};
    if (edited.defaultGlobalTimeoutInMs > kMaxTimeoutSeconds)
        return {L"The timeout for server communication must be at most " + std::to_wstring(kMaxTimeoutSeconds) +
                    tooLong,
                IDC_ED_SERVER_COMMUNICATION_TIMEOUT};
    if (edited.timeoutInMsForFailover < kMinFailoverTimeoutSeconds)
        return {L"The cluster failover timout must be at least " + std::to_wstring(kMinFailoverTimeoutSeconds) +
                    tooLong,
                IDC_ED_CLUSTER_FAILOVER_TIMEOUT};
    if (edited.timeoutInMsForFailover > kMaxTimeoutSeconds)
        return {L"The cluster failover timout must be at most " + std::to_wstring(kMaxTimeoutSeconds) + tooLong,
                IDC_ED_CLUSTER_FAILOVER_TIMEOUT};
    // There is no lower limit here or for the pause between attempts: 0 is accepted for both, and
    // so is a cleared edit, which reads as 0.
    if (edited.noOfReconnectTries > kMaxReconnectTries)
        return {L"The number of attempts to reconnect must be at most " + std::to_wstring(kMaxReconnectTries) + L"!",
                IDC_ED_RECONNECT_TRIES};
    if (edited.sleepInMsBetweenReconnectTries > kMaxTimeoutSeconds)
        return {L"The time between attempts to reconnect must be at most " + std::to_wstring(kMaxTimeoutSeconds) +
                    tooLong,
                IDC_ED_SLEEP_BETWEEN_RECONNECT_TRIES};
    if (edited.bufferMultiplier < kMinBufferMultiplier || edited.bufferMultiplier > kMaxBufferMultiplier)
        return {L"The transfer buffer size must be between " + std::to_wstring(kMinBufferMultiplier) + L" and " +
                    std::to_wstring(kMaxBufferMultiplier) + L"!",
                IDC_ED_BUFFER_MULTIPLIER};
    // The percentage is kept as a signed number, so the negative case is tested before the cast to
    // unsigned. An excessive entry arrives from ReadControls as kMaxPausingPercentage + 1 and is
    // refused by the second test.
    if (edited.deletionWarningPercent < 0 ||
        static_cast<std::uint32_t>(edited.deletionWarningPercent) > kMaxPausingPercentage)
        return {L"The emergency pausing percentage must be between 0 and " + std::to_wstring(kMaxPausingPercentage) +
                    L"!",
                IDC_ED_PAUSING_PERCENTAGE};
    if (edited.deletionWarningMaxFiles > kMaxPausingNumber)
        return {L"The emergency pausing number must be between 0 and " + std::to_wstring(kMaxPausingNumber) + L"!",
                IDC_ED_PAUSING_NUMBER};
    // The message names the number just below the limit because it says ">": a kMinPort of 1024
    // would read "must be > 1023".
    if (edited.portTCP < kMinPort)
        return {L"The TCP port must be > " + std::to_wstring(kMinPort - 1) + L"!", IDC_ED_PORT_TCP};
    if (edited.portTCP > kMaxPort)
        return {L"The TCP port must be <= " + std::to_wstring(kMaxPort) + L"!", IDC_ED_PORT_TCP};
    if (edited.portUDP < kMinPort)
        return {L"The UDP port must be > " + std::to_wstring(kMinPort - 1) + L"!", IDC_ED_PORT_UDP};
    if (edited.portUDP > kMaxPort)
        return {L"The UDP port must be <= " + std::to_wstring(kMaxPort) + L"!", IDC_ED_PORT_UDP};
    return {};
}

// Compares one field of the two records. This switch, LabelsOf and OnModificationConfirmed list
// the same kinds and must be extended together: a kind missing here is never seen as changed, and
// one missing in the confirmation stays pending after the agent accepted it. Kinds that do not
// belong to this page answer false.
bool CPropPageDeployAgentConfigure::IsModificationPending(EModifications kind) const
{
    const SDeployAgentConfiguration& c = m_current;
    const SDeployAgentConfiguration& e = m_edited;
    switch (kind) {
    case eModEventLogLevel:
        return c.eventLogLevel != e.eventLogLevel;
    case eModJournalLogLevel:
        return c.journalLogLevel != e.journalLogLevel;
    case eModLoggingServer:
        return !(c.loggingServer == e.loggingServer);
    case eModDataDirectory:
        return c.dataDirectory != e.dataDirectory;
    case eModDefaultOpenServerTimeoutInMs:
        return c.defaultOpenServerTimeoutInMs != e.defaultOpenServerTimeoutInMs;
    case eModDefaultGlobalTimeoutInMs:
        return c.defaultGlobalTimeoutInMs != e.defaultGlobalTimeoutInMs;
    case eModTimeoutInMsForFailover:
        return c.timeoutInMsForFailover != e.timeoutInMsForFailover;
    case eModNoOfReconnectTries:
        return c.noOfReconnectTries != e.noOfReconnectTries;
    case eModSleepInMsBetweenReconnectTries:
        return c.sleepInMsBetweenReconnectTries != e.sleepInMsBetweenReconnectTries;
    case eModDeletionWarningPercent:
        return c.deletionWarningPercent != e.deletionWarningPercent;
    case eModDeletionWarningMaxFiles:
        return c.deletionWarningMaxFiles != e.deletionWarningMaxFiles;
    case eModOriginalDDCBehaviour:
        return c.originalDDCBehaviour != e.originalDDCBehaviour;
    case eModOverwriteFilesIfNewer:
        return c.overwriteFilesIfNewer != e.overwriteFilesIfNewer;
    case eModPortTCP:
        return c.portTCP != e.portTCP;
    case eModPortUDP:
        return c.portUDP != e.portUDP;
    case eModBufferMultiplier:
        return c.bufferMultiplier != e.bufferMultiplier;
    default:
        return false;
    }
}

// Lists the labels that show a kind's state. The two pausing kinds have two labels each, because
// the number edit sits in the middle of their sentence: "if", the edit, "% of all objects". An
// unknown kind gives an empty list, so loops over the result simply do nothing.
std::vector<CPropPageDeployAgentConfigure::CLabel*> CPropPageDeployAgentConfigure::LabelsOf(EModifications kind)
{
    switch (kind) {
    case eModEventLogLevel:
        return {&m_stLogToEventLog};
    case eModJournalLogLevel:
        return {&m_stLogToJournalLog};
    case eModLoggingServer:
        return {&m_stDedicatedLogServer};
    case eModDataDirectory:
        return {&m_stFolder};
    case eModDefaultOpenServerTimeoutInMs:
        return {&m_stServerOpenTimeout};
    case eModDefaultGlobalTimeoutInMs:
        return {&m_stServerCommunicationTimeout};
    case eModTimeoutInMsForFailover:
        return {&m_stClusterFailoverTimeout};
    case eModNoOfReconnectTries:
        return {&m_stReconnectTries};
    case eModSleepInMsBetweenReconnectTries:
        return {&m_stSleepBetweenReconnectTries};
    case eModDeletionWarningPercent:
        return {&m_stPausingPercentageIf, &m_stPausingPercentageUnit};
    case eModDeletionWarningMaxFiles:
        return {&m_stPausingNumberIf, &m_stPausingNumberUnit};
    case eModOriginalDDCBehaviour:
        return {&m_stOriginalDDC};
    case eModOverwriteFilesIfNewer:
        return {&m_stOverwriteIfNewer};
    case eModPortTCP:
        return {&m_stPortTCP};
    case eModPortUDP:
        return {&m_stPortUDP};
    case eModBufferMultiplier:
        return {&m_stTransferBuffer};
    default:
        return {};
    }
}

// Recolours a kind's labels from the comparison of the records, so typing the agent's value back
// removes the mark again. It does not read the controls: m_edited has to be up to date before the
// call.
void CPropPageDeployAgentConfigure::RefreshKind(EModifications kind)
{
    const bool pending = IsModificationPending(kind);
    for (CLabel* label : LabelsOf(kind))
        label->SetTextColor(pending ? kChangedColor : CLabel::kDefaultColor, TRUE);
    // The caption depends on both pausing values together, so a change of either one has to
    // refresh it.
    if (kind == eModDeletionWarningPercent || kind == eModDeletionWarningMaxFiles)
        UpdatePausingCaption();
    UpdateModified(pending);
}

// A true argument marks the page as modified without comparing. With false the whole records
// decide: if both ports were changed and the TCP port is put back, its kind is no longer pending,
// but the differing UDP port keeps the page modified.
void CPropPageDeployAgentConfigure::UpdateModified(bool bChanged)
{
    SetModified(bChanged || !(m_current == m_edited) ? TRUE : FALSE);
}

void CPropPageDeployAgentConfigure::UpdatePausingCaption()
{
    // Red while emergency pausing is switched on or off against the agent's state.
    const bool agentOn = m_current.deletionWarningPercent != 0 || m_current.deletionWarningMaxFiles != 0;
    const bool editedOn = m_edited.deletionWarningPercent != 0 || m_edited.deletionWarningMaxFiles != 0;
    // Only the switch between on and off colours the caption. With 10 percent at the agent and 20
    // entered, both sides count as on, so the caption stays plain and just the percentage labels
    // are marked. With 0 entered for both values, the caption turns to the changed colour as well.
    const bool changed = agentOn != editedOn && (IsModificationPending(eModDeletionWarningPercent) ||
                                                 IsModificationPending(eModDeletionWarningMaxFiles));
    const COLORREF colour = changed ? kChangedColor : CLabel::kDefaultColor;
    m_stEmergencyPausing.SetTextColor(colour, TRUE);
    m_stPausingClosing.SetTextColor(colour, TRUE);
}

// Follows the check box and not the values, so a box just ticked opens the edits while both still
// hold 0. SetCheck raises no click message, so code that sets the box itself has to call this
// afterwards.
void CPropPageDeployAgentConfigure::EnablePausingEdits()
{
    const BOOL enable = IsBoxChecked(m_cbEmergencyPausing) ? TRUE : FALSE;
    m_edPausingPercentage.EnableWindow(enable);
    m_edPausingNumber.EnableWindow(enable);
}

// Walks the kinds by number, which relies on their values running from eModEventLogLevel up to
// eModLast. Numbers without labels are skipped through LabelsOf's empty list. The two pausing
// captions belong to no single kind and are therefore reset separately.
void CPropPageDeployAgentConfigure::ResetAllLabels()
{
    for (std::uint32_t kind = eModEventLogLevel; kind <= eModLast; ++kind)
        for (CLabel* label : LabelsOf(static_cast<EModifications>(kind)))
            label->SetTextColor(CLabel::kDefaultColor, TRUE);
    m_stEmergencyPausing.SetTextColor(CLabel::kDefaultColor, TRUE);
    m_stPausingClosing.SetTextColor(CLabel::kDefaultColor, TRUE);
}

// Copies one confirmed field from m_edited to m_current, so that kind stops being pending while
// the others keep their state. It leaves the page's modified flag alone: the apply host clears
// that through SetNotModified.
void CPropPageDeployAgentConfigure::OnModificationConfirmed(EModifications kind)
{
    SDeployAgentConfiguration& c = m_current;
    const SDeployAgentConfiguration& e = m_edited;
    switch (kind) {
    case eModEventLogLevel:
        c.eventLogLevel = e.eventLogLevel;
        break;
    case eModJournalLogLevel:
        c.journalLogLevel = e.journalLogLevel;
        break;
    case eModLoggingServer:
        c.loggingServer = e.loggingServer;
        break;
    case eModDataDirectory:
        c.dataDirectory = e.dataDirectory;
        break;
    case eModDefaultOpenServerTimeoutInMs:
        c.defaultOpenServerTimeoutInMs = e.defaultOpenServerTimeoutInMs;
        break;
    case eModDefaultGlobalTimeoutInMs:
        c.defaultGlobalTimeoutInMs = e.defaultGlobalTimeoutInMs;
        break;
    case eModTimeoutInMsForFailover:
        c.timeoutInMsForFailover = e.timeoutInMsForFailover;
        break;
    case eModNoOfReconnectTries:
        c.noOfReconnectTries = e.noOfReconnectTries;
        break;
    case eModSleepInMsBetweenReconnectTries:
        c.sleepInMsBetweenReconnectTries = e.sleepInMsBetweenReconnectTries;
        break;
    case eModDeletionWarningPercent:
        c.deletionWarningPercent = e.deletionWarningPercent;
        break;
    case eModDeletionWarningMaxFiles:
        c.deletionWarningMaxFiles = e.deletionWarningMaxFiles;
        break;
    case eModOriginalDDCBehaviour:
        c.originalDDCBehaviour = e.originalDDCBehaviour;
        break;
    case eModOverwriteFilesIfNewer:
        c.overwriteFilesIfNewer = e.overwriteFilesIfNewer;
        break;
    case eModPortTCP:
        c.portTCP = e.portTCP;
        break;
    case eModPortUDP:
        c.portUDP = e.portUDP;
        break;
    case eModBufferMultiplier:
        c.bufferMultiplier = e.bufferMultiplier;
        break;
    // A kind that is not one of this page's settings leaves before the label code below.
    default:
        return;
    }
    // The record is updated even without a window. Only the labels and the check box need one.
    if (!GetSafeHwnd())
        return;
    for (CLabel* label : LabelsOf(kind))
        label->SetTextColor(CLabel::kDefaultColor, TRUE);
    if (kind == eModDeletionWarningPercent || kind == eModDeletionWarningMaxFiles) {
        UpdatePausingCaption();
        // The agent confirms the two pausing values in separate answers, so the box waits for
        // both. Going from 10 percent and 500 objects to 0 and 0, the first answer leaves
        // m_current at 0 and 500 and the box untouched. The second makes it 0 and 0, and the box
        // is cleared.
        if (e.deletionWarningPercent == 0 && e.deletionWarningMaxFiles == 0 && c.deletionWarningPercent == 0 &&
            c.deletionWarningMaxFiles == 0) {
            m_cbEmergencyPausing.SetCheck(BST_UNCHECKED);
            EnablePausingEdits();
        }
    }
}

// Every way out of OnApply leads here exactly once, except a successful registration in
// ApplyConnected. In that case the apply goes on through messages, and the host calls this when it
// ends.
void CPropPageDeployAgentConfigure::EndApply(bool bSucceeded)
{
    Sheet().OnApplyFinished(bSucceeded);
}

// Builds the page in code, with positions in dialog units. The order of creation is also the tab
// order, so a new control has to be inserted where the user should reach it.
void CPropPageDeployAgentConfigure::CreateControls()
{
    // SS_NOPREFIX shows an ampersand in the text as it is instead of underlining the letter after
    // it.
    auto stat = [this](CStatic& control, const wchar_t* text, UINT id, int x, int y, int cx, int cy = 8) {
        control.Create(L"Static", text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                       ::DialogUnitsToPixels(x, y, cx, cy), this, id);
    };
    auto group = [this](kez::preferences::CGroupBox& box, const wchar_t* text, UINT id, int y, int cy) {
        box.Create(L"Button", text, WS_CHILD | WS_VISIBLE, ::DialogUnitsToPixels(7, y, kConfigurePageWidth - 14, cy),
                   this, id);
        AddAnchor(&box, TOP_LEFT, TOP_RIGHT);
    };
    // The boxes carry no text. Their captions are separate CLabel controls beside them, because
    // RefreshKind marks a change by colouring the label. A click on the caption is therefore not a
    // click on the box.
    auto check = [this](CCheckButton& box, UINT id, int x, int y) {
        box.Create(L"Button", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, ::DialogUnitsToPixels(x, y, 10, 10), this, id);
    };
    auto label = [&](CLabel& control, const wchar_t* text, UINT id, int x, int y, int cx, bool stretch = false) {
        stat(control, text, id, x, y, cx);
        if (stretch)
            AddAnchor(&control, TOP_LEFT, TOP_RIGHT);
    };
    // Adds no anchor by itself, so a number edit keeps its place when the page is resized.
    // rightNumber adds one for the edits that follow the right border.
    auto number = [this](CEdit& edit, UINT id, int x, int y, int cx) {
        edit.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | kNumberEditStyle, ::DialogUnitsToPixels(x, y, cx, 12), this,
                    id);
    };
    auto rightNumber = [&](CEdit& edit, UINT id, int y) {
        number(edit, id, kEditX, y, kEditWidth);
        AddAnchor(&edit, TOP_RIGHT);
    };
    // The left edge is 263 - 40 - 7 = 216, so the button ends at 256, in line with the right
    // border of the group boxes.
    auto button = [this](CButton& pb, UINT id, int y) {
        pb.Create(L"Button", L"Defaults", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                  ::DialogUnitsToPixels(kConfigurePageWidth - kButtonWidth - 7, y, kButtonWidth, 14), this, id);
        AddAnchor(&pb, TOP_RIGHT);
    };

    group(m_gbLogging, L"Logging of additional/advanced runtime information", IDC_GB_LOGGING, 4, 54);
    check(m_cbLogToEventLog, IDC_CB_LOG_TO_EVENT_LOG, 14, 15);
    label(m_stLogToEventLog, L"Log additional information to EventLog", IDC_ST_LOG_TO_EVENT_LOG, 26, 16, 220, true);
    check(m_cbLogToJournalLog, IDC_CB_LOG_TO_JOURNAL_LOG, 14, 28);
    label(m_stLogToJournalLog, L"Log additional information to journal on dedicated Log-Server",
          IDC_ST_LOG_TO_JOURNAL_LOG, 26, 29, 220, true);
    label(m_stDedicatedLogServer, L"Dedicated Log-Server:", IDC_ST_DEDICATED_LOG_SERVER, 26, 44, 80);
    // The list is sorted, so an index returned by AddString may be out of date after the next
    // insertion. FillLogServers deals with that. The height of 100 includes the opened list.
    m_cbDedicatedLogServer.Create(
        L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
        ::DialogUnitsToPixels(108, 42, kConfigurePageWidth - 115, 100), this, IDC_CB_DEDICATED_LOG_SERVER);
    AddAnchor(&m_cbDedicatedLogServer, TOP_LEFT, TOP_RIGHT);

    group(m_gbWorkDirectory, L"Deploy agent work directory", IDC_GB_WORK_DIRECTORY, 60, 28);
    label(m_stFolder, L"Folder:", IDC_ST_FOLDER, 14, 73, 30);
    // The folder is shown but cannot be edited: the edit is read-only, has no handler, and
    // ReadControls does not take its text.
    m_edFolder.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL,
                      ::DialogUnitsToPixels(48, 71, kConfigurePageWidth - 55, 12), this, IDC_ED_FOLDER);
    AddAnchor(&m_edFolder, TOP_LEFT, TOP_RIGHT);

    group(m_gbTimeouts, L"Timeouts and Transfer buffer settings", IDC_GB_TIMEOUTS, 90, 70);
    label(m_stServerOpenTimeout, L"Establishing communication timeout (in seconds) :", IDC_ST_SERVER_OPEN_TIMEOUT, 14,
          103, 180, true);
    rightNumber(m_edServerOpenTimeout, IDC_ED_SERVER_OPEN_TIMEOUT, 101);
    label(m_stServerCommunicationTimeout, L"Communication round trip timeout (in seconds):",
          IDC_ST_SERVER_COMMUNICATION_TIMEOUT, 14, 117, 180, true);
    rightNumber(m_edServerCommunicationTimeout, IDC_ED_SERVER_COMMUNICATION_TIMEOUT, 115);
    label(m_stClusterFailoverTimeout, L"Cluster failover timeout (in seconds):", IDC_ST_CLUSTER_FAILOVER_TIMEOUT, 14,
          131, 180, true);
    rightNumber(m_edClusterFailoverTimeout, IDC_ED_CLUSTER_FAILOVER_TIMEOUT, 129);
    label(m_stTransferBuffer, L"Transfer buffer size:", IDC_ST_TRANSFER_BUFFER, 14, 145, 70);
    number(m_edBufferMultiplier, IDC_ED_BUFFER_MULTIPLIER, 86, 143, 26);
    // UDS_SETBUDDYINT makes the spin control write its position into the buddy edit.
    // UDS_NOTHOUSANDS is needed because ReadNumber stops at the first character that is no digit:
    // "1,024" would be read as 1.
    m_spBufferMultiplier.Create(L"msctls_updown32", L"",
                                WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_SETBUDDYINT |
                                    UDS_NOTHOUSANDS,
                                ::DialogUnitsToPixels(112, 143, 10, 12), this, IDC_SP_BUFFER_MULTIPLIER);
    label(m_stTransferBufferSize, L"", IDC_ST_TRANSFER_BUFFER_SIZE, 126, 145, 70);
    button(m_pbTimeoutsDefaults, IDC_PB_TIMEOUTS_DEFAULTS, 142);

    group(m_gbExpert, L"Expert settings", IDC_GB_EXPERT, 162, 112);
    label(m_stReconnectTries, L"No. of attempts to reconnect to Kez Quozens:", IDC_ST_RECONNECT_TRIES, 14, 175, 180,
          true);
    rightNumber(m_edReconnectTries, IDC_ED_RECONNECT_TRIES, 173);
    label(m_stSleepBetweenReconnectTries, L"Time (in seconds) between attempts to reconnect:",
          IDC_ST_SLEEP_BETWEEN_RECONNECT_TRIES, 14, 189, 180, true);
    rightNumber(m_edSleepBetweenReconnectTries, IDC_ED_SLEEP_BETWEEN_RECONNECT_TRIES, 187);
    check(m_cbEmergencyPausing, IDC_CB_EMERGENCY_PAUSING, 14, 202);
    label(m_stEmergencyPausing, L"Do 'emergency' pausing of realtime tasks", IDC_ST_EMERGENCY_PAUSING, 26, 203, 200);
    label(m_stPausingPercentageIf, L"if", IDC_ST_PAUSING_PERCENTAGE_IF, 26, 217, 8);
    number(m_edPausingPercentage, IDC_ED_PAUSING_PERCENTAGE, 36, 215, 20);
    label(m_stPausingPercentageUnit, L"% of all objects", IDC_ST_PAUSING_PERCENTAGE_UNIT, 59, 217, 62);
    label(m_stPausingOr, L"or", IDC_ST_PAUSING_OR, 123, 217, 10);
    label(m_stPausingNumberIf, L"if", IDC_ST_PAUSING_NUMBER_IF, 135, 217, 8);
    number(m_edPausingNumber, IDC_ED_PAUSING_NUMBER, 145, 215, 40);
    label(m_stPausingNumberUnit, L"objects", IDC_ST_PAUSING_NUMBER_UNIT, 188, 217, 30);
    label(m_stPausingClosing, L"would be deleted on any destination server", IDC_ST_PAUSING_CLOSING, 26, 231, 200);
    check(m_cbOriginalDDC, IDC_CB_ORIGINAL_DDC, 14, 244);
    label(m_stOriginalDDC, L"Use original DDC behavior", IDC_ST_ORIGINAL_DDC, 26, 245, 160);
    check(m_cbOverwriteIfNewer, IDC_CB_OVERWRITE_IF_NEWER, 14, 258);
    label(m_stOverwriteIfNewer, L"Do not overwrite if destination file is newer", IDC_ST_OVERWRITE_IF_NEWER, 26, 259,
          160);
    button(m_pbExpertDefaults, IDC_PB_EXPERT_DEFAULTS, 256);

    group(m_gbPorts, L"Communication ports", IDC_GB_PORTS, 276, 42);
    label(m_stPortTCP, L"TCP port:", IDC_ST_PORT_TCP, 14, 289, 50);
    number(m_edPortTCP, IDC_ED_PORT_TCP, 66, 287, kEditWidth);
    label(m_stPortUDP, L"UDP port:", IDC_ST_PORT_UDP, 14, 303, 50);
    number(m_edPortUDP, IDC_ED_PORT_UDP, 66, 301, kEditWidth);
    button(m_pbPortsDefaults, IDC_PB_PORTS_DEFAULTS, 300);
}

// Takes over all number edits and check boxes at once, whichever of them changed, so each must
// already hold its right value when this runs. The log server and the folder are left out: the
// combo box handler sets the server, and the folder is read-only. Without a window m_edited stays
// as it is.
void CPropPageDeployAgentConfigure::ReadControls()
{
    if (!GetSafeHwnd())
        return;
    m_edited.eventLogLevel = IsBoxChecked(m_cbLogToEventLog) ? 1 : 0;
    m_edited.journalLogLevel = IsBoxChecked(m_cbLogToJournalLog) ? 1 : 0;
    m_edited.defaultOpenServerTimeoutInMs = ReadNumber(m_edServerOpenTimeout);
    m_edited.defaultGlobalTimeoutInMs = ReadNumber(m_edServerCommunicationTimeout);
    m_edited.timeoutInMsForFailover = ReadNumber(m_edClusterFailoverTimeout);
    m_edited.bufferMultiplier = ReadNumber(m_edBufferMultiplier);
    m_edited.noOfReconnectTries = ReadNumber(m_edReconnectTries);
    m_edited.sleepInMsBetweenReconnectTries = ReadNumber(m_edSleepBetweenReconnectTries);
    // Beyond its range the percentage is kept as the largest refused value, so the apply
    // refuses it rather than sending a wrapped one.
    const std::uint32_t percentage = ReadNumber(m_edPausingPercentage);
    // The field has 16 bits: an entry of 65586 would wrap to 50 and pass as a valid percentage.
    // Comparing the 32-bit number first prevents that.
    m_edited.deletionWarningPercent =
        static_cast<std::int16_t>(percentage > kMaxPausingPercentage ? kMaxPausingPercentage + 1 : percentage);
    m_edited.deletionWarningMaxFiles = ReadNumber(m_edPausingNumber);
    m_edited.originalDDCBehaviour = IsBoxChecked(m_cbOriginalDDC);
    // The box reads "Do not overwrite", so the flag is the opposite of the tick. WriteControls
    // turns it round in the same way.
    m_edited.overwriteFilesIfNewer = !IsBoxChecked(m_cbOverwriteIfNewer);
    m_edited.portTCP = ReadNumber(m_edPortTCP);
    m_edited.portUDP = ReadNumber(m_edPortUDP);
}

// The counterpart of ReadControls. It sets neither the emergency pausing box nor the log server or
// folder, so callers that change the pausing values must set the box themselves.
void CPropPageDeployAgentConfigure::WriteControls()
{
    if (!GetSafeHwnd())
        return;
    // Writing a number raises EN_CHANGE, and a handler's ReadControls would then copy edits not
    // yet written over the new values in m_edited. The flag prevents this. The earlier state is
    // put back, not simply false, because OnInitDialog calls this while it is still filling the
    // page itself.
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_cbLogToEventLog.SetCheck(m_edited.eventLogLevel != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_cbLogToJournalLog.SetCheck(m_edited.journalLogLevel != 0 ? BST_CHECKED : BST_UNCHECKED);
    WriteNumber(m_edServerOpenTimeout, m_edited.defaultOpenServerTimeoutInMs);
    WriteNumber(m_edServerCommunicationTimeout, m_edited.defaultGlobalTimeoutInMs);
    WriteNumber(m_edClusterFailoverTimeout, m_edited.timeoutInMsForFailover);
    WriteNumber(m_edBufferMultiplier, m_edited.bufferMultiplier);
    WriteNumber(m_edReconnectTries, m_edited.noOfReconnectTries);
    WriteNumber(m_edSleepBetweenReconnectTries, m_edited.sleepInMsBetweenReconnectTries);
    // A negative percentage is shown as 0, because a direct cast to unsigned would show a number
    // in the billions.
    WriteNumber(m_edPausingPercentage, static_cast<std::uint32_t>(std::max<int>(0, m_edited.deletionWarningPercent)));
    WriteNumber(m_edPausingNumber, m_edited.deletionWarningMaxFiles);
    m_cbOriginalDDC.SetCheck(m_edited.originalDDCBehaviour ? BST_CHECKED : BST_UNCHECKED);
    m_cbOverwriteIfNewer.SetCheck(m_edited.overwriteFilesIfNewer ? BST_UNCHECKED : BST_CHECKED);
    WriteNumber(m_edPortTCP, m_edited.portTCP);
    WriteNumber(m_edPortUDP, m_edited.portUDP);
    m_bFilling = filling;
}

void CPropPageDeployAgentConfigure::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageBaseSpecial<CPropSheetDeployAgent>::DoDataExchange(pDX);
    // When saving, the record is read first, so the range checks below and the later ones in
    // OnApply work on the same texts. The percentage is taken from the edit again, because the
    // record holds a reduced number for an entry beyond its range.
    if (pDX->m_bSaveAndValidate) {
        ReadControls();
        m_uiBufferMultiplier = m_edited.bufferMultiplier;
        m_uiPausingPercentage = ReadNumber(m_edPausingPercentage);
        m_uiPausingNumber = m_edited.deletionWarningMaxFiles;
    }
    DDX_Text(pDX, IDC_ED_BUFFER_MULTIPLIER, m_uiBufferMultiplier);
    // The range checks make UpdateData fail, which OnApply answers by ending the apply before it
    // looks at anything else.
    DDV_MinMaxUInt(pDX, m_uiBufferMultiplier, kMinBufferMultiplier, kMaxBufferMultiplier);
    DDX_Text(pDX, IDC_ED_PAUSING_PERCENTAGE, m_uiPausingPercentage);
    DDV_MinMaxUInt(pDX, m_uiPausingPercentage, 0, kMaxPausingPercentage);
    DDX_Text(pDX, IDC_ED_PAUSING_NUMBER, m_uiPausingNumber);
    DDV_MinMaxUInt(pDX, m_uiPausingNumber, 0, kMaxPausingNumber);
}

// Offers the connected servers that support enhanced logging and are not of the replication type,
// and then selects the configured one.
void CPropPageDeployAgentConfigure::FillLogServers()
{
    m_cbDedicatedLogServer.ResetContent();
    const std::wstring wanted = DisplayTextOf(m_edited.loggingServer);
    int selected = CB_ERR;
    for (const auto& [id, server] : CKezDbServers::GetConnectedServers()) {
        if (server == nullptr || server->GetServerType() == CKezDbI::eServerTypeReplication ||
            !server->Supports(CKezDbI::eFeatureEnhancedLogging))
            continue;
        const int index = m_cbDedicatedLogServer.AddString(CKezDbServerBase::GetDisplayName(server).c_str());
        if (selected == CB_ERR && server->GetServerName() == m_edited.loggingServer.serverName &&
            server->GetHost() == m_edited.loggingServer.namingServiceHost)
            selected = index;
    }
    // A configured server that is not connected, or was filtered out above, is still added.
    // Otherwise the combo box would look as if no server were set.
    if (selected == CB_ERR && !wanted.empty())
        selected = m_cbDedicatedLogServer.AddString(wanted.c_str());
    // A sorted list moves entries: select by text.
    if (selected != CB_ERR) {
        std::wstring text;
        for (int i = 0; i < m_cbDedicatedLogServer.GetCount(); ++i) {
            m_cbDedicatedLogServer.GetLBText(i, text);
            // Searching by text finds the entry after it moved. If "B@h" went in first it got
            // index 0, and "A@h" then pushed it to 1: the stored 0 is stale, and the loop finds 1.
            // Without a wanted text the stored index is used.
            if (text == wanted || (wanted.empty() && i == selected)) {
                selected = i;
                break;
            }
        }
        m_cbDedicatedLogServer.SetCurSel(selected);
    }
}

BOOL CPropPageDeployAgentConfigure::OnInitDialog()
{
    // The controls must exist before the base class initialises the page, because the data
    // exchange looks them up by their ids.
    CreateControls();
    // Set before the base class runs, since a data exchange that fills the edits would otherwise
    // start their change handlers before the values are in place.
    m_bFilling = true;
    CVPropPageBaseSpecial<CPropSheetDeployAgent>::OnInitDialog();
    CPropSheetDeployAgent& sheet = Sheet();
    const DBVERSION& version = sheet.GetAgentVersion();
    const bool known = sheet.IsAgentVersionKnown();
    // With an unknown version these controls are disabled, just as for an agent without the
    // feature.
    if (!known || !IsDeployAgentFeatureSupported(version, kFeatureServerTimeouts)) {
        for (CWnd* control : std::initializer_list<CWnd*>{
                 &m_stServerOpenTimeout, &m_edServerOpenTimeout, &m_stServerCommunicationTimeout,
                 &m_edServerCommunicationTimeout, &m_cbOriginalDDC, &m_stOriginalDDC})
            control->EnableWindow(FALSE);
    }
    if (!known || !IsDeployAgentFeatureSupported(version, kFeatureOverwriteIfNewer)) {
        m_cbOverwriteIfNewer.EnableWindow(FALSE);
        m_stOverwriteIfNewer.EnableWindow(FALSE);
    }
    // Here an unknown version leaves the multiplier enabled, unlike in the two checks above. Only
    // an agent known to lack the feature disables it.
    if (known && !IsDeployAgentFeatureSupported(version, kFeatureBufferMultiplier)) {
        m_edBufferMultiplier.EnableWindow(FALSE);
        m_spBufferMultiplier.EnableWindow(FALSE);
    }
    // The buddy shows the spin's position: range and buddy come before the values.
    m_spBufferMultiplier.SetRange32(static_cast<int>(kMinBufferMultiplier), static_cast<int>(kMaxBufferMultiplier));
    m_spBufferMultiplier.SetBuddy(&m_edBufferMultiplier);
    // Each pair is seconds held down and step: the value moves by 1 at first and by 10 after three
    // seconds. The count passed below must match the number of pairs.
    const UDACCEL steps[] = {{0, 1}, {3, 10}};
    m_spBufferMultiplier.SetAccel(2, steps);
    WriteControls();
    // WriteControls leaves this box out. No separate switch is stored for it: pausing is on when
    // at least one of the two values is not 0.
    m_cbEmergencyPausing.SetCheck(
        m_edited.deletionWarningPercent != 0 || m_edited.deletionWarningMaxFiles != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_edFolder.SetWindowText(m_edited.dataDirectory.c_str());
    FillLogServers();
    // The flag has to be off before the calls below, because the handlers return at once while it
    // is set.
    m_bFilling = false;

    // Nothing was clicked or typed yet, so the handlers are called directly. They set label
    // colours, the state of dependent controls and the Defaults buttons, and they mark differences
    // that m_edited already had when the page was opened.
    OnBnClickedCbLogToEventLog();
    OnBnClickedCbLogToJournalLog();
    EnablePausingEdits();
    RefreshKind(eModDeletionWarningPercent);
    RefreshKind(eModDeletionWarningMaxFiles);
    OnBnClickedCbUseOriginalDDCBehaviorForNonRealtimeTasks();
    OnBnClickedCbOverwriteFilesIfNewer();
    OnEnChangeEdServerOpenTimeoutInSeconds();
    OnEnChangeEdServerCommunicationTimeoutInSeconds();
    OnEnChangeEdClusterFailoverTimeoutInSeconds();
    OnEnChangeEdNoOfReconnectTries();
    OnEnChangeEdSleepBetweenReconnectTriesInSeconds();
    OnEnChangeEdPortTCP();
    OnEnChangeEdPortUDP();
    RefreshKind(eModLoggingServer);
    RefreshKind(eModDataDirectory);
    // Besides the size text, this sets the spin control's position, which has not followed the
    // multiplier until now.
    UpdateTransferBufferSize();
    // Disabling the page's own window is enough in view mode: its child controls then get no mouse
    // or keyboard input, whatever their own state is.
    if (sheet.IsInViewMode())
        EnableWindow(FALSE);
    return TRUE;
}

void CPropPageDeployAgentConfigure::OnDestroy()
{
    // The registration made by ApplyConnected is tied to this window's handle, so it is removed
    // while the handle still exists and before the base class handles the message. Without a
    // communication object there is nothing to remove.
    if (m_bRegistered) {
        if (CDeployAgentTCPCommunication* communication = CDeployAgentTCPCommunication::PeekInstance())
            communication->GetManager().UnRegister(Sheet().GetAgentAddress(), GetSafeHwnd());
        m_bRegistered = false;
    }
    CVPropPageBaseSpecial<CPropSheetDeployAgent>::OnDestroy();
}

LRESULT CPropPageDeployAgentConfigure::OnConnectionIsClosed(WPARAM, LPARAM)
{
    EndDeployAgentApplyOnClosedConnection(*this);
    return 0;
}

// The click handlers of the check boxes update only their own field. The edit handlers further
// down reread the whole page instead.
void CPropPageDeployAgentConfigure::OnBnClickedCbLogToEventLog()
{
    if (m_bFilling)
        return;
    m_edited.eventLogLevel = IsBoxChecked(m_cbLogToEventLog) ? 1 : 0;
    RefreshKind(eModEventLogLevel);
}

void CPropPageDeployAgentConfigure::OnBnClickedCbLogToJournalLog()
{
    if (m_bFilling)
        return;
    const bool on = IsBoxChecked(m_cbLogToJournalLog);
    m_edited.journalLogLevel = on ? 1 : 0;
    // The server choice can be used only while journal logging is on. Switching it off keeps the
    // chosen server in m_edited, so switching it on again brings the same choice back.
    m_stDedicatedLogServer.EnableWindow(on ? TRUE : FALSE);
    m_cbDedicatedLogServer.EnableWindow(on ? TRUE : FALSE);
    RefreshKind(eModJournalLogLevel);
}

void CPropPageDeployAgentConfigure::OnCbnSelchangeCbDedicatedLogServerForJournalLog()
{
    if (m_bFilling)
        return;
    const int selected = m_cbDedicatedLogServer.GetCurSel();
    if (selected == CB_ERR)
        return;
    std::wstring text;
    m_cbDedicatedLogServer.GetLBText(selected, text);
    // Choosing the agent's own server again restores its complete record. One rebuilt from the
    // text could differ in port or status, and the setting would stay marked as changed.
    if (text == DisplayTextOf(m_current.loggingServer)) {
        m_edited.loggingServer = m_current.loggingServer;
        RefreshKind(eModLoggingServer);
        return;
    }
    std::wstring host;
    std::wstring name;
    // A text that cannot be split leaves the server chosen before in m_edited.
    if (!SplitServerAtNamingService(text, host, name, true))
        return;
    SDeployAgentServer server;
    server.serverName = name;
    server.namingServiceHost = host;
    server.status = 1;
    // The port is found in steps. The port already in m_edited is the start value, or
    // kDefaultLogServerPort when that is 0. If the chosen server is connected and valid, the port
    // it really uses replaces it.
    server.tcpPort = m_edited.loggingServer.tcpPort != 0 ? m_edited.loggingServer.tcpPort : kDefaultLogServerPort;
    if (CKezDbServers* servers = CKezDbServers::PeekInstance())
        if (CKezDbServer* connected = servers->GetServerByName(text); connected != nullptr && connected->IsValid())
            server.tcpPort = connected->GetActualPortNumber();
    m_edited.loggingServer = server;
    // The text was found to differ from the agent's server above, so the label is marked and the
    // page set to modified without another comparison.
    m_stDedicatedLogServer.SetTextColor(kChangedColor, TRUE);
    UpdateModified(true);
}

// Offers the button only when one of the values it resets differs from its default. The comparison
// uses m_edited, so the controls must have been read before. The values here must match those set
// by OnBnClickedPbSetTimeoutsDefaults, or the button would stay enabled after a click.
void CPropPageDeployAgentConfigure::UpdateTimeoutsDefaultsButton()
{
    const bool differs = m_edited.defaultOpenServerTimeoutInMs != kDefaultOpenServerTimeoutSeconds ||
                         m_edited.defaultGlobalTimeoutInMs != kDefaultGlobalTimeoutSeconds ||
                         m_edited.timeoutInMsForFailover != kDefaultFailoverTimeoutSeconds ||
                         m_edited.bufferMultiplier != kDefaultBufferMultiplier;
    m_pbTimeoutsDefaults.EnableWindow(differs ? TRUE : FALSE);
}

// The defaults here are the ones OnBnClickedPbSetExpertSettingsDefaults writes: both pausing
// values 0, the original behaviour off and overwriting on. The two lists have to be changed
// together.
void CPropPageDeployAgentConfigure::UpdateExpertDefaultsButton()
{
    const bool differs = m_edited.noOfReconnectTries != kDefaultReconnectTries ||
                         m_edited.sleepInMsBetweenReconnectTries != kDefaultSleepBetweenReconnectTriesSeconds ||
                         m_edited.deletionWarningPercent != 0 || m_edited.deletionWarningMaxFiles != 0 ||
                         m_edited.originalDDCBehaviour || !m_edited.overwriteFilesIfNewer;
    m_pbExpertDefaults.EnableWindow(differs ? TRUE : FALSE);
}

void CPropPageDeployAgentConfigure::UpdatePortsDefaultsButton()
{
    const bool differs = m_edited.portTCP != kDefaultPortTCP || m_edited.portUDP != kDefaultPortUDP;
    m_pbPortsDefaults.EnableWindow(differs ? TRUE : FALSE);
}

void CPropPageDeployAgentConfigure::OnEnChangeEdServerOpenTimeoutInSeconds()
{
    if (m_bFilling)
        return;
    // The edit handlers share this order: read the controls, then refresh the button and the
    // label, since both of those look at m_edited. They run at each keystroke, so typing 30 passes
    // through 3. A value outside its range is therefore not refused here but only when applying.
    ReadControls();
    UpdateTimeoutsDefaultsButton();
    RefreshKind(eModDefaultOpenServerTimeoutInMs);
}

void CPropPageDeployAgentConfigure::OnEnChangeEdServerCommunicationTimeoutInSeconds()
{
    if (m_bFilling)
        return;
    ReadControls();
    UpdateTimeoutsDefaultsButton();
    // The edit labelled as the round trip time-out belongs to the defaultGlobalTimeoutInMs field.
    RefreshKind(eModDefaultGlobalTimeoutInMs);
}

void CPropPageDeployAgentConfigure::OnEnChangeEdClusterFailoverTimeoutInSeconds()
{
    if (m_bFilling)
        return;
    ReadControls();
    UpdateTimeoutsDefaultsButton();
    RefreshKind(eModTimeoutInMsForFailover);
}

// Brings the edit, the spin control and the size text into line with the multiplier. It runs for
// typing, for the spin buttons and when the edit loses the focus.
void CPropPageDeployAgentConfigure::UpdateTransferBufferSize()
{
    if (m_bFilling)
        return;
    ReadControls();
    // Kept in a local variable before the spin control is moved, because moving it rewrites the
    // edit.
    const std::uint32_t multiplier = m_edited.bufferMultiplier;
    // Both SetPos32 and WriteNumber change the edit, whose EN_CHANGE leads back to this method.
    // The flag ends that recursion at the first line.
    m_bFilling = true;
    // Only the spin position is limited, and the typed number stays in the edit so that applying
    // can refuse it. Without the limit, 4294967295 would turn into -1 in the cast.
    m_spBufferMultiplier.SetPos32(static_cast<int>(std::min(multiplier, kMaxBufferMultiplier)));
    m_strTransferBufferSize = TransferBufferSizeText(multiplier);
    m_stTransferBufferSize.SetWindowText(m_strTransferBufferSize.c_str());
    // The spin control may have put its own position into the edit.
    WriteNumber(m_edBufferMultiplier, multiplier);
    // The flag can simply be cleared, since the test at the start let the method run only with it
    // off.
    m_bFilling = false;
    UpdateTimeoutsDefaultsButton();
    RefreshKind(eModBufferMultiplier);
}

void CPropPageDeployAgentConfigure::OnBnClickedPbSetTimeoutsDefaults()
{
    m_edited.defaultOpenServerTimeoutInMs = kDefaultOpenServerTimeoutSeconds;
    m_edited.defaultGlobalTimeoutInMs = kDefaultGlobalTimeoutSeconds;
    m_edited.timeoutInMsForFailover = kDefaultFailoverTimeoutSeconds;
    m_edited.bufferMultiplier = kDefaultBufferMultiplier;
    // The controls must show the defaults before the handlers run. Each handler starts with
    // ReadControls, which would otherwise put the old texts back into m_edited.
    WriteControls();
    OnEnChangeEdServerOpenTimeoutInSeconds();
    OnEnChangeEdServerCommunicationTimeoutInSeconds();
    OnEnChangeEdClusterFailoverTimeoutInSeconds();
    UpdateTransferBufferSize();
    UpdateModified(false);
}

void CPropPageDeployAgentConfigure::OnEnChangeEdNoOfReconnectTries()
{
    if (m_bFilling)
        return;
    ReadControls();
    UpdateExpertDefaultsButton();
    RefreshKind(eModNoOfReconnectTries);
}

void CPropPageDeployAgentConfigure::OnEnChangeEdSleepBetweenReconnectTriesInSeconds()
{
    if (m_bFilling)
        return;
    ReadControls();
    UpdateExpertDefaultsButton();
    RefreshKind(eModSleepInMsBetweenReconnectTries);
}

void CPropPageDeployAgentConfigure::OnBnClickedCbDoEmergencyPausing()
{
    if (m_bFilling)
        return;
    // Unticking means 0 for both values. Ticking changes no value and only opens the edits, so the
    // page does not count as modified until a number other than 0 is entered.
    if (!IsBoxChecked(m_cbEmergencyPausing)) {
        m_edited.deletionWarningPercent = 0;
        m_edited.deletionWarningMaxFiles = 0;
        // Both edits are set to 0 before a handler runs. A handler started by the first write
        // would read the second edit's old number back into m_edited.
        m_bFilling = true;
        WriteNumber(m_edPausingPercentage, 0);
        WriteNumber(m_edPausingNumber, 0);
        m_bFilling = false;
        OnEnChangeEdEmergencyPausingPercentage();
        OnEnChangeEdEmergencyPausingNumber();
    }
    EnablePausingEdits();
    UpdateModified(false);
}

// Typing 0 into both edits leaves the box ticked and the edits open, although the record is then
// the same as with the box cleared.
void CPropPageDeployAgentConfigure::OnEnChangeEdEmergencyPausingPercentage()
{
    if (m_bFilling)
        return;
    ReadControls();
    UpdateExpertDefaultsButton();
    RefreshKind(eModDeletionWarningPercent);
}

void CPropPageDeployAgentConfigure::OnEnChangeEdEmergencyPausingNumber()
{
    if (m_bFilling)
        return;
    ReadControls();
    UpdateExpertDefaultsButton();
    RefreshKind(eModDeletionWarningMaxFiles);
}

void CPropPageDeployAgentConfigure::OnBnClickedCbUseOriginalDDCBehaviorForNonRealtimeTasks()
{
    if (m_bFilling)
        return;
    m_edited.originalDDCBehaviour = IsBoxChecked(m_cbOriginalDDC);
    UpdateExpertDefaultsButton();
    RefreshKind(eModOriginalDDCBehaviour);
}

void CPropPageDeployAgentConfigure::OnBnClickedCbOverwriteFilesIfNewer()
{
    if (m_bFilling)
        return;
    // Ticking the box turns overwriting off. The default is overwriting on, which is an empty box.
    m_edited.overwriteFilesIfNewer = !IsBoxChecked(m_cbOverwriteIfNewer);
    UpdateExpertDefaultsButton();
    RefreshKind(eModOverwriteFilesIfNewer);
}

void CPropPageDeployAgentConfigure::OnBnClickedPbSetExpertSettingsDefaults()
{
    m_edited.noOfReconnectTries = kDefaultReconnectTries;
    m_edited.sleepInMsBetweenReconnectTries = kDefaultSleepBetweenReconnectTriesSeconds;
    // Two zeros are the stored form of switched-off emergency pausing, which is why the box is
    // cleared further down.
    m_edited.deletionWarningPercent = 0;
    m_edited.deletionWarningMaxFiles = 0;
    m_edited.originalDDCBehaviour = false;
    m_edited.overwriteFilesIfNewer = true;
    // The buddy shows the spin's position: range and buddy come before the values.
    m_spBufferMultiplier.SetRange32(static_cast<int>(kMinBufferMultiplier), static_cast<int>(kMaxBufferMultiplier));
    m_spBufferMultiplier.SetBuddy(&m_edBufferMultiplier);
    const UDACCEL steps[] = {{0, 1}, {3, 10}};
    m_spBufferMultiplier.SetAccel(2, steps);
    // Has to come before the handlers below, whose ReadControls would bring the old texts back.
    WriteControls();
    // WriteControls does not touch this box, so it is cleared here, and the edits are disabled
    // after it because their state follows the box.
    m_cbEmergencyPausing.SetCheck(BST_UNCHECKED);
    EnablePausingEdits();
    OnEnChangeEdNoOfReconnectTries();
    OnEnChangeEdSleepBetweenReconnectTriesInSeconds();
    OnEnChangeEdEmergencyPausingPercentage();
    OnEnChangeEdEmergencyPausingNumber();
    OnBnClickedCbUseOriginalDDCBehaviorForNonRealtimeTasks();
    OnBnClickedCbOverwriteFilesIfNewer();
    UpdateModified(false);
}

void CPropPageDeployAgentConfigure::OnEnChangeEdPortTCP()
{
    if (m_bFilling)
        return;
    ReadControls();
    UpdatePortsDefaultsButton();
    // The port is only compared here, not checked. A number that is no valid port remains in
    // m_edited until CheckRanges refuses it.
    RefreshKind(eModPortTCP);
}

void CPropPageDeployAgentConfigure::OnEnChangeEdPortUDP()
{
    if (m_bFilling)
        return;
    ReadControls();
    UpdatePortsDefaultsButton();
    RefreshKind(eModPortUDP);
}

void CPropPageDeployAgentConfigure::OnBnClickedPbSetPortsDefaults()
{
    m_edited.portTCP = kDefaultPortTCP;
    m_edited.portUDP = kDefaultPortUDP;
    // Written first for the same reason as with the other Defaults buttons: the handlers reread
    // both port edits.
    WriteControls();
    OnEnChangeEdPortTCP();
    OnEnChangeEdPortUDP();
    UpdateModified(false);
}

// The one exit for a refused apply, always returning FALSE so that callers can pass the result on.
// A focusId of 0 means that no control is to blame.
BOOL CPropPageDeployAgentConfigure::FailApply(const std::wstring& message, UINT focusId)
{
    // The page is brought to the front first, because a control on a hidden page cannot take the
    // focus. The focus is set only after the message box has closed, so the user lands in the
    // control concerned.
    if (CPropertySheet* sheet = GetSheet())
        sheet->SetActivePage(this);
    AfxMessageBox(message.c_str(), MB_OK | MB_ICONEXCLAMATION);
    if (focusId != 0)
        if (CWnd* control = GetDlgItem(static_cast<int>(focusId)))
            control->SetFocus();
    EndApply(false);
    return FALSE;
}

BOOL CPropPageDeployAgentConfigure::OnApply()
{
    // A page that was never opened has no window and no controls to read, so its part of the apply
    // counts as done.
    if (!GetSafeHwnd()) {
        EndApply(true);
        return TRUE;
    }
    // Runs DoDataExchange and so reads the controls once more. The checks below therefore see what
    // the page shows now.
    if (!UpdateData(TRUE)) {
        EndApply(false);
        return FALSE;
    }
    // A log server is demanded only while journal logging is on. With it off, an empty server is
    // accepted.
    if (m_edited.journalLogLevel != 0) {
        if (m_edited.loggingServer.serverName.empty() || m_edited.loggingServer.namingServiceHost.empty())
            return FailApply(L"You didn't specify a dedicated 'Log-Server' although logging to one is enabled!\n"
                             L"Please select a 'Log-Server'.",
                             IDC_CB_DEDICATED_LOG_SERVER);
        if (CKezDbServers* servers = CKezDbServers::PeekInstance()) {
            CKezDbServer* connected = servers->GetServerByName(DisplayTextOf(m_edited.loggingServer));
            // Only a connected, valid server can be asked what it supports. One that is not
            // connected is accepted without this check.
            if (connected != nullptr && connected->IsValid() && !connected->Supports(CKezDbI::eFeatureEnhancedLogging))
                return FailApply(L"The specified dedicated 'Log-Server' is too old to be able to serve as "
                                 L"'Log-Server'!\nPlease select another server to serve as 'Log-Server'.",
                                 IDC_CB_DEDICATED_LOG_SERVER);
        }
    }
    const SRangeRefusal refusal = CheckRanges(m_edited);
    if (!refusal.message.empty())
        return FailApply(refusal.message, refusal.controlId);
    // With a running agent, TRUE means only that the apply has started. The final result reaches
    // the sheet later through EndApply.
    return Sheet().IsConnected() ? ApplyConnected() : ApplyLocal();
}

BOOL CPropPageDeployAgentConfigure::ApplyConnected()
{
    CPropSheetDeployAgent& sheet = Sheet();
    CDeployAgentTCPCommunication* communication = CDeployAgentTCPCommunication::GetInstance();
    // The result is remembered because OnDestroy has to undo a registration that succeeded. A
    // missing communication object counts as a failed one. On success nothing is sent here and
    // EndApply is not called: both follow from the messages that this window now receives.
    m_bRegistered =
        communication != nullptr &&
        communication->GetManager().Register(sheet.GetAgentAddress(), sheet.GetAgentName(), GetSafeHwnd(), {}, 0);
    if (!m_bRegistered)
        return FailApply(L"Could not connect to the deploy agent service!\nThe new settings were not applied!", 0);
    return TRUE;
}

BOOL CPropPageDeployAgentConfigure::ApplyLocal()
{
    std::wstring folder;
    // Without an installed agent there is no configuration to write, so the apply ends as
    // succeeded and the file is not touched.
    if (!kez::shell::GetLocalDeployAgent().IsInstalled(&folder)) {
        EndApply(true);
        return TRUE;
    }
    // The conversion to milliseconds is done on a copy, 30 seconds becoming 30000. Done in
    // m_edited, it would show 30000 on the page and multiply again at the next apply.
    SDeployAgentConfiguration written = m_edited;
    written.sleepInMsBetweenReconnectTries *= 1000;
    written.timeoutInMsForFailover *= 1000;
    written.defaultGlobalTimeoutInMs *= 1000;
    written.defaultOpenServerTimeoutInMs *= 1000;
    CVDeployAgentConfigFile file(kez::shell::GetLocalDeployAgentConfigPath());
    file.ResolveAgainst(folder);
    // What the console does not edit (known servers, replication mapping) is carried over.
    file.Read();
    const bool stored = file.SetFromConfiguration(written, m_vecServersToListen);
    // A record the file object does not accept is never written, because the write is tried only
    // after a successful store. On either failure m_current stays unchanged, so the changes remain
    // marked and can be applied again.
    if (!stored || file.Write() != CTokenFileUtility::eWriteOk) {
        EndApply(false);
        AfxMessageBox(L"Could not write to the deploy agent service's configuration file!\n"
                      L"The new settings were not applied!",
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The comparison has to come before m_current is overwritten below, or the ports would always
    // be equal. CheckRanges has already held the port to kMaxPort before it is narrowed to 16
    // bits.
    if (m_edited.portUDP != m_current.portUDP)
        Sheet().SetChangedUDPPort(static_cast<std::uint16_t>(m_edited.portUDP));
    // The file is written as a whole, so all settings become current together, unlike the single
    // confirmations of a running agent. The sheet is told last, when labels and modified state
    // already show the result.
    m_current = m_edited;
    ResetAllLabels();
    SetModified(FALSE);
    EndApply(true);
    return TRUE;
}
