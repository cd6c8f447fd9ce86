/*
 * Edits the TCP port and the executable path of the kez options in a private copy, m_options,
 * which OnApply gives to the options manager after OnValidate has accepted the port. The port
 * flows both ways: UpdateControls writes it to the edit, and PortTextChanged parses the text back
 * into the copy. The executable edit is display only, so its text is never read back and the path
 * changes through the Browse and Default buttons. UpdateModified compares the copy with the
 * manager's set after each change.
 */
#include "gui/preferences/PropPageOptionsKez.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/preferences/ApplicationFolders.h"

#include <filesystem>
#include <system_error>

namespace {

using kez::preferences::CreatePageControl;

// Returns the manager's own set by reference. OnInitDialog copies it; the other uses only compare
// with it, so edits stay in m_options until OnApply.
COptionsKezGeneral& CurrentKez()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsKezGeneral();
}

COptionsKezGeneral FreshKez()
{
    return COptionsKezGeneral(HKEY_CURRENT_USER);
}

// One more than 65535, the highest TCP port. ReadPort returns it for any number that is too large.
// It doesn't fit an unsigned short, and a plain cast would turn it into 0, so test for it before
// narrowing.
constexpr unsigned long kBeyondPorts = 65536;

// ES_NUMBER refuses typed characters other than digits, but it limits neither the size nor an
// empty field; ReadPort and OnValidate deal with those.
constexpr DWORD kPortEdit = WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL;
constexpr DWORD kExeEdit = WS_TABSTOP | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;

} // namespace

BEGIN_MESSAGE_MAP(CPropPageOptionsKez, CPropPageOptionsBase)
ON_CONTROL(EN_CHANGE, CPropPageOptionsKez::IDC_ED_PORT, &CPropPageOptionsKez::OnEnChangePort)
ON_COMMAND(CPropPageOptionsKez::IDC_PB_PORT_SET_DEFAULT, &CPropPageOptionsKez::OnBnClickedPortSetDefault)
ON_COMMAND(CPropPageOptionsKez::IDC_PB_EXE_DEFAULT, &CPropPageOptionsKez::OnBnClickedExeDefault)
ON_COMMAND(CPropPageOptionsKez::IDC_PB_BROWSE, &CPropPageOptionsKez::OnBnClickedBrowse)
END_MESSAGE_MAP()

CPropPageOptionsKez::CPropPageOptionsKez()
    : CPropPageOptionsBase(IDD, L"Kez::General", kTreeIcon), m_options(HKEY_CURRENT_USER)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 150);
}

CPropPageOptionsKez::~CPropPageOptionsKez() = default;

void CPropPageOptionsKez::CreateControls()
{
    CreatePageControl(m_gbCommunication, *this, L"Button", L"Communication", 0, IDC_GB_COMMUNICATION, 7, 7, 286, 36);
    CreatePageControl(m_stPort, *this, L"Static", L"TCP Port:", SS_LEFT, IDC_ST_PORT, 14, 22, 48, 8);
    CreatePageControl(m_edPort, *this, L"Edit", L"", kPortEdit, IDC_ED_PORT, 66, 20, 160, 12);
    CreatePageControl(m_pbPortSetDefault, *this, L"Button", L"Set default", WS_TABSTOP, IDC_PB_PORT_SET_DEFAULT, 230,
                      19, 56, 14);
    CreatePageControl(m_gbKezExe, *this, L"Button", L"Kez executable", 0, IDC_GB_KEZ_EXE, 7, 50, 286, 74);
    CreatePageControl(m_stKezExe, *this, L"Static", L"Kez:", SS_LEFT, IDC_ST_KEZ_EXE, 14, 65, 48, 8);
    CreatePageControl(m_edKezExe, *this, L"Edit", L"", kExeEdit, IDC_ED_KEZ_EXE, 66, 63, 160, 12);
    CreatePageControl(m_pbBrowse, *this, L"Button", L"Browse", WS_TABSTOP, IDC_PB_BROWSE, 230, 62, 56, 14);
    CreatePageControl(m_pbExeDefault, *this, L"Button", L"Default", WS_TABSTOP, IDC_PB_EXE_DEFAULT, 230, 80, 56, 14);
    CreatePageControl(m_stNote, *this, L"Static",
                      L"Note: set to default, if the current installed kez.exe should be used.", SS_LEFT, IDC_ST_NOTE,
                      14, 100, 272, 18);
}

