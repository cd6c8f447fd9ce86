/*
 * Lets the user edit the defaults for copying files directly between servers. Opening the page
 * builds the controls, copies the current set into m_options and shows it; from then on a click or
 * selection writes its one option into that copy and has the page's state judged again. The
 * current set changes when OnApply hands the copy to the options object. The handlers for the
 * options stay idle until m_bShown is set, so loading the page cannot be mistaken for input.
 */
#include "gui/preferences/PropPageOptionsGeneralDDC.h"

#include "base/options/KezDbManagerOptions.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/preferences/OptionsPageHelpers.h"

namespace {

using kez::preferences::CreatePageControl;

// Gives a reference to the current set, not a copy, so a comparison made after an apply sees what
// the options object holds by then. Nothing is tested for null: the set must exist before the page
// is shown.
COptionsGeneralDDC& CurrentDDC()
{
    return *CKezDbManagerOptions::Instance()->GetDDCOptions();
}

// The copy modes in list order, with the stored value of each.
struct SCopyMode
{
    const wchar_t* text;
    int mode;
};
// The stored number travels with its entry as item data, so list position and stored value are
// independent: position 0 stores 2 and position 2 stores 1. Entries can be reordered here without
// changing what a stored mode means.
constexpr SCopyMode kCopyModes[] = {
    {L"Rebuild original structure", 2},
    {L"Rebuild structure under target folder", 3},
    {L"Copy to target folder only", 1},
};

} // namespace

BEGIN_MESSAGE_MAP(CPropPageOptionsGeneralDDC, CPropPageOptionsBase)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsGeneralDDC::IDC_CB_COPY_MODE,
           &CPropPageOptionsGeneralDDC::OnCbnSelchangeCopyMode)
ON_COMMAND(CPropPageOptionsGeneralDDC::IDC_CB_OVERWRITE, &CPropPageOptionsGeneralDDC::OnBnClickedOverwrite)
ON_COMMAND(CPropPageOptionsGeneralDDC::IDC_CB_OVERWRITE_REFERENCES,
           &CPropPageOptionsGeneralDDC::OnBnClickedOverwriteReferences)
ON_COMMAND(CPropPageOptionsGeneralDDC::IDC_CB_SOURCE_OWNER, &CPropPageOptionsGeneralDDC::OnBnClickedSourceOwner)
ON_COMMAND(CPropPageOptionsGeneralDDC::IDC_CB_CREATION_DATE, &CPropPageOptionsGeneralDDC::OnBnClickedCreationDate)
ON_COMMAND(CPropPageOptionsGeneralDDC::IDC_CB_MODIFICATION_DATE,
           &CPropPageOptionsGeneralDDC::OnBnClickedModificationDate)
ON_COMMAND(CPropPageOptionsGeneralDDC::IDC_RB_SERVERS_FILES, &CPropPageOptionsGeneralDDC::OnBnClickedServersFiles)
ON_COMMAND(CPropPageOptionsGeneralDDC::IDC_RB_FILES_SERVERS, &CPropPageOptionsGeneralDDC::OnBnClickedFilesServers)
ON_COMMAND(CPropPageOptionsGeneralDDC::IDC_PB_SET_DEFAULTS, &CPropPageOptionsGeneralDDC::OnBnClickedSetDefaults)
END_MESSAGE_MAP()

CPropPageOptionsGeneralDDC::CPropPageOptionsGeneralDDC()
    : CPropPageOptionsBase(IDD, L"General::Deploy Direct Copy", kTreeIcon), m_options(HKEY_CURRENT_USER)
{
    // In the same dialog units as the control positions below. "Set defaults" ends at 236 + 57 =
    // 293 across, which leaves a margin of 7 on the right, and at 157 + 14 = 171 down, 5 above the
    // bottom edge.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 176);
}

CPropPageOptionsGeneralDDC::~CPropPageOptionsGeneralDDC() = default;

