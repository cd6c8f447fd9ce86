#include "gui/preferences/DlgAgent.h"

#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/StringUtilities.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/preferences/AgentCheck.h"
#include "gui/preferences/OptionsPageHelpers.h"

#include <QPushButton>
#include <QWidget>

namespace {

using kez::controls::CreateDialogButton;
using kez::controls::CreateDialogStatic;
using kez::controls::kUnnamedControlId;

constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kNumberStyle = kEditStyle | ES_RIGHT;

std::wstring TrimBlanks(const std::wstring& text)
{
    const wchar_t* blanks = L" \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The messages of the check results other than success.
const wchar_t* FailureText(unsigned result)
{
    switch (result) {
    case kez::preferences::eAgentCheckNotStarted:
        return L"Check failed!\n\nThe communication with the deploy agent could not be initiated.\n\nPossible "
               L"reasons:\n1. The specified UDP port is already used by another program on this computer.\n2. The "
               L"specified UDP port is blocked by security settings on this computer.\n\t->Check/modify security "
               L"settings (Firewall etc.)!";
    case kez::preferences::eAgentNotReachable:
        return L"Check failed!\n\nThe deploy agent could not be reached.\n\nPossible reasons:\n1.) The computer with "
               L"the specified IP address does not exist at all.\n\t->Specify a different IP address!\n2.) The "
               L"computer with the specified IP address does not run\n\tand therefore cannot be reached.\n\t->Start "
               L"the computer!";
    case kez::preferences::eAgentNoAnswer:
        return L"Check failed!\n\nThe deploy agent did now answer.\n\nPossible reasons:\n1. The deploy agent does not "
               L"listen on the specified UDP port.\n\t->Change the UDP port!\n2. The deploy agent does not run and "
               L"therefore cannot be reached.\n\t->Start the deploy agent!";
    case kez::preferences::eAgentWrongAnswer:
        return L"Check failed!\n\nThe deploy agent did now answer correctly.\n\nPossible reasons:\n1. The deploy agent "
               L"is too old.\n\t->Replace by newer version!\n2. The communication just went wrong.\n\t->Check again!";
    default:
        return L"Check failed!\n\nThe deploy agent did now answer in a timely manner.\n\nPossible reasons:\n1. The "
               L"computer where this deploy agent should run is down.\n\t->Start that computer!\n2. You entered a "
               L"wrong IP address.\n\t->Correct the IP address!\n3. Security settings on the host computer do not "
               L"allow communication\n\twith the deploy agent.\n\t->Check/modify security settings (Firewall etc.) "
               L"there!\n4. The receive timeout is too short.\n\t->Increase the receive timeout!";
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgAgent, CDialog)
ON_CONTROL(EN_CHANGE, CDlgAgent::IDC_ED_IP_ADDRESS, &CDlgAgent::OnEnChangeEdIPAddress)
ON_CONTROL(EN_CHANGE, CDlgAgent::IDC_ED_NAME, &CDlgAgent::OnEnChangeEdName)
ON_CONTROL(EN_CHANGE, CDlgAgent::IDC_ED_UDP_PORT, &CDlgAgent::OnEnChangeEdUDPPort)
ON_CONTROL(EN_CHANGE, CDlgAgent::IDC_ED_UDP_RECEIVE_TIMEOUT, &CDlgAgent::OnEnChangeEdUDPReceiveTimeoutInMSecs)
ON_CONTROL(EN_CHANGE, CDlgAgent::IDC_ED_TRANSFER_BUFFER_SIZE, &CDlgAgent::OnEnChangeEdTransferBufferSize)
ON_CONTROL(EN_KILLFOCUS, CDlgAgent::IDC_ED_TRANSFER_BUFFER_SIZE, &CDlgAgent::OnEnKillfocusEdTransferBufferSize)
ON_COMMAND(CDlgAgent::IDC_PB_CHECK, &CDlgAgent::OnBnClickedPbCheck)
ON_UPDATE_COMMAND_UI(IDOK, &CDlgAgent::OnUpdateOK)
ON_UPDATE_COMMAND_UI(CDlgAgent::IDC_PB_CHECK, &CDlgAgent::OnUpdateCheck)
ON_UPDATE_COMMAND_UI(CDlgAgent::IDC_ED_TRANSFER_BUFFER_SIZE, &CDlgAgent::OnUpdateTransferBufferSize)
END_MESSAGE_MAP()

CDlgAgent::CDlgAgent(CWnd* pParent, const CVAgent* pGivenAgent)
    : CDialog(IDD, pParent), m_pGivenAgent(pGivenAgent), m_agent(pGivenAgent ? *pGivenAgent : CVAgent()),
      m_strBufferSize(L"(50 KB)")
{
    m_strCaption = L"Deploy agent";
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 232, 114);
}

CDlgAgent::~CDlgAgent() = default;

void CDlgAgent::CreateControls()
{
    CreateDialogStatic(m_stIPAddress, *this, kUnnamedControlId, L"IP address:", SS_LEFT, 7, 9, 70, 8);
    m_edIPAddress.Create(L"Edit", L"", kEditStyle, ::DialogUnitsToPixels(80, 7, 145, 12), this, IDC_ED_IP_ADDRESS);
    CreateDialogStatic(m_stUDPPort, *this, kUnnamedControlId, L"UDP port:", SS_LEFT, 7, 25, 70, 8);
    m_edUDPPort.Create(L"Edit", L"", kNumberStyle | ES_NUMBER, ::DialogUnitsToPixels(80, 23, 40, 12), this,
                       IDC_ED_UDP_PORT);
    CreateDialogButton(m_pbCheck, *this, IDC_PB_CHECK, L"Check", 175, 22, 50, 14);
    CreateDialogStatic(m_stReceiveTimeout, *this, kUnnamedControlId, L"Receive timeout:", SS_LEFT, 7, 41, 70, 8);
    m_edReceiveTimeout.Create(L"Edit", L"", kNumberStyle | ES_NUMBER, ::DialogUnitsToPixels(80, 39, 40, 12), this,
                              IDC_ED_UDP_RECEIVE_TIMEOUT);
    CreateDialogStatic(m_stMilliseconds, *this, kUnnamedControlId, L"(milliseconds)", SS_LEFT, 124, 41, 60, 8);
    CreateDialogStatic(m_stTransferBuffer, *this, kUnnamedControlId, L"Transferbuffer size:", SS_LEFT, 7, 57, 70, 8);
    m_edTransferBufferSize.Create(L"Edit", L"", kNumberStyle, ::DialogUnitsToPixels(80, 55, 30, 12), this,
                                  IDC_ED_TRANSFER_BUFFER_SIZE);
    m_spTransferBufferSize.Create(L"msctls_updown32", L"",
                                  WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_SETBUDDYINT |
                                      UDS_NOTHOUSANDS,
                                  ::DialogUnitsToPixels(110, 55, 10, 12), this, IDC_SP_TRANSFER_BUFFER_SIZE);
    CreateDialogStatic(m_stBufferSize, *this, IDC_ST_TRANSFER_BUFFER_SIZE, m_strBufferSize, SS_LEFT, 124, 57, 100, 8);
    CreateDialogStatic(m_stName, *this, kUnnamedControlId, L"Name:", SS_LEFT, 7, 73, 70, 8);
    m_edName.Create(L"Edit", L"", kEditStyle, ::DialogUnitsToPixels(80, 71, 145, 12), this, IDC_ED_NAME);
    CreateDialogButton(m_pbOK, *this, IDOK, L"OK", 121, 93, 50, 14);
    CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 175, 93, 50, 14);
    if (QPushButton* ok = m_pbOK.Button())
        ok->setDefault(true);
}

BOOL CDlgAgent::OnInitDialog()
{
    CDialog::OnInitDialog();
    CreateControls();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    m_bUpdating = true;
    // The buddy shows the up-down's position: the range and the buddy come first.
    m_spTransferBufferSize.SetRange32(kMinTransferBufferSize, kMaxTransferBufferSize);
    m_spTransferBufferSize.SetBuddy(&m_edTransferBufferSize);
    const UDACCEL steps[] = {{0, 1}, {3, 10}};
    m_spTransferBufferSize.SetAccel(2, steps);
    m_edIPAddress.SetWindowText(m_agent.m_strIPAddress.c_str());
    m_edName.SetWindowText(m_agent.m_strName.c_str());
    m_edUDPPort.SetWindowText(std::to_wstring(m_agent.m_usUDPPort).c_str());
    m_edTransferBufferSize.SetWindowText(std::to_wstring(m_agent.m_uiTransferBufferSize).c_str());
    m_edReceiveTimeout.SetWindowText(std::to_wstring(m_agent.m_uiUDPReceiveTimeout).c_str());
    m_bUpdating = false;
    NormalizeTransferBufferSize();
    return TRUE;
}

void CDlgAgent::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ST_TRANSFER_BUFFER_SIZE, m_strBufferSize);
}