// Creates the controls first because the anchors look them up by ID. The current options are
// copied before UpdateControls runs, since that call also reads the port back and compares the
// copy with the current set.
BOOL CPropPageOptionsKez::OnInitDialog()
{
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();

    AddAnchor(IDC_GB_COMMUNICATION, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_GB_KEZ_EXE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ED_PORT, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ED_KEZ_EXE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_NOTE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_PB_PORT_SET_DEFAULT, TOP_RIGHT);
    AddAnchor(IDC_PB_BROWSE, TOP_RIGHT);
    AddAnchor(IDC_PB_EXE_DEFAULT, TOP_RIGHT);
    AddAnchor(IDC_ST_PORT, TOP_LEFT);
    AddAnchor(IDC_ST_KEZ_EXE, TOP_LEFT);

    m_options = CurrentKez();
    m_pbPortSetDefault.EnableWindow(m_options != FreshKez() ? TRUE : FALSE);
    m_bShown = true;
    UpdateControls();
    return TRUE;
}

void CPropPageOptionsKez::UpdateControls()
{
    // Setting the text raises EN_CHANGE before the call returns. The flag mutes OnEnChangePort for
    // that time, and PortTextChanged is then called once, directly, so the button and the modified
    // state are still updated.
    m_bWritingPort = true;
    m_edPort.SetWindowText(std::to_wstring(m_options.GetValue<unsigned short>(COptionsKezGeneral::idPort)).c_str());
    m_bWritingPort = false;
    PortTextChanged();

    std::wstring shown;
    // In the default case the edit shows a description, such as "Default (" with the installed
    // path and ")", rather than a stored value. That text must not be taken as a path;
    // BrowseStartFolder reads the option instead.
    if (m_options.IsKezExeDefault()) {
        const std::wstring installed = COptionsKezGeneral::GetKezExeFromRegistry();
        shown = installed.empty() ? L"Default (kez.exe not found - not installed?)" : L"Default (" + installed + L")";
    } else {
        shown = m_options.GetOptionString(COptionsKezGeneral::idKezExe);
    }
    m_edKezExe.SetWindowText(shown.c_str());
}

// Reads the leading digits and stops at the first other character: "80a1" gives 80, and an empty
// text gives 0. For "70000" the value grows 7, 70, 700, 7000, 70000 and the limit is returned.
// Checking after each digit keeps the value below 655360, so even a very long text can't overflow.
unsigned long CPropPageOptionsKez::ReadPort(const std::wstring& text)
{
    unsigned long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + static_cast<unsigned long>(c - L'0');
        if (value >= kBeyondPorts)
            return kBeyondPorts;
    }
    return value;
}

std::wstring CPropPageOptionsKez::PortText() const
{
    std::wstring text;
    m_edPort.GetWindowText(text);
    return text;
}

void CPropPageOptionsKez::OnEnChangePort()
{
    if (m_bShown && !m_bWritingPort)
        PortTextChanged();
}

// Brings the working copy, the "Set default" button and the modified state in line with the text
// in the edit. The button depends on the port alone, not on the executable.
void CPropPageOptionsKez::PortTextChanged()
{
    const unsigned long port = ReadPort(PortText());
    m_pbPortSetDefault.EnableWindow(port != kDefaultPort ? TRUE : FALSE);
    // A number no port can be is kept as 0, which the check refuses alike.
    m_options.SetOptionValue<unsigned short>(COptionsKezGeneral::idPort,
                                             port < kBeyondPorts ? static_cast<unsigned short>(port) : 0);
    UpdateModified();
}

void CPropPageOptionsKez::UpdateModified()
{
    SetModified(m_options != CurrentKez() ? TRUE : FALSE);
}

// Resets only the port and leaves the executable as it is. UpdateControls rewrites the edit and,
// through PortTextChanged, stores the port it reads back. The comparison comes last so that it
// sees the finished copy.
void CPropPageOptionsKez::OnBnClickedPortSetDefault()
{
    m_options.SetOptionValue<unsigned short>(COptionsKezGeneral::idPort,
                                             FreshKez().GetValue<unsigned short>(COptionsKezGeneral::idPort));
    UpdateControls();
    m_options.SetOptionValue<unsigned short>(COptionsKezGeneral::idPort, kDefaultPort);
    UpdateModified();
}

