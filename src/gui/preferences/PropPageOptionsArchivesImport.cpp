#include "gui/preferences/PropPageOptionsArchivesImport.h"

#include "base/options/KezDbManagerOptions.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/preferences/OptionsPageHelpers.h"

#include <string>

namespace {

using kez::preferences::CreatePageControl;
using ArchivesImport = COptionsArchivesImport;

ArchivesImport& CurrentArchivesImport()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsArchivesImport();
}

ArchivesImport FreshArchivesImport()
{
    return ArchivesImport(HKEY_CURRENT_USER);
}

// The entries of a list in their order, with the stored value of each.
struct SListEntry
{
    const wchar_t* text;
    int value;
};
constexpr SListEntry kImportModes[] = {
    {L"Rebuild original structure", ArchivesImport::g_nImportModeRebuildOriginalStructure},
    {L"Rebuild structure under target folder", ArchivesImport::g_nImportModeRebuildStructureUnderTargetFolder},
    {L"Copy to target folder only", ArchivesImport::g_nImportModeCopyToTargetFolderOnly},
};
constexpr SListEntry kOverwriteModes[] = {
    {L"Overwrite", ArchivesImport::g_nOverwriteModeOverwrite},
    {L"Duplicate", ArchivesImport::g_nOverwriteModeDuplicate},
    {L"Skip", ArchivesImport::g_nOverwriteModeSkip},
};

// The last entry of the list holding the value is selected; none keeps the selection.
void SelectValue(CComboBox& list, int value)
{
    for (int index = list.GetCount() - 1; index >= 0; --index) {
        if (static_cast<int>(list.GetItemData(index)) == value) {
            list.SetCurSel(index);
            return;
        }
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CPropPageOptionsArchivesImport, CPropPageOptionsBase)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_CB_OVERWRITE_BY_NAME,
           &CPropPageOptionsArchivesImport::OnBnClickedOverwriteByName)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_CB_FORCE_LINK_NAMES,
           &CPropPageOptionsArchivesImport::OnBnClickedForceLinkNames)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_CB_TRY_CONTINUE, &CPropPageOptionsArchivesImport::OnBnClickedTryContinue)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_CB_KEEP_CREATE_DATE,
           &CPropPageOptionsArchivesImport::OnBnClickedKeepCreateDate)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_CB_KEEP_OWNER, &CPropPageOptionsArchivesImport::OnBnClickedKeepOwner)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_CB_KEEP_NAMES, &CPropPageOptionsArchivesImport::OnBnClickedKeepNames)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_CB_KEEP_ACCESS_RIGHTS,
           &CPropPageOptionsArchivesImport::OnBnClickedKeepAccessRights)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_CB_IMPORT_ADD_ONS,
           &CPropPageOptionsArchivesImport::OnBnClickedImportAddOns)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_CB_IMPORT_KEYWORDS,
           &CPropPageOptionsArchivesImport::OnBnClickedImportKeywords)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_CB_KEEP_MODIFY_DATE,
           &CPropPageOptionsArchivesImport::OnBnClickedKeepModifyDate)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsArchivesImport::IDC_CB_IMPORT_MODE,
           &CPropPageOptionsArchivesImport::OnCbnSelchangeImportMode)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsArchivesImport::IDC_CB_OVERWRITE_MODE,
           &CPropPageOptionsArchivesImport::OnCbnSelchangeOverwriteMode)
ON_COMMAND(CPropPageOptionsArchivesImport::IDC_PB_SET_DEFAULTS, &CPropPageOptionsArchivesImport::OnBnClickedSetDefaults)
END_MESSAGE_MAP()

CPropPageOptionsArchivesImport::CPropPageOptionsArchivesImport()
    : CPropPageOptionsBase(IDD, L"Archives::Import", kTreeIcon), m_options(HKEY_CURRENT_USER)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 214);
}

CPropPageOptionsArchivesImport::~CPropPageOptionsArchivesImport() = default;