void CPropPageOptionsGeneralDDC::CreateControls()
{
    CreatePageControl(m_gbBehavior, *this, L"Button", L"Default 'Behavior options'", 0, IDC_GB_BEHAVIOR, 7, 7, 286, 98);
    m_cbCopyMode.Create(L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                        ::DialogUnitsToPixels(14, 20, 170, 60), this, IDC_CB_COPY_MODE);
    CreatePageControl(m_cbOverwrite, *this, L"Button", L"Overwrite existing objects", kCheck, IDC_CB_OVERWRITE, 14, 38,
                      170, 10);
    CreatePageControl(m_cbOverwriteReferences, *this, L"Button", L"Overwrite existing references", kCheck,
                      IDC_CB_OVERWRITE_REFERENCES, 14, 51, 170, 10);
    CreatePageControl(m_cbSourceOwner, *this, L"Button", L"Overwrite owner", kCheck, IDC_CB_SOURCE_OWNER, 14, 64, 170,
                      10);
    CreatePageControl(m_cbCreationDate, *this, L"Button", L"Overwrite creation date", kCheck, IDC_CB_CREATION_DATE, 14,
                      77, 272, 10);
    CreatePageControl(m_cbModificationDate, *this, L"Button", L"Overwrite modification date", kCheck,
                      IDC_CB_MODIFICATION_DATE, 14, 90, 272, 10);
    CreatePageControl(m_gbMultiServer, *this, L"Button", L"Default 'Multi-server processing options'", 0,
                      IDC_GB_MULTI_SERVER, 7, 111, 286, 42);
    // WS_GROUP starts the radio group here. The second button goes without it and so joins this
    // group, which is what makes the two automatic radio buttons clear each other.
    CreatePageControl(m_rbServersFiles, *this, L"Button",
                      L"Deploy all files to the first server, then to the second, and so on",
                      WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, IDC_RB_SERVERS_FILES, 14, 124, 272, 10);
    CreatePageControl(m_rbFilesServers, *this, L"Button",
                      L"Deploy one file to all servers, then another file, and so on", BS_AUTORADIOBUTTON,
                      IDC_RB_FILES_SERVERS, 14, 137, 272, 10);
    CreatePageControl(m_pbSetDefaults, *this, L"Button", L"Set defaults", WS_TABSTOP, IDC_PB_SET_DEFAULTS, 236, 157, 57,
                      14);
}

BOOL CPropPageOptionsGeneralDDC::OnInitDialog()
{
    // AddAnchor finds controls by their id, so they have to be created before the anchors are set.
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();

    AddAnchor(IDC_GB_BEHAVIOR, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_CB_COPY_MODE, TOP_LEFT);
    AddAnchor(IDC_CB_OVERWRITE, TOP_LEFT);
    AddAnchor(IDC_CB_OVERWRITE_REFERENCES, TOP_LEFT);
    AddAnchor(IDC_CB_SOURCE_OWNER, TOP_LEFT);
    AddAnchor(IDC_CB_CREATION_DATE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_CB_MODIFICATION_DATE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_GB_MULTI_SERVER, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_RB_SERVERS_FILES, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_RB_FILES_SERVERS, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_PB_SET_DEFAULTS, BOTTOM_RIGHT);

    m_options = CurrentDDC();
    m_pbSetDefaults.EnableWindow(m_options != COptionsGeneralDDC(HKEY_CURRENT_USER) ? TRUE : FALSE);
    for (const SCopyMode& mode : kCopyModes) {
        const int index = m_cbCopyMode.AddString(mode.text);
        m_cbCopyMode.SetItemData(index, static_cast<DWORD_PTR>(mode.mode));
    }
    UpdateControls();
    // Set last: the selection and check handlers return early while it is false, so filling the
    // list and setting the boxes above cannot write into the working copy.
    m_bShown = true;
    return TRUE;
}

void CPropPageOptionsGeneralDDC::UpdateControls()
{
    // A stored mode that no entry has leaves the selection as it is.
    const int mode = m_options.GetValue<int>(COptionsGeneralDDC::idDefaultCopyMode);
    // Looks for the entry by its item data rather than by position: a stored 3 selects index 1.
    for (int index = m_cbCopyMode.GetCount() - 1; index >= 0; --index) {
        if (static_cast<int>(m_cbCopyMode.GetItemData(index)) == mode) {
            m_cbCopyMode.SetCurSel(index);
            break;
        }
    }
    const auto check = [this](CCheckButton& box, unsigned int optionId) {
        box.SetCheck(m_options.GetValue<bool>(optionId) ? BST_CHECKED : BST_UNCHECKED);
    };
    check(m_cbOverwrite, COptionsGeneralDDC::idDefaultUseOverwrite);
    check(m_cbOverwriteReferences, COptionsGeneralDDC::idDefaultUseOverwriteReferences);
    check(m_cbSourceOwner, COptionsGeneralDDC::idDefaultUseSourceOwner);
    check(m_cbCreationDate, COptionsGeneralDDC::idDefaultOverwriteCreationDate);
    check(m_cbModificationDate, COptionsGeneralDDC::idDefaultOverwriteModificationDate);
    // One option drives both radio buttons, the second as the opposite of the first, so exactly
    // one of them ends up checked.
    const bool serversFiles = m_options.GetValue<bool>(COptionsGeneralDDC::idDefaultMultiServerProcessingServersFiles);
    m_rbServersFiles.SetCheck(serversFiles ? BST_CHECKED : BST_UNCHECKED);
    m_rbFilesServers.SetCheck(serversFiles ? BST_UNCHECKED : BST_CHECKED);
}

