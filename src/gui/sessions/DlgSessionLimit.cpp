#include "gui/sessions/DlgSessionLimit.h"

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"

#include <QPushButton>

#include <climits>
#include <cwchar>
#include <string>

namespace {

constexpr int kNotAvailable = CVDBConstants::kSessionLimitNotAvailable;
constexpr int kSystemDefault = CVDBConstants::kSessionLimitSystemDefault;
constexpr int kNoNewSessions = CVDBConstants::kSessionLimitNoNewSessions;
constexpr int kNoNewExceptDeploy = CVDBConstants::kSessionLimitNoNewExceptDeploy;
// What a user-defined limit starts at when neither the limit nor the default gives one.
constexpr int kUserDefinedStart = 600;

constexpr const wchar_t* kModeTexts[] = {
    L"<System default>",
    L"<User defined>",
    L"<No new connections>",
    L"<No new connections (except Kez QZ Deploy)>",
};

bool IsSpecialLimit(int limit)
{
    return limit == kSystemDefault || limit == kNoNewSessions || limit == kNoNewExceptDeploy;
}

// The edit's digits as a number; a text beyond int's range counts as INT_MAX, which the
// range check refuses.
int ReadLimit(const std::wstring& text)
{
    errno = 0;
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text.c_str(), &end, 10);
    if (errno == ERANGE || value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgSessionLimit, CDialog)
ON_CONTROL(CBN_SELCHANGE, CDlgSessionLimit::IDC_CB_MODE, &CDlgSessionLimit::OnCbnSelchangeCbMode)
ON_CONTROL(EN_CHANGE, CDlgSessionLimit::IDC_ED_VALUE, &CDlgSessionLimit::OnEnChangeEdValue)
END_MESSAGE_MAP()

CDlgSessionLimit::CDlgSessionLimit(unsigned short serverId, SSessionLimits* limits, bool readOnly, CWnd* parent)
    : CDialog(IDD, parent), m_serverId(serverId), m_readOnly(readOnly), m_limits(limits),
      m_working(limits ? *limits : SSessionLimits{})
{
    m_strCaption = L"Session limit";
    const RECT size = ::DialogUnitsToPixels(0, 0, 226, 50);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

CDlgSessionLimit::~CDlgSessionLimit() = default;

void CDlgSessionLimit::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

void CDlgSessionLimit::CreateControls()
{
    kez::controls::CreateDialogStatic(m_stLimit, *this, IDC_ST_LIMIT, L"Limit:", SS_LEFT, 7, 9, 24, 8);
    m_cbMode.Create(L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                    ::DialogUnitsToPixels(34, 7, 136, 80), this, static_cast<UINT>(IDC_CB_MODE));
    m_edValue.Create(L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | ES_NUMBER | ES_RIGHT,
                     ::DialogUnitsToPixels(174, 7, 45, 13), this, static_cast<UINT>(IDC_ED_VALUE));
    kez::controls::CreateDialogButton(m_btnOK, *this, IDOK, L"OK", 115, 29, 50, 14);
    kez::controls::CreateDialogButton(m_btnCancel, *this, IDCANCEL, L"Cancel", 169, 29, 50, 14);
    m_btnOK.EnableWindow(FALSE);
    if (QPushButton* ok = m_btnOK.Button())
        ok->setDefault(true);
}

BOOL CDlgSessionLimit::OnInitDialog()
{
    CreateControls();
    CDialog::OnInitDialog();
    if (CKezDbManagerApp* app = GetKezDbManagerApp())
        app->ApplyMainFrameIcons(this);

    for (int item = kItemSystemDefault; item <= kItemNoNewExceptDeploy; ++item)
        m_cbMode.AddString(kModeTexts[item]);

    const int limit = m_working.limit;
    const int defaultLimit = m_working.defaultLimit;
    switch (limit) {
    case kNotAvailable:
        m_cbMode.SetCurSel(-1);
        break;
    case kNoNewExceptDeploy:
        m_cbMode.SetCurSel(kItemNoNewExceptDeploy);
        break;
    case kNoNewSessions:
        m_cbMode.SetCurSel(kItemNoNewConnections);
        break;
    case kSystemDefault:
        m_cbMode.SetCurSel(kItemSystemDefault);
        ShowValue(defaultLimit);
        break;
    default:
        m_cbMode.SetCurSel(kItemUserDefined);
        ShowValue(limit >= 0 ? limit : defaultLimit);
        m_edValue.EnableWindow(TRUE);
        break;
    }

    const std::wstring* name = CKezDbServers::Instance()->GetServerName(m_serverId);
    SetWindowText((L"Session limit for server '" + (name ? *name : std::wstring()) + L"'").c_str());

    if (m_readOnly) {
        m_cbMode.EnableWindow(FALSE);
        m_edValue.EnableWindow(FALSE);
        m_btnOK.EnableWindow(FALSE);
    }
    return TRUE;
}

void CDlgSessionLimit::ShowValue(int value)
{
    m_edValue.SetWindowTextW(value >= 0 ? std::to_wstring(value).c_str() : L"");
}

void CDlgSessionLimit::MarkLabel(bool changed)
{
    if (changed)
        m_stLimit.SetTextColor(kChangedColor);
    else
        m_stLimit.SetTextColor(CColorCtrl<CFontCtrl<CStatic>>::kDefaultColor);
}

void CDlgSessionLimit::MarkChange()
{
    const bool changed = m_working.limit != (m_limits ? m_limits->limit : kNotAvailable);
    MarkLabel(changed);
    m_btnOK.EnableWindow(changed && !m_readOnly ? TRUE : FALSE);
}

void CDlgSessionLimit::OnCbnSelchangeCbMode()
{
    const int item = m_cbMode.GetCurSel();
    if (item < 0)
        return;
    const int callerLimit = m_limits ? m_limits->limit : kNotAvailable;
    const int defaultLimit = m_working.defaultLimit;
    switch (item) {
    case kItemSystemDefault:
        m_working.limit = kSystemDefault;
        ShowValue(defaultLimit);
        m_edValue.EnableWindow(FALSE);
        break;
    case kItemUserDefined:
        // One less than the default, so that choosing the mode changes something; never
        // below 0, which would stand for "no new connections".
        if (callerLimit >= 0)
            m_working.limit = callerLimit;
        else if (defaultLimit >= 0)
            m_working.limit = defaultLimit > 0 ? defaultLimit - 1 : 0;
        else
            m_working.limit = kUserDefinedStart;
        ShowValue(m_working.limit);
        m_edValue.EnableWindow(TRUE);
        break;
    case kItemNoNewConnections:
    case kItemNoNewExceptDeploy:
        m_working.limit = item == kItemNoNewConnections ? kNoNewSessions : kNoNewExceptDeploy;
        ShowValue(-1);
        m_edValue.EnableWindow(FALSE);
        break;
    default:
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"Invalid session limit mode.", true);
        return;
    }
    MarkChange();
}

void CDlgSessionLimit::OnEnChangeEdValue()
{
    if (IsSpecialLimit(m_working.limit))
        return;
    std::wstring text;
    m_edValue.GetWindowText(text);
    if (text.empty()) {
        MarkLabel(true);
        m_btnOK.EnableWindow(FALSE);
        return;
    }
    m_working.limit = ReadLimit(text);
    MarkChange();
}

void CDlgSessionLimit::OnOK()
{
    // Enter reaches OnOK while the button is disabled too: nothing changed, or read-only.
    if (m_readOnly || !m_limits || !m_btnOK.IsWindowEnabled())
        return;
    const bool editEnabled = m_edValue.IsWindowEnabled() != FALSE;
    if (editEnabled &&
        static_cast<unsigned>(m_working.limit) > static_cast<unsigned>(CVDBConstants::kMaxSessionLimit)) {
        AfxMessageBox(L"Please enter a value between 0 an 799!");
        m_edValue.SetFocus();
        return;
    }
    if (!editEnabled && !IsSpecialLimit(m_working.limit)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"A session limit without its value.", true);
        return;
    }

    CVAcquireExecuteSession borrow(m_serverId, L"CDlgSessionLimit::OnOK: CVDBAdmin::SetSessionLimit", nullptr);
    CKezDbServerBase* session = borrow.GetSession();
    if (!session)
        return;
    if (!CVDBAdmin(session).SetSessionLimit(m_working.limit)) {
        const std::wstring reason = CKezDbServerBase::GetErrorStringFromLastDBERROR(session, false);
        AfxMessageBox((L"Sorry,\nthe new session limit could not be set.\n\nReason:\n" + reason).c_str());
        return;
    }
    m_limits->limit = m_working.limit;
    EndDialog(IDOK);
}
