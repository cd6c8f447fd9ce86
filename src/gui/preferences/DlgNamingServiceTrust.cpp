/*
 * Edits the trust text of one naming service at a time. OnInitDialog builds the controls, offers
 * the configured services and shows the text of the name given to the constructor. From then on
 * each selection or edit of the name passes through ShowStored, which reads the registry again and
 * replaces what stands in the trust field. OnOK hands name and text to WriteNamingServiceTrust,
 * whose refusal leaves the dialog open. The state lives in the controls, so text typed but not
 * stored is gone once the name changes.
 */
#include "gui/preferences/DlgNamingServiceTrust.h"

#include "base/options/NamingServiceTrust.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DialogControls.h"
#include "gui/login/LoginText.h"
#include "gui/platform/ui/ComboBoxDefs.h"

#include <QPushButton>

BEGIN_MESSAGE_MAP(CDlgNamingServiceTrust, CDialog)
ON_CONTROL(CBN_SELCHANGE, CDlgNamingServiceTrust::IDC_CB_NAMING_SERVICE,
           &CDlgNamingServiceTrust::OnSelchangeCbNamingService)
ON_CONTROL(CBN_EDITCHANGE, CDlgNamingServiceTrust::IDC_CB_NAMING_SERVICE,
           &CDlgNamingServiceTrust::OnEditchangeCbNamingService)
END_MESSAGE_MAP()

CDlgNamingServiceTrust::CDlgNamingServiceTrust(CWnd* pParent, const std::wstring& namingService)
    : CDialog(IDD, pParent), m_strNamingService(namingService)
{
    m_strCaption = L"Trust of naming services";
    // Dialog units, like the positions in CreateControls, so the two must change together: the
    // fields end at 70 + 223 = 293 and leave a margin of 7 in the width of 300, and the buttons
    // end at 83 + 14 = 97 of 104.
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 300, 104);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CDlgNamingServiceTrust::~CDlgNamingServiceTrust() = default;

void CDlgNamingServiceTrust::CreateControls()
{
    using kez::controls::CreateDialogStatic;
    CreateDialogStatic(m_stNamingService, *this, IDC_ST_NAMING_SERVICE, L"Naming service:", SS_LEFT, 7, 10, 60, 8);
    // CBS_DROPDOWN keeps the text editable, so a service that has no setting yet can be typed in.
    m_cbNamingService.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN,
                             ::DialogUnitsToPixels(70, 7, 223, 100), this, static_cast<UINT>(IDC_CB_NAMING_SERVICE));
    CreateDialogStatic(m_stTrust, *this, IDC_ST_TRUST, L"Trusted through:", SS_LEFT, 7, 28, 60, 8);
    m_edTrust.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                     ::DialogUnitsToPixels(70, 25, 223, 14), this, static_cast<UINT>(IDC_ED_TRUST));
    CreateDialogStatic(m_stHint, *this, IDC_ST_HINT,
                       L"\"sha256:\" and a certificate's fingerprint trusts that certificate alone (the server's "
                       L"administrator prints it with \"qzserver serve --print-fingerprint\"); \"ca:\" and a file "
                       L"trusts the authorities of that PEM file; empty: the system's authorities.",
                       SS_LEFT, 7, 45, 286, 32);
    kez::controls::CreateDialogButton(m_pbOK, *this, IDOK, L"OK", 189, 83, 50, 14);
    kez::controls::CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"Cancel", 243, 83, 50, 14);
    if (QPushButton* ok = m_pbOK.Button())
        ok->setDefault(true);
}

BOOL CDlgNamingServiceTrust::OnInitDialog()
{
    CDialog::OnInitDialog();
    CreateControls();
    for (const std::string& host : KezOptions::ConfiguredNamingServices())
        m_cbNamingService.AddString(kez::utils::FromUtf8(host).c_str());
    m_cbNamingService.SetWindowTextW(m_strNamingService.c_str());
    // Called explicitly so that the trust field is filled without relying on a notification from
    // the text set above.
    ShowStored(m_strNamingService);
    if (QWidget* combo = m_cbNamingService.GetWidget())
        combo->setFocus(Qt::OtherFocusReason);
    // FALSE tells the dialog that the focus was set here and must not be moved to the first
    // control.
    return FALSE;
}

void CDlgNamingServiceTrust::ShowStored(const std::wstring& namingService)
{
    // Trimmed as in OnOK, so that blanks around a name don't make the lookup differ from what is
    // stored. A blank name leaves the text empty, which clears the field instead of leaving
    // another service's value in it.
    const std::wstring name = kez::login::TrimBlanks(namingService);
    std::wstring text;
    // The stored text as it stands, so that a malformed one can be mended here.
    if (!name.empty()) {
        CRegistryUtilityCU key(KezOptions::NamingServiceTrustKey(kez::utils::ToUtf8(name)));
        text = key.GetString(KezOptions::kNamingServiceTrustValue, L"", false, false, false);
    }
    m_edTrust.SetWindowTextW(text.c_str());
}

void CDlgNamingServiceTrust::OnSelchangeCbNamingService()
{
    const int selected = m_cbNamingService.GetCurSel();
    if (selected == CB_ERR)
        return;
    std::wstring name;
    // The name comes from the list entry, because at CBN_SELCHANGE the edit part may still hold
    // the previous text.
    m_cbNamingService.GetLBText(selected, name);
    ShowStored(name);
}

void CDlgNamingServiceTrust::OnEditchangeCbNamingService()
{
    std::wstring name;
    m_cbNamingService.GetWindowText(name);
    ShowStored(name);
}

void CDlgNamingServiceTrust::OnOK()
{
    std::wstring name;
    m_cbNamingService.GetWindowText(name);
    name = kez::login::TrimBlanks(name);
    std::wstring text;
    m_edTrust.GetWindowText(text);
    // A blank name would leave the trust text without a service to belong to, so it is refused
    // before anything is written.
    if (name.empty()) {
        AfxMessageBox(L"Please enter the naming service whose trust you set.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::string problem;
    if (!KezOptions::WriteNamingServiceTrust(kez::utils::ToUtf8(name), kez::utils::ToUtf8(text), problem)) {
        AfxMessageBox(
            (L"The trust of the naming service '" + name + L"' was not stored:\n" + kez::utils::FromUtf8(problem))
                .c_str(),
            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}