// The two comparisons are independent. With a stored set that differs from the defaults and no
// edit made, "Set defaults" is enabled while the page counts as unmodified; undoing an edit by
// hand clears the modified state again.
void CPropPageOptionsGeneralDDC::UpdateState()
{
    m_pbSetDefaults.EnableWindow(m_options != COptionsGeneralDDC(HKEY_CURRENT_USER) ? TRUE : FALSE);
    SetModified(m_options != CurrentDDC() ? TRUE : FALSE);
}

void CPropPageOptionsGeneralDDC::OnCbnSelchangeCopyMode()
{
    if (!m_bShown)
        return;
    const int index = m_cbCopyMode.GetCurSel();
    // Without a selection, as after a stored mode that no entry has, the option keeps its value.
    if (index == CB_ERR)
        return;
    m_options.SetOptionValue<int>(COptionsGeneralDDC::idDefaultCopyMode,
                                  static_cast<int>(m_cbCopyMode.GetItemData(index)));
    UpdateState();
}

void CPropPageOptionsGeneralDDC::StoreCheck(const CCheckButton& check, unsigned int optionId)
{
    if (!m_bShown)
        return;
    m_options.SetOptionValue<bool>(optionId, check.GetCheck() == BST_CHECKED);
    UpdateState();
}

void CPropPageOptionsGeneralDDC::OnBnClickedOverwrite()
{
    StoreCheck(m_cbOverwrite, COptionsGeneralDDC::idDefaultUseOverwrite);
}

void CPropPageOptionsGeneralDDC::OnBnClickedOverwriteReferences()
{
    StoreCheck(m_cbOverwriteReferences, COptionsGeneralDDC::idDefaultUseOverwriteReferences);
}

void CPropPageOptionsGeneralDDC::OnBnClickedSourceOwner()
{
    StoreCheck(m_cbSourceOwner, COptionsGeneralDDC::idDefaultUseSourceOwner);
}

void CPropPageOptionsGeneralDDC::OnBnClickedCreationDate()
{
    StoreCheck(m_cbCreationDate, COptionsGeneralDDC::idDefaultOverwriteCreationDate);
}

void CPropPageOptionsGeneralDDC::OnBnClickedModificationDate()
{
    StoreCheck(m_cbModificationDate, COptionsGeneralDDC::idDefaultOverwriteModificationDate);
}

void CPropPageOptionsGeneralDDC::OnBnClickedServersFiles()
{
    if (!m_bShown)
        return;
    m_options.SetOptionValue<bool>(COptionsGeneralDDC::idDefaultMultiServerProcessingServersFiles,
                                   m_rbServersFiles.GetCheck() == BST_CHECKED);
    UpdateState();
}

void CPropPageOptionsGeneralDDC::OnBnClickedFilesServers()
{
    if (!m_bShown)
        return;
    // The option says "servers first", so this button stores the reverse of its own state: checked
    // stores false.
    m_options.SetOptionValue<bool>(COptionsGeneralDDC::idDefaultMultiServerProcessingServersFiles,
                                   m_rbFilesServers.GetCheck() != BST_CHECKED);
    UpdateState();
}

void CPropPageOptionsGeneralDDC::OnBnClickedSetDefaults()
{
    // Replaces the working copy alone; the current set stays as it is until the page is applied.
    // The controls are refreshed from the new copy before the state is judged.
    m_options = COptionsGeneralDDC(HKEY_CURRENT_USER);
    UpdateControls();
    UpdateState();
}

BOOL CPropPageOptionsGeneralDDC::OnApply()
{
    if (!IsApplyEnabled())
        return TRUE;
    // The Apply button belongs to the whole sheet and may be enabled because of another page, so
    // this page also checks for a difference of its own. Having nothing to store counts as
    // success.
    if (m_options == CurrentDDC())
        return TRUE;
    CKezDbManagerOptions::Instance()->SetOptionsGeneralDDC(m_options);
    return TRUE;
}