std::wstring CDlgAgent::FormatBufferSize(unsigned blocks)
{
    std::wstring text;
    ADTexterDataFileSizeInKBOrMBFromSizeInBytes().GetText(text, static_cast<unsigned long>(blocks) *
                                                                    CVAgent::kTransferBlockBytes);
    return L"(" + text + L")";
}

void CDlgAgent::RefreshEnableStates()
{
    UpdateDialogControls(this, FALSE);
}

void CDlgAgent::OnUpdateOK(CCmdUI* pCmdUI)
{
    const CVAgent given = m_pGivenAgent ? *m_pGivenAgent : CVAgent();
    pCmdUI->Enable(!m_agent.m_strIPAddress.empty() && m_agent != given ? TRUE : FALSE);
}

void CDlgAgent::OnUpdateCheck(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_agent.m_strIPAddress.empty() ? FALSE : TRUE);
}

void CDlgAgent::OnUpdateTransferBufferSize(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CDlgAgent::Focus(CWnd& control)
{
    if (QWidget* widget = control.GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
}

void CDlgAgent::OnEnChangeEdIPAddress()
{
    if (m_bUpdating)
        return;
    m_agent.m_strIPAddress = TrimBlanks(TextOf(m_edIPAddress));
    RefreshEnableStates();
}

void CDlgAgent::OnEnChangeEdName()
{
    if (m_bUpdating)
        return;
    m_agent.m_strName = TextOf(m_edName);
    RefreshEnableStates();
}

void CDlgAgent::OnEnChangeEdUDPPort()
{
    if (m_bUpdating)
        return;
    ValidateUDPPort(true);
    RefreshEnableStates();
}

void CDlgAgent::OnEnChangeEdUDPReceiveTimeoutInMSecs()
{
    if (m_bUpdating)
        return;
    ValidateUDPReceiveTimeoutInMSecs(true);
    RefreshEnableStates();
}

bool CDlgAgent::ValidateUDPPort(bool silent)
{
    const long long value = kez::utils::WToI(TextOf(m_edUDPPort));
    m_agent.m_usUDPPort = static_cast<unsigned short>(value);
    const bool valid = value >= kMinUDPPort && value <= 65535;
    if (!valid && !silent) {
        AfxMessageBox(L"The UDP port is not in the range of values allowed for communication-ports.\nPlease enter a "
                      L"valid UDP port.",
                      MB_OK);
        Focus(m_edUDPPort);
    }
    return valid;
}

bool CDlgAgent::ValidateUDPReceiveTimeoutInMSecs(bool silent)
{
    const long long value = kez::utils::WToI(TextOf(m_edReceiveTimeout));
    m_agent.m_uiUDPReceiveTimeout = static_cast<unsigned int>(value);
    const bool valid = value >= kMinReceiveTimeout && value <= kMaxReceiveTimeout;
    if (!valid && !silent) {
        AfxMessageBox(
            L"This timeout is not in the range of values allowed.\nPlease enter a valid timeout (10 - 10000).", MB_OK);
        Focus(m_edReceiveTimeout);
    }
    return valid;
}

void CDlgAgent::OnEnChangeEdTransferBufferSize()
{
    if (m_bUpdating)
        return;
    std::wstring text = TextOf(m_edTransferBufferSize);
    std::wstring digits;
    int caret = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= L'0' && text[i] <= L'9')
            digits += text[i];
        else if (caret < 0)
            caret = static_cast<int>(i);
    }
    m_bUpdating = true;
    if (caret >= 0) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        text = digits;
        m_edTransferBufferSize.SetWindowText(text.c_str());
        m_edTransferBufferSize.SetSel(caret, caret);
    }
    while (text.size() > 1 && text[0] == L'0') {
        text.erase(0, 1);
        m_edTransferBufferSize.SetWindowText(text.c_str());
        m_edTransferBufferSize.SetSel(1, 1);
    }
    if (text.empty()) {
        m_edTransferBufferSize.SetWindowText(L"1");
        m_edTransferBufferSize.SetSel(1, 1);
    }
    m_bUpdating = false;
    NormalizeTransferBufferSize();
}

