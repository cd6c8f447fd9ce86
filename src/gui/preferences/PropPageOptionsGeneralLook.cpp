/*
 * Shows and edits a working copy of the look options, and stores it on apply. Opening the page
 * copies the stored set into m_options, fills the style list and shows the copy. After that the
 * control handlers write into the copy, and UpdateState compares it with the defaults and with the
 * stored set. m_bShown holds the handlers off until the controls are filled.
 */
#include "gui/preferences/PropPageOptionsGeneralLook.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/preferences/LookApplier.h"

namespace {

using kez::preferences::CreatePageControl;

// Asks the manager on each call, so a comparison made after an apply uses the set that is stored
// by then.
COptionsGeneralLook& CurrentLook()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsGeneralLook();
}

// The styles in list order; the entry's data is the stored style.
constexpr const wchar_t* kStyles[] = {
    L"Windows 2000",       L"Office XP",          L"Windows XP",          L"Office 2003",
    L"Visual Studio 2005", L"Office 2007 - Blue", L"Office 2007 - Black", L"Office 2007 - Silver",
    L"Office 2007 - Aqua", L"Visual Studio 2008", L"Windows 7",
};

} // namespace

BEGIN_MESSAGE_MAP(CPropPageOptionsGeneralLook, CPropPageOptionsBase)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsGeneralLook::IDC_CB_VISUAL_STYLE,
           &CPropPageOptionsGeneralLook::OnCbnSelchangeVisualStyle)
ON_COMMAND(CPropPageOptionsGeneralLook::IDC_CB_DOCKED_TAB_COLORS,
           &CPropPageOptionsGeneralLook::OnBnClickedDockedTabColors)
ON_COMMAND(CPropPageOptionsGeneralLook::IDC_PB_SET_DEFAULTS, &CPropPageOptionsGeneralLook::OnBnClickedSetDefaults)
END_MESSAGE_MAP()

CPropPageOptionsGeneralLook::CPropPageOptionsGeneralLook()
    : CPropPageOptionsBase(IDD, L"General::Look", kTreeIcon), m_options(HKEY_CURRENT_USER)
{
    // Leaves a margin of 7 dialog units: "Set defaults" ends at 236 + 57 = 293 of 300 across and
    // at 129 + 14 = 143 of 150 down.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 150);
}

CPropPageOptionsGeneralLook::~CPropPageOptionsGeneralLook() = default;

void CPropPageOptionsGeneralLook::CreateControls()
{
    CreatePageControl(m_gbAppearance, *this, L"Button", L"Visual appearance", 0, IDC_GB_APPEARANCE, 7, 7, 286, 52);
    CreatePageControl(m_stVisualStyle, *this, L"Static", L"Visual style:", SS_LEFT, IDC_ST_VISUAL_STYLE, 14, 22, 60, 8);
    // The height of 120 units includes the dropped-down list. There is no CBS_SORT, so the entries
    // stay in the order of kStyles.
    m_cbVisualStyle.Create(L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                           ::DialogUnitsToPixels(78, 20, 140, 120), this, IDC_CB_VISUAL_STYLE);
    CreatePageControl(m_cbDockedTabColors, *this, L"Button", L"Docking Tab Colors", WS_TABSTOP,
                      IDC_CB_DOCKED_TAB_COLORS, 14, 40, 272, 10);
    CreatePageControl(m_pbSetDefaults, *this, L"Button", L"Set defaults", WS_TABSTOP, IDC_PB_SET_DEFAULTS, 236, 129, 57,
                      14);
}

