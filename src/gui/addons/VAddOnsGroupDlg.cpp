/*
 * Lets the user name a template group and keeps title, error line and OK button in step with the
 * text. OnCreate refuses to open without a group, OnInitDialog builds the controls and puts in the
 * current name, and from then on OnEnChangeEdName carries each change into the edited copy before
 * it judges the name. The OK button's enabled state is the single record of that judgement, and
 * OnBnClickedPbOK relies on it.
 */
#include "gui/addons/VAddOnsGroupDlg.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/MessageMap.h"

#include <QPushButton>

BEGIN_MESSAGE_MAP(CVAddOnsGroupDlg, CResizableDialog)
ON_WM_CREATE()
ON_CONTROL(EN_CHANGE, CVAddOnsGroupDlg::IDC_ED_NAME, &CVAddOnsGroupDlg::OnEnChangeEdName)
ON_COMMAND(IDOK, &CVAddOnsGroupDlg::OnBnClickedPbOK)
END_MESSAGE_MAP()

CVAddOnsGroupDlg::CVAddOnsGroupDlg(const CVQZTemplateGroup* group, const std::set<std::wstring>* names, CWnd* parent)
    : CResizableDialog(IDD, parent), m_pGivenGroup(group),
      m_pEditedGroup(group ? std::make_unique<CVQZTemplateGroup>(*group) : nullptr)
{
    // A null pointer leaves the set empty, so no name counts as a duplicate.
    if (names)
        m_setExistingNames = *names;
    m_strCaption = L"Add add-on group";
    // Matches the layout in CreateControls with a margin of 7 units: the edit field ends at 40 +
    // 183 = 223 and the buttons at 41 + 14 = 55.
    const RECT size = ::DialogUnitsToPixels(0, 0, 230, 62);
    m_rcInitial = RECT{0, 0, size.right - size.left, size.bottom - size.top};
}

CVAddOnsGroupDlg::~CVAddOnsGroupDlg() = default;

void CVAddOnsGroupDlg::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

// Returning -1 cancels the window's creation. OnInitDialog and UpdateOKButton rely on this when
// they use the edited group without a null test.
int CVAddOnsGroupDlg::OnCreate(LPCREATESTRUCT)
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsGroupDlg::OnCreate");
    return m_pEditedGroup ? 0 : -1;
}

void CVAddOnsGroupDlg::CreateControls()
{
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kTab = kChild | WS_TABSTOP;
    const auto make = [this](CWnd& wnd, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y,
                             int cx, int cy) {
        wnd.Create(cls, text, style, ::DialogUnitsToPixels(x, y, cx, cy), this, static_cast<UINT>(id));
    };
    make(m_stName, L"Static", L"Name:", kChild | SS_LEFT, IDC_ST_NAME, 7, 9, 30, 8);
    make(m_edName, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_NAME, 40, 7, 183, 12);
    // Made without WS_VISIBLE: the line appears only once a duplicate name is found.
    make(m_stError, L"Static", L"Error:", WS_CHILD | SS_LEFT, IDC_ST_ERROR, 7, 26, 216, 8);
    make(m_pbOK, L"Button", L"&OK", kTab, IDOK, 119, 41, 50, 14);
    make(m_pbCancel, L"Button", L"&Cancel", kTab, IDCANCEL, 173, 41, 50, 14);
    if (QPushButton* ok = m_pbOK.Button())
        ok->setDefault(true);
}

BOOL CVAddOnsGroupDlg::OnInitDialog()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsGroupDlg::OnInitDialog");
    CResizableDialog::OnInitDialog();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    CreateControls();

    // Setting a text raises the change notification that sets title, OK and error line; an
    // empty name changes nothing, so the rule runs here.
    const std::wstring name = kez::utils::Utf8ToWide(m_pEditedGroup->GetName());
    m_edName.SetWindowText(name.c_str());
    if (name.empty())
        OnEnChangeEdName();

    m_stError.SetTextBlinkColors(kErrorColor, CErrorLine::kDefaultColor);
    // Blinking is started once, also while the line is hidden; OnEnChangeEdName only shows or
    // hides it.
    m_stError.StartTextBlink(kBlinkPeriod);

    // Anchors refer to the controls by id, so they come after CreateControls. The name field grows
    // with the width, the error line and buttons follow the bottom edge.
    AddAnchor(IDC_ST_NAME, TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_ED_NAME, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_ERROR, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT);
    return TRUE;
}

void CVAddOnsGroupDlg::OnEnChangeEdName()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsGroupDlg::OnEnChangeEdName");
    if (!m_pEditedGroup)
        return;
    std::wstring text;
    m_edName.GetWindowText(text);
    // Stored before the button is updated, because UpdateOKButton reads the name from the edited
    // copy and not from the field.
    m_pEditedGroup->SetName(kez::utils::WideToUtf8(text));

    if (text.empty())
        m_pbOK.EnableWindow(FALSE);
    else
        UpdateOKButton();

    // A null id marks a group not stored yet. The given group is read through the caller's
    // pointer, so it has to live as long as the dialog.
    std::wstring title = m_pGivenGroup && m_pGivenGroup->GetID().IsNull() ? L"Create " : L"Modify ";
    title += L"add-on group";
    if (!text.empty())
        title += L" '" + text + L"'";
    SetWindowText(title.c_str());

    if (m_setExistingNames.contains(text)) {
        m_stError.SetWindowText(L"ERROR: Duplicate add-on group name!");
        m_stError.ShowWindow(SW_SHOW);
    } else {
        m_stError.ShowWindow(SW_HIDE);
    }
}

void CVAddOnsGroupDlg::UpdateOKButton()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsGroupDlg::UpdateOKButton");
    const std::wstring name = kez::utils::Utf8ToWide(m_pEditedGroup->GetName());
    // Compares with the group as given: changing 'Tools' to 'Tools2' enables OK, typing 'Tools'
    // again disables it.
    const bool changed = !m_pGivenGroup || !(*m_pEditedGroup == *m_pGivenGroup);
    m_pbOK.EnableWindow(!m_setExistingNames.contains(name) && !name.empty() && changed ? TRUE : FALSE);
}

void CVAddOnsGroupDlg::OnBnClickedPbOK()
{
    KEZ_FUNCTION_TRACE(L"CVAddOnsGroupDlg::OnBnClickedPbOK");
    // Enter sends IDOK also while OK is disabled; only a name OK accepts ends the dialog.
    if (!m_pbOK.IsWindowEnabled())
        return;
    EndDialog(IDOK);
}