void CDlgAgent::OnEnKillfocusEdTransferBufferSize()
{
    if (!m_bUpdating)
        NormalizeTransferBufferSize();
}

void CDlgAgent::NormalizeTransferBufferSize()
{
    long long value = kez::utils::WToI(TextOf(m_edTransferBufferSize));
    if (value < kMinTransferBufferSize)
        value = kMinTransferBufferSize;
    if (value > kMaxTransferBufferSize)
        value = kMaxTransferBufferSize;
    m_bUpdating = true;
    int start = 0;
    int end = 0;
    m_edTransferBufferSize.GetSel(start, end);
    const std::wstring shown = std::to_wstring(value);
    m_spTransferBufferSize.SetPos32(static_cast<int>(value));
    if (TextOf(m_edTransferBufferSize) != shown) {
        m_edTransferBufferSize.SetWindowText(shown.c_str());
        m_edTransferBufferSize.SetSel(static_cast<int>(shown.size()), static_cast<int>(shown.size()));
    } else {
        m_edTransferBufferSize.SetSel(start, end);
    }
    m_agent.m_uiTransferBufferSize = static_cast<unsigned int>(value);
    m_strBufferSize = FormatBufferSize(m_agent.m_uiTransferBufferSize);
    UpdateData(FALSE);
    m_bUpdating = false;
    RefreshEnableStates();
}