// Resets only the executable. UpdateControls runs after the option is changed, since it chooses
// between the description and the stored path from m_options.
void CPropPageOptionsKez::OnBnClickedExeDefault()
{
    m_options.SetOptionValue<std::wstring>(COptionsKezGeneral::idKezExe,
                                           FreshKez().GetValue<std::wstring>(COptionsKezGeneral::idKezExe));
    UpdateControls();
    m_options.SetKezExeDefault();
    UpdateModified();
}

// With a path of the user's own, the dialog opens where that file lies: C:\Kez\kez.exe gives
// C:\Kez. A path that is already a folder is used as it is, and one that doesn't exist is treated
// like a file, so its parent is returned.
std::wstring CPropPageOptionsKez::BrowseStartFolder() const
{
    const std::wstring exe = m_options.GetOptionString(COptionsKezGeneral::idKezExe);
    if (exe.empty() || m_options.IsKezExeDefault())
        return kez::preferences::GetApplicationFolders().GetImportDirectory();
    const std::filesystem::path path(exe);
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return path.wstring();
    return path.parent_path().wstring();
}

// Takes the process back to the start-up folder without throwing. An empty folder name is reported
// in the same way as a failed change.
void CPropPageOptionsKez::RestoreWorkingDirectory()
{
    const std::wstring startup = kez::preferences::GetApplicationFolders().GetStartupDirectory();
    std::error_code error;
    if (!startup.empty())
        std::filesystem::current_path(std::filesystem::path(startup), error);
    if (startup.empty() || error)
        KezDebug::ReportError(CVSourceLoc(L"CPropPageOptionsKez::OnBnClickedBrowse", KEZ_WFILE, __LINE__), 1,
                              KezDebug::eFailedAssertion, L"", true);
}

void CPropPageOptionsKez::OnBnClickedBrowse()
{
    CFileDialog dialog(TRUE, L"exe", nullptr,
                       OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_SHAREAWARE |
                           OFN_EXPLORER | OFN_ENABLESIZING,
                       L"Kez executable (kez.exe)|kez.exe||", this);
    dialog.SetFileNameBufferSize(1048);
    dialog.m_ofn.lpstrTitle = L"Please select the kez executable you want to use";
    // Held in a local variable because the dialog structure keeps just the pointer, which must
    // stay valid through DoModal.
    const std::wstring startFolder = BrowseStartFolder();
    dialog.m_ofn.lpstrInitialDir = startFolder.c_str();
    const INT_PTR answer = dialog.DoModal();
    // Runs before the answer is checked, so cancelling restores the working directory too.
    RestoreWorkingDirectory();
    if (answer != IDOK)
        return;
    const std::wstring chosen = dialog.GetPathName();
    m_options.SetOptionValue<std::wstring>(COptionsKezGeneral::idKezExe, chosen);
    m_edKezExe.SetWindowText(chosen.c_str());
    m_pbExeDefault.EnableWindow(m_options != FreshKez() ? TRUE : FALSE);
    UpdateModified();
}

// Without a window there is no text to check, so the page passes. Otherwise the text in the edit
// decides: empty, "0" and "65536" are refused with the same message, while "1" to "65535" pass.
bool CPropPageOptionsKez::OnValidate()
{
    if (!GetSafeHwnd())
        return true;
    const std::wstring text = PortText();
    const unsigned long port = ReadPort(text);
    if (text.empty() || port == 0 || port >= kBeyondPorts)
        return RefuseInput(L"The kez TCP communication port must not be 0!", IDC_ED_PORT);
    return true;
}

BOOL CPropPageOptionsKez::OnApply()
{
    if (!IsApplyEnabled())
        return TRUE;
    // The check comes before the hand-over, so a port kept as 0 in the working copy doesn't reach
    // the manager. FALSE tells the caller that nothing was applied.
    if (!OnValidate())
        return FALSE;
    if (m_options != CurrentKez())
        CKezDbManagerOptions::Instance()->SetOptionsKezGeneral(m_options);
    return TRUE;
}
