#include "gui/sessions/DlgTerminalsAdvancedOptions.h"

#include "base/platform/win/MessageBox.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>

namespace {

constexpr std::uint32_t kDefaultPort = CDlgTerminals::kDefaultPortUDP;
constexpr DWORD kNumberEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT;
// How long the test of the entered port waits for a local service.
constexpr int kPortTestTimeoutMs = 2000;

// Whether a TCP service on this computer (by its name) answers at port; false when the name
// does not resolve or nothing answers within the time-out.
bool LocalServiceAnswers(const std::string& computer, std::uint32_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(computer.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return false;
    bool answered = false;
    for (const addrinfo* entry = found; entry && !answered; entry = entry->ai_next) {
        const int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            continue;
        if (::connect(fd, entry->ai_addr, entry->ai_addrlen) == 0) {
            answered = true;
        } else if (errno == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            answered = ::poll(&waiting, 1, kPortTestTimeoutMs) == 1 &&
                       ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answered;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgTerminalsAdvancedOptions, CDialog)
ON_CONTROL(EN_CHANGE, CDlgTerminalsAdvancedOptions::IDC_ED_PORT_UDP, &CDlgTerminalsAdvancedOptions::OnChangeEdPortUDP)
ON_COMMAND(CDlgTerminalsAdvancedOptions::IDC_PB_SET_DEFAULT, &CDlgTerminalsAdvancedOptions::OnPbSetPortUDPDefault)
END_MESSAGE_MAP()

CDlgTerminalsAdvancedOptions::CDlgTerminalsAdvancedOptions(const std::wstring& caption,
                                                           CDlgTerminals::SSettings* settings, CWnd* parent)
    : CDialog(IDD, parent), m_strTitle(caption), m_settings(settings ? *settings : CDlgTerminals::SSettings{}),
      m_pCallerSettings(settings)
{
    m_strCaption = L"Terminal options";
    const RECT size = ::DialogUnitsToPixels(0, 0, 230, 80);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

void CDlgTerminalsAdvancedOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ED_PORT_UDP, m_settings.portUDP);
    DDV_MinMaxUInt(pDX, m_settings.portUDP, 1, 65535);
    DDX_Text(pDX, IDC_ED_TIMEOUT, m_settings.receiveTimeoutMs);
    DDV_MinMaxUInt(pDX, m_settings.receiveTimeoutMs, 10, 10000);
}

BOOL CDlgTerminalsAdvancedOptions::OnInitDialog()
{
    using kez::controls::CreateDialogButton;
    using kez::controls::CreateDialogStatic;
    CreateDialogStatic(m_stPort, *this, IDC_ST_PORT_UDP, L"UDP port (for finding available Kez QZ Terminals):", SS_LEFT,
                       7, 9, 160, 8);
    m_edPort.Create(L"Edit", L"", kNumberEdit, ::DialogUnitsToPixels(170, 7, 50, 12), this,
                    static_cast<UINT>(IDC_ED_PORT_UDP));
    CreateDialogButton(m_pbSetDefault, *this, IDC_PB_SET_DEFAULT, L"Set Default", 170, 22, 50, 14);
    CreateDialogStatic(m_stTimeout, *this, IDC_ST_TIMEOUT, L"Timeout (in milliseconds):", SS_LEFT, 7, 43, 160, 8);
    m_edTimeout.Create(L"Edit", L"", kNumberEdit, ::DialogUnitsToPixels(170, 41, 50, 12), this,
                       static_cast<UINT>(IDC_ED_TIMEOUT));
    CreateDialogButton(m_pbOk, *this, IDOK, L"OK", 116, 60, 50, 14);
    CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 170, 60, 50, 14);
    m_bLoading = true;
    CDialog::OnInitDialog();
    m_bLoading = false;

    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    SetWindowTextW(m_strTitle.c_str());
    m_pbSetDefault.EnableWindow(m_settings.portUDP != kDefaultPort ? TRUE : FALSE);
    m_edPort.SetSel(0, -1);
    m_edPort.SetFocus();
    return FALSE;
}

void CDlgTerminalsAdvancedOptions::OnChangeEdPortUDP()
{
    // The edits are being filled: the time-out may not hold its value yet.
    if (m_bLoading)
        return;
    if (UpdateData(TRUE))
        m_pbSetDefault.EnableWindow(m_settings.portUDP != kDefaultPort ? TRUE : FALSE);
}

void CDlgTerminalsAdvancedOptions::OnPbSetPortUDPDefault()
{
    m_pbSetDefault.EnableWindow(FALSE);
    m_settings.portUDP = kDefaultPort;
    m_bLoading = true;
    UpdateData(FALSE);
    m_bLoading = false;
}

bool CDlgTerminalsAdvancedOptions::Validate()
{
    CWaitCursor wait;
    if (!UpdateData(TRUE))
        return false;
    if (!m_pCallerSettings || (m_settings.portUDP == m_pCallerSettings->portUDP &&
                               m_settings.receiveTimeoutMs == m_pCallerSettings->receiveTimeoutMs))
        return true;
    const std::wstring& computer = GetLocalComputerName();
    if (computer.empty())
        return true;
    bool answered = false;
    const std::string name = kez::utils::ToUtf8(computer);
    const std::uint32_t port = m_settings.portUDP;
    kez::ui::RunAwayFromUiThread([&] { answered = LocalServiceAnswers(name, port); });
    if (!answered)
        return true;
    AfxMessageBox(L"The UDP-port you have entered seems already to be used by another service running on this "
                  L"machine!\nPlease try another one!",
                  MB_OK);
    m_edPort.SetFocus();
    return false;
}

void CDlgTerminalsAdvancedOptions::OnOK()
{
    if (!Validate())
        return;
    if (m_pCallerSettings)
        *m_pCallerSettings = m_settings;
    EndDialog(IDOK);
}

void CDlgTerminalsAdvancedOptions::OnCancel()
{
    EndDialog(IDCANCEL);
}