void CDlgAgent::ShowFailure(const wchar_t* text)
{
    // Without an icon.
    ::MessageBoxW(GetSafeHwnd(), text, kez::win::GetApplicationCaption().c_str(), MB_OK);
}

void CDlgAgent::OnBnClickedPbCheck()
{
    if (!ValidateUDPPort(false) || !ValidateUDPReceiveTimeoutInMSecs(false))
        return;
    kez::preferences::IAgentCheck& check = kez::preferences::GetAgentCheck();
    {
        CWaitCursor wait;
        m_uiCheckState = kCheckRun;
        std::wstring name;
        unsigned result = check.Check(m_agent, name);
        bool retried = false;
        if (result == kez::preferences::eAgentAnswerTooLate && m_agent.m_uiUDPReceiveTimeout <= kRetryBelowTimeout) {
            const unsigned before = m_agent.m_uiUDPReceiveTimeout;
            m_agent.m_uiUDPReceiveTimeout = kRetryTimeout;
            result = check.Check(m_agent, name);
            // The edit still shows the time-out the user gave.
            m_agent.m_uiUDPReceiveTimeout = before;
            retried = true;
        }
        if (result == kez::preferences::eAgentAnswered && !retried) {
            AfxMessageBox(L"Check successful!\n\nThe deploy agent could be contacted.", MB_OK | MB_ICONINFORMATION);
            m_uiCheckState |= kCheckSucceeded;
            m_agent.m_strName = name;
        } else if (result == kez::preferences::eAgentAnswered) {
            ShowFailure(L"Check failed!\n\nThe deploy agent did now answer in a timely manner.\n\nThe receive timeout "
                        L"is too short.\n\t->Increase the receive timeout!");
        } else {
            ShowFailure(FailureText(result));
        }
        if (retried)
            m_agent.m_strName = kNotAnswering;
        else if (result != kez::preferences::eAgentAnswered)
            m_agent.m_strName = name;
    }
    m_bUpdating = true;
    m_edName.SetWindowText(m_agent.m_strName.c_str());
    m_bUpdating = false;
    RefreshEnableStates();
}

void CDlgAgent::OnOK()
{
    if (!ValidateUDPPort(false) || !ValidateUDPReceiveTimeoutInMSecs(false))
        return;
    const CVAgent given = m_pGivenAgent ? *m_pGivenAgent : CVAgent();
    if (m_agent == given) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_agent.m_strIPAddress.empty()) {
        AfxMessageBox(L"The IP address must not be empty.\nPlease enter a valid IP address.", MB_OK);
        Focus(m_edIPAddress);
        return;
    }
    const wchar_t* question = nullptr;
    if ((m_uiCheckState & kCheckRun) && !(m_uiCheckState & kCheckSucceeded))
        question = L"The last check performed did not yield a satisfying result!\n\nAre you sure you nevertheless "
                   L"want so save those settings?";
    else if (!(m_uiCheckState & kCheckRun) &&
             (m_agent.m_strIPAddress != given.m_strIPAddress || m_agent.m_usUDPPort != given.m_usUDPPort ||
              m_agent.m_uiUDPReceiveTimeout != given.m_uiUDPReceiveTimeout))
        question = L"You did not yet perform a check!\n\nAre you sure you nevertheless want so save those settings?";
    if (question && AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
        return;
    EndDialog(IDOK);
}