void CPropPageOptionsArchivesImport::CreateControls()
{
    CreatePageControl(m_gbDefaults, *this, L"Button", L"Default settings...", 0, IDC_GB_DEFAULTS, 7, 7, 286, 64);
    CreatePageControl(m_stImportMode, *this, L"Static", L"Import mode:", SS_LEFT, IDC_ST_IMPORT_MODE, 14, 22, 70, 8);
    m_cbImportMode.Create(L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                          ::DialogUnitsToPixels(88, 20, 170, 60), this, IDC_CB_IMPORT_MODE);
    CreatePageControl(m_stOverwriteMode, *this, L"Static", L"Overwrite mode:", SS_LEFT, IDC_ST_OVERWRITE_MODE, 14, 38,
                      70, 8);
    m_cbOverwriteMode.Create(L"ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                             ::DialogUnitsToPixels(88, 36, 170, 60), this, IDC_CB_OVERWRITE_MODE);
    CreatePageControl(m_cbForceLinkNames, *this, L"Button", L"Force link name creation", kCheck,
                      IDC_CB_FORCE_LINK_NAMES, 14, 54, 170, 10);
    CreatePageControl(m_cbOverwriteByName, *this, L"Button", L"", kCheck, IDC_CB_OVERWRITE_BY_NAME, 190, 54, 40, 10);
    CreatePageControl(m_cbTryContinue, *this, L"Button", L"", kCheck, IDC_CB_TRY_CONTINUE, 236, 54, 40, 10);
    CreatePageControl(m_gbImport, *this, L"Button", L"Import...", 0, IDC_GB_IMPORT, 7, 77, 286, 112);
    struct SBox
    {
        CCheckButton& box;
        const wchar_t* text;
        UINT id;
    };
    const SBox boxes[] = {
        {m_cbKeepOwner, L"Overwrite owner", IDC_CB_KEEP_OWNER},
        {m_cbKeepCreateDate, L"Overwrite creation date", IDC_CB_KEEP_CREATE_DATE},
        {m_cbKeepNames, L"Overwrite name", IDC_CB_KEEP_NAMES},
        {m_cbKeepModifyDate, L"Overwrite modification date", IDC_CB_KEEP_MODIFY_DATE},
        {m_cbKeepAccessRights, L"Overwrite access rights", IDC_CB_KEEP_ACCESS_RIGHTS},
        {m_cbImportAddOns, L"Import add-ons", IDC_CB_IMPORT_ADD_ONS},
        {m_cbImportKeywords, L"Import keywords", IDC_CB_IMPORT_KEYWORDS},
    };
    int y = 91;
    for (const SBox& box : boxes) {
        CreatePageControl(box.box, *this, L"Button", box.text, kCheck, box.id, 14, y, 200, 10);
        y += 13;
    }
    CreatePageControl(m_pbSetDefaults, *this, L"Button", L"Set defaults", WS_TABSTOP, IDC_PB_SET_DEFAULTS, 236, 194, 57,
                      14);
}

BOOL CPropPageOptionsArchivesImport::OnInitDialog()
{
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();
    AddAnchor(IDC_GB_DEFAULTS, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_GB_IMPORT, TOP_LEFT, TOP_RIGHT);
    for (UINT id : {IDC_ST_IMPORT_MODE, IDC_CB_IMPORT_MODE, IDC_ST_OVERWRITE_MODE, IDC_CB_OVERWRITE_MODE,
                    IDC_CB_OVERWRITE_BY_NAME, IDC_CB_FORCE_LINK_NAMES, IDC_CB_TRY_CONTINUE, IDC_CB_KEEP_OWNER,
                    IDC_CB_KEEP_CREATE_DATE, IDC_CB_KEEP_NAMES, IDC_CB_KEEP_MODIFY_DATE, IDC_CB_KEEP_ACCESS_RIGHTS,
                    IDC_CB_IMPORT_ADD_ONS, IDC_CB_IMPORT_KEYWORDS})
        AddAnchor(id, TOP_LEFT);
    AddAnchor(IDC_PB_SET_DEFAULTS, BOTTOM_RIGHT);
    return TRUE;
}

void CPropPageOptionsArchivesImport::DoDataExchange(CDataExchange* pDX)
{
    CPropPageOptionsBase::DoDataExchange(pDX);
}

std::unique_ptr<CToolTipCtrl> CPropPageOptionsArchivesImport::CreateToolTip()
{
    auto tip = std::make_unique<CToolTipCtrl>();
    if (!tip->Create(this))
        return nullptr;
    return tip;
}

void CPropPageOptionsArchivesImport::FillLists()
{
    for (const SListEntry& entry : kImportModes)
        m_cbImportMode.SetItemData(m_cbImportMode.AddString(entry.text), static_cast<DWORD_PTR>(entry.value));
    for (const SListEntry& entry : kOverwriteModes)
        m_cbOverwriteMode.SetItemData(m_cbOverwriteMode.AddString(entry.text), static_cast<DWORD_PTR>(entry.value));
}

void CPropPageOptionsArchivesImport::AddToolTips()
{
    m_toolTip = CreateToolTip();
    if (!m_toolTip)
        return;
    m_toolTip->SetMaxTipWidth(kMaxTipWidth);
    m_toolTip->SetTitle(TTI_INFO, L"Info");
    const auto add = [this](CCheckButton& box, const wchar_t* tail) {
        std::wstring label;
        box.GetWindowText(label);
        m_toolTip->AddTool(&box, (L"'" + label + tail).c_str());
    };
    add(m_cbKeepNames, kTipTailKeepNames);
    add(m_cbForceLinkNames, kTipTailForceLinkNames);
}

BOOL CPropPageOptionsArchivesImport::OnSetActive()
{
    const BOOL active = CPropPageOptionsBase::OnSetActive();
    if (m_bActivated || !GetSafeHwnd())
        return active;
    m_bActivated = true;
    m_cbOverwriteByName.ShowWindow(SW_HIDE);
    m_cbTryContinue.ShowWindow(SW_HIDE);
    FillLists();
    AddToolTips();
    m_options = CurrentArchivesImport();
    UpdateControls();
    m_pbSetDefaults.EnableWindow(m_options != FreshArchivesImport() ? TRUE : FALSE);
    return active;
}

void CPropPageOptionsArchivesImport::UpdateControls()
{
    SelectValue(m_cbImportMode, m_options.GetValue<int>(ArchivesImport::idDefaultImportMode));
    SelectValue(m_cbOverwriteMode, m_options.GetValue<int>(ArchivesImport::idDefaultOverwriteMode));
    const auto check = [this](CCheckButton& box, unsigned int optionId) {
        box.SetCheck(static_cast<int>(m_options.GetValue<bool>(optionId) ? BST_CHECKED : BST_UNCHECKED));
    };
    check(m_cbOverwriteByName, ArchivesImport::idDefaultOverwriteByName);
    check(m_cbForceLinkNames, ArchivesImport::idDefaultForceLinkNameCreation);
    check(m_cbTryContinue, ArchivesImport::idDefaultTryContinueAfterError);
    check(m_cbKeepNames, ArchivesImport::idDefaultKeepOldNames);
    check(m_cbKeepCreateDate, ArchivesImport::idDefaultKeepCreateDate);
    check(m_cbKeepModifyDate, ArchivesImport::idDefaultKeepModifyDate);
    check(m_cbKeepOwner, ArchivesImport::idDefaultKeepFileOwner);
    check(m_cbKeepAccessRights, ArchivesImport::idDefaultKeepAccessRights);
    check(m_cbImportAddOns, ArchivesImport::idDefaultImportAddOns);
    check(m_cbImportKeywords, ArchivesImport::idDefaultImportKeywords);
    UpdateData(FALSE);
}

void CPropPageOptionsArchivesImport::UpdateState()
{
    m_pbSetDefaults.EnableWindow(m_options != FreshArchivesImport() ? TRUE : FALSE);
    SetModified(m_options != CurrentArchivesImport() ? TRUE : FALSE);
}

void CPropPageOptionsArchivesImport::StoreCheck(const CCheckButton& check, unsigned int optionId)
{
    if (!m_bActivated)
        return;
    m_options.SetOptionValue<bool>(optionId, check.GetCheck() == BST_CHECKED);
    UpdateState();
}

void CPropPageOptionsArchivesImport::StoreSelection(const CComboBox& list, unsigned int optionId)
{
    if (!m_bActivated)
        return;
    const int index = list.GetCurSel();
    if (index == CB_ERR)
        return;
    m_options.SetOptionValue<int>(optionId, static_cast<int>(list.GetItemData(index)));
    UpdateState();
}

void CPropPageOptionsArchivesImport::OnBnClickedOverwriteByName()
{
    StoreCheck(m_cbOverwriteByName, ArchivesImport::idDefaultOverwriteByName);
}

void CPropPageOptionsArchivesImport::OnBnClickedForceLinkNames()
{
    StoreCheck(m_cbForceLinkNames, ArchivesImport::idDefaultForceLinkNameCreation);
}

void CPropPageOptionsArchivesImport::OnBnClickedTryContinue()
{
    StoreCheck(m_cbTryContinue, ArchivesImport::idDefaultTryContinueAfterError);
}

void CPropPageOptionsArchivesImport::OnBnClickedKeepCreateDate()
{
    StoreCheck(m_cbKeepCreateDate, ArchivesImport::idDefaultKeepCreateDate);
}

void CPropPageOptionsArchivesImport::OnBnClickedKeepOwner()
{
    StoreCheck(m_cbKeepOwner, ArchivesImport::idDefaultKeepFileOwner);
}

void CPropPageOptionsArchivesImport::OnBnClickedKeepNames()
{
    StoreCheck(m_cbKeepNames, ArchivesImport::idDefaultKeepOldNames);
}

void CPropPageOptionsArchivesImport::OnBnClickedKeepAccessRights()
{
    StoreCheck(m_cbKeepAccessRights, ArchivesImport::idDefaultKeepAccessRights);
}

void CPropPageOptionsArchivesImport::OnBnClickedImportAddOns()
{
    StoreCheck(m_cbImportAddOns, ArchivesImport::idDefaultImportAddOns);
}

void CPropPageOptionsArchivesImport::OnBnClickedImportKeywords()
{
    StoreCheck(m_cbImportKeywords, ArchivesImport::idDefaultImportKeywords);
}

void CPropPageOptionsArchivesImport::OnBnClickedKeepModifyDate()
{
    StoreCheck(m_cbKeepModifyDate, ArchivesImport::idDefaultKeepModifyDate);
}

void CPropPageOptionsArchivesImport::OnCbnSelchangeImportMode()
{
    StoreSelection(m_cbImportMode, ArchivesImport::idDefaultImportMode);
}

void CPropPageOptionsArchivesImport::OnCbnSelchangeOverwriteMode()
{
    StoreSelection(m_cbOverwriteMode, ArchivesImport::idDefaultOverwriteMode);
}

void CPropPageOptionsArchivesImport::OnBnClickedSetDefaults()
{
    m_options = FreshArchivesImport();
    UpdateControls();
    m_pbSetDefaults.EnableWindow(FALSE);
    SetModified(m_options != CurrentArchivesImport() ? TRUE : FALSE);
}

BOOL CPropPageOptionsArchivesImport::PreTranslateMessage(MSG* pMsg)
{
    if (m_toolTip && pMsg)
        m_toolTip->RelayEvent(pMsg);
    return CPropPageOptionsBase::PreTranslateMessage(pMsg);
}

BOOL CPropPageOptionsArchivesImport::OnApply()
{
    if (!IsApplyEnabled())
        return TRUE;
    if (m_options != CurrentArchivesImport())
        CKezDbManagerOptions::Instance()->SetOptionsArchivesImport(m_options);
    return TRUE;
}