BOOL CPropPageOptionsGeneralLook::OnInitDialog()
{
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();

    AddAnchor(IDC_GB_APPEARANCE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ST_VISUAL_STYLE, TOP_LEFT);
    AddAnchor(IDC_CB_VISUAL_STYLE, TOP_LEFT);
    AddAnchor(IDC_CB_DOCKED_TAB_COLORS, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_PB_SET_DEFAULTS, BOTTOM_RIGHT);

    m_options = CurrentLook();
    m_pbSetDefaults.EnableWindow(m_options != COptionsGeneralLook(HKEY_CURRENT_USER) ? TRUE : FALSE);
    // Numbering starts at 1, so "Windows 2000" is stored as 1 and "Windows 7" as 11. A style
    // inserted in the middle of kStyles would shift the stored numbers of those after it.
    DWORD_PTR style = 1;
    for (const wchar_t* text : kStyles) {
        const int index = m_cbVisualStyle.AddString(text);
        m_cbVisualStyle.SetItemData(index, style++);
    }
    UpdateControls();
    // Set last, so that notifications during the filling are not taken for the user's choices.
    m_bShown = true;
    return TRUE;
}

void CPropPageOptionsGeneralLook::UpdateControls()
{
    const unsigned char style = m_options.GetValue<unsigned char>(COptionsGeneralLook::idVisualStyle);
    bool found = false;
    // Searches by item data, not by position: style 4 is found at index 3, "Office 2003".
    for (int index = m_cbVisualStyle.GetCount() - 1; index >= 0; --index) {
        if (m_cbVisualStyle.GetItemData(index) == style) {
            m_cbVisualStyle.SetCurSel(index);
            found = true;
            break;
        }
    }
    // A stored 0 or 12 would end here, as the entries carry 1 to 11.
    if (!found)
        KezDebug::ReportError(CVSourceLoc(L"Options\\PropPageOptionsGeneralLook", __LINE__), 1,
                              KezDebug::eFailedPostcondition, L"", true);
    m_cbDockedTabColors.SetCheck(m_options.GetValue<bool>(COptionsGeneralLook::idDockedTabColors) ? BST_CHECKED
                                                                                                  : BST_UNCHECKED);
}

// The two states are independent: defaults that are not applied yet grey the button while the page
// counts as modified.
void CPropPageOptionsGeneralLook::UpdateState()
{
    m_pbSetDefaults.EnableWindow(m_options != COptionsGeneralLook(HKEY_CURRENT_USER) ? TRUE : FALSE);
    SetModified(m_options != CurrentLook() ? TRUE : FALSE);
}

void CPropPageOptionsGeneralLook::OnCbnSelchangeVisualStyle()
{
    if (!m_bShown)
        return;
    const int index = m_cbVisualStyle.GetCurSel();
    // Without a selection there is no entry to read; the error value cast to unsigned char would
    // be stored as 255.
    if (index == CB_ERR)
        return;
    m_options.SetOptionValue<unsigned char>(COptionsGeneralLook::idVisualStyle,
                                            static_cast<unsigned char>(m_cbVisualStyle.GetItemData(index)));
    UpdateState();
}

void CPropPageOptionsGeneralLook::OnBnClickedDockedTabColors()
{
    if (!m_bShown)
        return;
    m_options.SetOptionValue<bool>(COptionsGeneralLook::idDockedTabColors,
                                   m_cbDockedTabColors.GetCheck() == BST_CHECKED);
    UpdateState();
}

void CPropPageOptionsGeneralLook::OnBnClickedSetDefaults()
{
    // Replaces the working copy alone; the stored set changes on apply. Setting the selection and
    // the check from code sends no change or click notification, so UpdateState has to be called
    // here.
    m_options = COptionsGeneralLook(HKEY_CURRENT_USER);
    UpdateControls();
    UpdateState();
}

BOOL CPropPageOptionsGeneralLook::OnApply()
{
    if (!IsApplyEnabled())
        return TRUE;
    if (m_options == CurrentLook())
        return TRUE;
    // ApplyVisualStyle takes no arguments, so the new options must be stored before the call.
    CKezDbManagerOptions::Instance()->SetOptionsGeneralLook(m_options);
    kez::preferences::GetLookApplier().ApplyVisualStyle();
    return TRUE;
}
