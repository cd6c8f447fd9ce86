/*
 * Runs the sheet page that edits the basic criteria of a deploy task's search: name or free text,
 * type, age limits, users or groups, and a folder. SetCriteria fills a loaded and an edited copy;
 * OnInitDialog shows the edited one, the handlers write changes back to it, and comparing the two
 * copies gives the label colours and the modified mark. The folder tree is read from the server
 * one level at a time, and WalkToFolder opens it down to the stored folder. Two switches decide
 * what is enabled: free text, which the page reports to the sheet, and search in add-ons, which it
 * is told of.
 */
#include "gui/tasks/PropPageDeploySearchBasic.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/Text.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/explore/search/SearchFolderTreeItems.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/tasks/DeployPageHelpers.h"
#include "gui/tasks/DeploySearchPageLayout.h"
#include "gui/tasks/PropPageDeploySearchAdvanced.h"
#include "gui/tasks/PropSheetDeploy.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using kez::search::FindServer;
using kez::search::InsertFolderRecordItem;
using kez::search::IsRealServer;
using kez::search::ItemRow;
using kez::search::SortChildrenByName;

using kez::preferences::CreatePageControl;

// ES_NUMBER only keeps other characters from being typed, so the range still has to be checked in
// DoDataExchange.
constexpr DWORD kCount = WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL;

// The enumeration of a folder's direct subfolders and projects.
constexpr std::uint32_t kSearchEnumRequest = 0x400046;
constexpr int kEnumFoldersAndProjects = 3;
constexpr int kEnumDepthChildren = 0;
constexpr int kImageFolder = 6;
constexpr int kImageOther = 18;
// Bounds the chain of parents that WalkToFolder collects, so that parents which form a loop cannot
// keep it running.
constexpr std::size_t kMaxFolderDepth = 10000;

// Two texts for the same label; SetFolderPrompt switches between them.
constexpr const wchar_t* kSearchInFolderText = L"Search in specified folder";
constexpr const wchar_t* kSpecifyAnotherFolderText = L"Specify another folder";

// The id becomes the item data of the type list and from there usTypeValue. The value 0 is taken
// by "Any type", so no entry may use it.
struct STypeEntry
{
    const wchar_t* name;
    std::uint16_t id;
};
constexpr STypeEntry kTypes[] = {
    {L"AUDIO_CLIP", 195},
    {L"BASE_FONT", 148},
    {L"FONT", 51},
    {L"FUSION_SHADER", 314},
    {L"GEOM", 50},
    {L"IMAGE", 49},
    {L"MATERIAL", 47},
    {L"MATERIAL_ADVANCED", 212},
    {L"MATERIAL_DEFINITION", 274},
    {L"SCENE", 48},
    {L"SHARED_MEMORY_MAP", 167},
    {L"SUBSTANCE", 256},
    {L"VIDEO_CLIP", 248},
};

struct SSearchUnitEntry
{
    const wchar_t* name;
    std::uint32_t unit;
};
// The unit goes into the item data, so the conversion in PostTimespanChanged does not depend on an
// entry's position.
constexpr SSearchUnitEntry kUnits[] = {
    {L"minute(s)", CPropPageDeploySearchBasic::eUnitMinute},
    {L"hour(s)", CPropPageDeploySearchBasic::eUnitHour},
    {L"day(s)", CPropPageDeploySearchBasic::eUnitDay},
    {L"week(s)", CPropPageDeploySearchBasic::eUnitWeek},
};

// A text's position is its where mode, because FillWhereCombo stores the index as item data.
// Reordering the texts would change what stored criteria mean.
constexpr const wchar_t* kWhereTexts[] = {
    L"Everywhere (objects and add-ons)",
    L"In objects (files/folders) only",
    L"In add-ons (metadata) only",
};

// An empty selection gives the fallback. The callers leave it at 0, which for types and users is
// the value of the "any" entry.
DWORD_PTR SelectedData(const CComboBox& combo, DWORD_PTR fallback = 0)
{
    const int selection = combo.GetCurSel();
    return selection == CB_ERR ? fallback : combo.GetItemData(selection);
}

} // namespace

BEGIN_MESSAGE_MAP(CPropPageDeploySearchBasic, CVPropPageBase)
ON_WM_DESTROY()
ON_CONTROL(CBN_SELCHANGE, CPropPageDeploySearchBasic::IDC_CB_FREETEXT,
           &CPropPageDeploySearchBasic::OnCbnSelchangeCbFreetext)
ON_CONTROL(EN_CHANGE, CPropPageDeploySearchBasic::IDC_ED_NAME, &CPropPageDeploySearchBasic::OnEnChangeEdName)
ON_CONTROL(CBN_SELCHANGE, CPropPageDeploySearchBasic::IDC_CB_TYPE, &CPropPageDeploySearchBasic::OnCbnSelchangeCbType)
ON_CONTROL(CBN_SELCHANGE, CPropPageDeploySearchBasic::IDC_CB_WHERE, &CPropPageDeploySearchBasic::OnCbnSelchangeCbWhere)
ON_CONTROL(kBnClicked, CPropPageDeploySearchBasic::IDC_CB_CREATED, &CPropPageDeploySearchBasic::OnBnClickedCbCreated)
ON_CONTROL(EN_CHANGE, CPropPageDeploySearchBasic::IDC_ED_CREATED, &CPropPageDeploySearchBasic::OnEnChangeEdCreated)
ON_CONTROL(CBN_SELCHANGE, CPropPageDeploySearchBasic::IDC_CB_CREATED_UNIT,
           &CPropPageDeploySearchBasic::OnSelchangeCbCreatedUnit)
ON_CONTROL(kBnClicked, CPropPageDeploySearchBasic::IDC_CB_MODIFIED, &CPropPageDeploySearchBasic::OnBnClickedCbModified)
ON_CONTROL(EN_CHANGE, CPropPageDeploySearchBasic::IDC_ED_MODIFIED, &CPropPageDeploySearchBasic::OnEnChangeEdModified)
ON_CONTROL(CBN_SELCHANGE, CPropPageDeploySearchBasic::IDC_CB_MODIFIED_UNIT,
           &CPropPageDeploySearchBasic::OnSelchangeCbModifiedUnit)
ON_CONTROL(kBnClicked, CPropPageDeploySearchBasic::IDC_CB_USE_GROUPS,
           &CPropPageDeploySearchBasic::OnBnClickedCbUseGroups)
ON_CONTROL(CBN_SELCHANGE, CPropPageDeploySearchBasic::IDC_CB_OWNED_BY,
           &CPropPageDeploySearchBasic::OnCbnSelchangeCbOwnedBy)
ON_CONTROL(CBN_SELCHANGE, CPropPageDeploySearchBasic::IDC_CB_MODIFIED_BY,
           &CPropPageDeploySearchBasic::OnCbnSelchangeCbModifiedBy)
ON_CONTROL(CBN_SELCHANGE, CPropPageDeploySearchBasic::IDC_CB_CHECKED_OUT_BY,
           &CPropPageDeploySearchBasic::OnCbnSelchangeCbCheckedOutBy)
ON_CONTROL(kBnClicked, CPropPageDeploySearchBasic::IDC_CB_SEARCH_IN_FOLDER,
           &CPropPageDeploySearchBasic::OnBnClickedCbSearchInFolder)
ON_CONTROL(kBnClicked, CPropPageDeploySearchBasic::IDC_CB_SEARCH_IN_SUBFOLDERS,
           &CPropPageDeploySearchBasic::OnBnClickedCbSearchInSubfolders)
ON_CONTROL(kBnClicked, CPropPageDeploySearchBasic::IDC_CB_IS_TO_SEE_ANALYZE,
           &CPropPageDeploySearchBasic::OnBnClickedCbIsToSeeAnalyze)
ON_NOTIFY(TVN_ITEMEXPANDING, CPropPageDeploySearchBasic::IDC_TC_FOLDERS,
          &CPropPageDeploySearchBasic::OnNotifyItemexpanding)
ON_NOTIFY(TVN_SELCHANGED, CPropPageDeploySearchBasic::IDC_TC_FOLDERS, &CPropPageDeploySearchBasic::OnNotifySelchanged)
ON_NOTIFY(TVN_DELETEITEM, CPropPageDeploySearchBasic::IDC_TC_FOLDERS, &CPropPageDeploySearchBasic::OnNotifyDeleteitem)
END_MESSAGE_MAP()

CPropPageDeploySearchBasic::CPropPageDeploySearchBasic(CPropSheetDeploy* pSheet)
    : CVPropPageBaseSpecial<CPropSheetDeploy>(pSheet, IDD)
{
    m_strCaption = L"Search criteria::Basic";
    m_psp.hIcon = ::LoadIcon(kTabIcon);
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
}

CPropPageDeploySearchBasic::~CPropPageDeploySearchBasic() = default;

// Both copies start out equal, so the page begins unmodified. The controls take their values in
// OnInitDialog, so a call after that would change the data without showing it.
void CPropPageDeploySearchBasic::SetCriteria(const SDeploySearchBasicCriteria& criteria)
{
    m_criteriaLoaded = criteria;
    m_criteriaEdited = criteria;
}

bool CPropPageDeploySearchBasic::IsToUseFreetext() const
{
    // Index 1 is "Freetext:", by the order in which OnInitDialog adds the two entries. Before the
    // combo exists the edited copy answers.
    if (m_cbFreeText.GetSafeHwnd())
        return m_cbFreeText.GetCurSel() == 1;
    return m_criteriaEdited.bFreeText;
}

// Nothing is left to refuse here: the counts are range-checked as they are typed, and the other
// criteria come from lists, boxes or free input.
bool CPropPageDeploySearchBasic::Validate()
{
    return true;
}

bool CPropPageDeploySearchBasic::IsExistingTask() const
{
    return GetTypedSheet()->IsViewOnly();
}

bool CPropPageDeploySearchBasic::IsWizard() const
{
    return GetTypedSheet()->IsWizard() != FALSE;
}

// ---- Window ----

bool CPropPageDeploySearchBasic::CreateControls()
{
    CWnd& page = *this;
    bool ok = true;
    // The creation stands before "&& ok", so one failed control does not keep the following ones
    // from being created; the result is true only if all succeeded.
    auto make = [&](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, UINT id, int x, int y, int cx,
                    int cy) { ok = CreatePageControl(control, page, className, text, style, id, x, y, cx, cy) && ok; };
    auto label = [&](CWnd& control, UINT id, const wchar_t* text, int x, int y, int cx) {
        make(control, L"Static", text, SS_LEFT, id, x, y, cx, 8);
    };
    auto check = [&](CWnd& control, UINT id, const wchar_t* text, int x, int y, int cx) {
        make(control, L"Button", text, kTab, id, x, y, cx, 10);
    };
    // For a drop-down list the height of 100 includes the opened list, not just the closed box.
    auto combo = [&](CWnd& control, UINT id, DWORD style, int x, int y, int cx) {
        make(control, L"ComboBox", L"", style, id, x, y, cx, 100);
    };

    make(m_gbSettings, L"Button", L"Settings", 0, IDC_GB_SETTINGS, 6, 6, 270, 156);
    combo(m_cbFreeText, IDC_CB_FREETEXT, kDropList, 12, 18, 50);
    make(m_edName, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_NAME, 66, 18, 204, 12);
    label(m_stType, IDC_ST_TYPE, L"Type:", 12, 36, 50);
    combo(m_cbType, IDC_CB_TYPE, kDropList | CBS_SORT, 66, 34, 204);
    label(m_stWhere, IDC_ST_WHERE, L"Where:", 12, 52, 50);
    combo(m_cbWhere, IDC_CB_WHERE, kDropList | CBS_SORT, 66, 50, 204);
    check(m_cbCreated, IDC_CB_CREATED, L"Created within the last:", 12, 68, 100);
    make(m_edCreated, L"Edit", L"", kCount, IDC_ED_CREATED, 116, 66, 30, 12);
    combo(m_cbCreatedUnit, IDC_CB_CREATED_UNIT, kDropList, 150, 66, 60);
    check(m_cbModified, IDC_CB_MODIFIED, L"Modified within the last:", 12, 84, 100);
    make(m_edModified, L"Edit", L"", kCount, IDC_ED_MODIFIED, 116, 82, 30, 12);
    combo(m_cbModifiedUnit, IDC_CB_MODIFIED_UNIT, kDropList, 150, 82, 60);
    check(m_cbUseGroups, IDC_CB_USE_GROUPS, L"Use groups instead of users", 12, 102, 150);
    label(m_stOwnedBy, IDC_ST_OWNED_BY, L"Owned by:", 12, 118, 54);
    combo(m_cbOwnedBy, IDC_CB_OWNED_BY, kDropList | CBS_SORT, 66, 116, 204);
    label(m_stModifiedBy, IDC_ST_MODIFIED_BY, L"Modified by:", 12, 132, 54);
    combo(m_cbModifiedBy, IDC_CB_MODIFIED_BY, kDropList | CBS_SORT, 66, 130, 204);
    label(m_stCheckedOutBy, IDC_ST_CHECKED_OUT_BY, L"Checked out by:", 12, 146, 54);
    combo(m_cbCheckedOutBy, IDC_CB_CHECKED_OUT_BY, kDropList | CBS_SORT, 66, 144, 204);

    // The group box has no text of its own. The check box and the label lie on its top edge and
    // act as its caption, which lets SetFolderPrompt change the text and its colour.
    make(m_gbFolder, L"Button", L"", 0, IDC_GB_FOLDER, 6, 166, 270, 100);
    check(m_cbSearchInFolder, IDC_CB_SEARCH_IN_FOLDER, L"", 8, 166, 10);
    label(m_stSearchInFolder, IDC_ST_SEARCH_IN_FOLDER, kSearchInFolderText, 20, 167, 150);
    make(m_tcFolders, L"SysTreeView32", L"",
         kTab | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, IDC_TC_FOLDERS, 12,
         180, 258, 68);
    check(m_cbSearchInSubfolders, IDC_CB_SEARCH_IN_SUBFOLDERS, L"Search in subfolders", 12, 252, 120);

    make(m_gbProceed, L"Button", L"Proceed", 0, IDC_GB_PROCEED, 6, 270, 270, 26);
    check(m_cbMoreCriteria, IDC_CB_MORE_CRITERIA, L"Let me see the more search criteria!", 12, 282, 134);
    check(m_cbIsToSeeAnalyze, IDC_CB_IS_TO_SEE_ANALYZE, L"Let me see the analyis!", 150, 282, 120);
    return ok;
}

// Outside a wizard the bottom group is not needed, so it is hidden and the page loses the height
// it took. By the layout in CreateControls the group ends at 270 + 26 = 296 and the folder group
// at 166 + 100 = 266, so the page gets 30 units shorter, measured here in pixels.
void CPropPageDeploySearchBasic::HideProceedGroup()
{
    CRect proceed;
    CRect folder;
    m_gbProceed.GetWindowRect(&proceed);
    m_gbFolder.GetWindowRect(&folder);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_gbProceed, &m_cbMoreCriteria, &m_cbIsToSeeAnalyze})
        control->ShowWindow(SW_HIDE);
    const int shorter = std::max(0, static_cast<int>(proceed.bottom - folder.bottom));
    CRect page;
    GetWindowRect(&page);
    SetWindowPos(nullptr, 0, 0, page.Width(), std::max(0, page.Height() - shorter),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The initial rectangle has to shrink along with the window; the maximum keeps its bottom from
    // rising above its top.
    m_rcInitial.bottom = std::max(m_rcInitial.top, m_rcInitial.bottom - shorter);
}

// Extra height goes to the folder group and its tree. The controls above keep their height and at
// most grow in width, and those below the tree follow the bottom edge.
void CPropPageDeploySearchBasic::SetUpAnchors()
{
    for (CWnd* control : std::initializer_list<CWnd*>{&m_gbSettings, &m_edName, &m_cbType, &m_cbWhere, &m_cbOwnedBy,
                                                      &m_cbModifiedBy, &m_cbCheckedOutBy})
        AddAnchor(control, TOP_LEFT, TOP_RIGHT);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_cbFreeText, &m_stType, &m_stWhere, &m_cbCreated, &m_edCreated,
                                                      &m_cbCreatedUnit, &m_cbModified, &m_edModified, &m_cbModifiedUnit,
                                                      &m_cbUseGroups, &m_stOwnedBy, &m_stModifiedBy, &m_stCheckedOutBy,
                                                      &m_cbSearchInFolder, &m_stSearchInFolder})
        AddAnchor(control, TOP_LEFT);
    AddAnchor(&m_gbFolder, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(&m_tcFolders, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(&m_cbSearchInSubfolders, BOTTOM_LEFT);
    AddAnchor(&m_gbProceed, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(&m_cbMoreCriteria, BOTTOM_LEFT);
    AddAnchor(&m_cbIsToSeeAnalyze, BOTTOM_LEFT);
}

void CPropPageDeploySearchBasic::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageBaseSpecial<CPropSheetDeploy>::DoDataExchange(pDX);
    if (!m_edCreated.GetSafeHwnd() || !m_edModified.GetSafeHwnd())
        return;
    // A refused count leaves the last accepted one in use.
    for (auto [id, count] : {std::pair<int, std::uint32_t*>{IDC_ED_CREATED, &m_uiCreatedCount},
                             std::pair<int, std::uint32_t*>{IDC_ED_MODIFIED, &m_uiModifiedCount}}) {
        // Exchanged through a local variable, so the member changes only after the range check has
        // passed.
        unsigned int value = *count;
        DDX_Text(pDX, id, value);
        DDV_MinMaxUInt(pDX, value, kMinIntervalCount, kMaxIntervalCount);
        // A refused count ends the whole pass: when the first one fails, the second is not read
        // either.
        if (pDX->Failed())
            return;
        *count = value;
    }
}

// The order of the steps matters: the controls are created first, each list is filled before its
// entry is selected, and the folder tree comes last because it needs the state of its check box.
// The add-ons switch is applied once everything is filled.
BOOL CPropPageDeploySearchBasic::OnInitDialog()
{
    // Filling the edits raises EN_CHANGE just as typing does. While this flag is set, the handlers
    // for those changes return at once and ApplyModified leaves the modified mark alone.
    m_bInitialising = true;
    std::uint32_t createdUnit = eUnitDay;
    std::uint32_t modifiedUnit = eUnitDay;
    GetDisplayIntervalAndEIntervalUnitFromDateInterval(m_criteriaEdited.llCreatedFrom, m_uiCreatedCount, createdUnit);
    GetDisplayIntervalAndEIntervalUnitFromDateInterval(m_criteriaEdited.llModifiedFrom, m_uiModifiedCount,
                                                       modifiedUnit);
    // A limit that is off is stored as 0 and need not give a usable count. The clamp puts a valid
    // number into the edit in any case, ready for when the box is ticked.
    m_uiCreatedCount = std::clamp(m_uiCreatedCount, kMinIntervalCount, kMaxIntervalCount);
    m_uiModifiedCount = std::clamp(m_uiModifiedCount, kMinIntervalCount, kMaxIntervalCount);

    CreateControls();
    CVPropPageBaseSpecial<CPropSheetDeploy>::OnInitDialog();
    if (!IsWizard())
        HideProceedGroup();
    if (GetTypedSheet()->IsResizable())
        SetUpAnchors();
    // Without the manager application object the tree simply goes without icons.
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        m_tcFolders.SetImageList(app->GetCImageListOfTreeIcons(), TVSIL_NORMAL);

    // The order is fixed: IsToUseFreetext and the selection handler take index 0 as name and index
    // 1 as free text.
    m_cbFreeText.AddString(L"Name:");
    m_cbFreeText.AddString(L"Freetext:");
    m_cbFreeText.SetCurSel(m_criteriaEdited.bFreeText ? 1 : 0);
    FillWhereCombo();
    SelectByItemData(m_cbWhere, m_criteriaEdited.uiWhereMode);
    FillTypeCombo();
    // An unknown type leaves the list without a selection, and the edited copy keeps its id until
    // the user picks another.
    if (!SelectByItemData(m_cbType, m_criteriaEdited.usTypeValue))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Unknown object type of the search", true);

    PrepareTypeRespWhereStuff(m_criteriaEdited.bFreeText);
    m_edName.SetWindowText(m_criteriaEdited.strText.c_str());

    FillUnitCombo(m_cbCreatedUnit);
    FillUnitCombo(m_cbModifiedUnit);
    SelectByItemData(m_cbCreatedUnit, createdUnit);
    SelectByItemData(m_cbModifiedUnit, modifiedUnit);
    // A negative value means the limit is on; 0 means it is off.
    m_cbCreated.SetCheck(m_criteriaEdited.llCreatedFrom < 0 ? BST_CHECKED : BST_UNCHECKED);
    m_cbModified.SetCheck(m_criteriaEdited.llModifiedFrom < 0 ? BST_CHECKED : BST_UNCHECKED);

    // The box is set before the lists are filled, because FillCbOwnerEtc reads it to choose
    // between group and user names.
    m_cbUseGroups.SetCheck(m_criteriaEdited.bUseGroups ? BST_CHECKED : BST_UNCHECKED);
    FillCbOwnerEtc();
    SelectUser(m_cbOwnedBy, m_criteriaEdited.usOwner);
    SelectUser(m_cbModifiedBy, m_criteriaEdited.usModifier);
    SelectUser(m_cbCheckedOutBy, m_criteriaEdited.usCheckedOutBy);

    m_cbSearchInFolder.SetCheck(m_criteriaEdited.uuidFolder.IsNull() ? BST_UNCHECKED : BST_CHECKED);
    m_cbSearchInSubfolders.SetCheck(m_criteriaEdited.bIncludeSubfolders ? BST_CHECKED : BST_UNCHECKED);
    // The folder of the criteria is kept while the tree is filled and walked.
    const CUUID folder = m_criteriaEdited.uuidFolder;
    // Called directly to load the tree and set the enabled states. It may put the folder of a
    // selected item into the criteria, which is why the folder is written back right after.
    OnBnClickedCbSearchInFolder();
    m_criteriaEdited.uuidFolder = folder;
    if (IsChecked(m_cbSearchInFolder) && FindServer(GetTypedSheet()->m_usServerId))
        WalkToFolder();

    const bool viewOnly = IsExistingTask() && !GetTypedSheet()->m_bEditable;
    // Writes the two counts into their edits while the change handlers are still held off.
    UpdateData(FALSE);
    // Must be cleared before the next call, which does nothing but note its value while the page
    // is initialising.
    m_bInitialising = false;
    HandleIsToUseSearchInAddOnsChange(GetTypedSheet()->IsToUseSearchInAddOns());
    UpdateControls();
    ColorLabels();
    if (viewOnly) {
        EnableWindow(FALSE);
    } else {
        m_edName.SetFocus();
    }
    // FALSE tells the dialog code that the focus has been dealt with here, so it does not move it
    // to the first control.
    return FALSE;
}

// The tree is emptied before the base class has its turn, while the page can still receive the
// deletion notifications.
void CPropPageDeploySearchBasic::OnDestroy()
{
    // Each deletion frees its item's row.
    if (m_tcFolders.GetSafeHwnd())
        m_tcFolders.DeleteAllItems();
    CVPropPageBaseSpecial<CPropSheetDeploy>::OnDestroy();
}

BOOL CPropPageDeploySearchBasic::OnSetActive()
{
    if (IsWizard()) {
        // Read from the sheet at each activation, since the flag lives there and the advanced page
        // has a box for it too. The flag is the opposite of the box: skipping the analysis shows
        // as unticked.
        if (m_cbIsToSeeAnalyze.GetSafeHwnd())
            m_cbIsToSeeAnalyze.SetCheck(GetTypedSheet()->m_bSkipAnalysis ? BST_UNCHECKED : BST_CHECKED);
        SetWizardButtons();
    }
    return CVPropPageBaseSpecial<CPropSheetDeploy>::OnSetActive();
}

// Zero lets the wizard move on in its own page order; the same holds for OnWizardNext.
LRESULT CPropPageDeploySearchBasic::OnWizardBack()
{
    return 0;
}

LRESULT CPropPageDeploySearchBasic::OnWizardNext()
{
    return 0;
}

void CPropPageDeploySearchBasic::SetWizardButtons()
{
    GetTypedSheet()->SetSearchPageWizardButtons();
}

void CPropPageDeploySearchBasic::OnBnClickedCbIsToSeeAnalyze()
{
    GetTypedSheet()->m_bSkipAnalysis = !IsChecked(m_cbIsToSeeAnalyze);
    SetWizardButtons();
}

// ---- Lists ----

void CPropPageDeploySearchBasic::FillTypeCombo()
{
    m_cbType.ResetContent();
    // The list is sorted, so an entry's place is known only from what AddString returns; the id is
    // attached at that index and moves with the entry when later ones are inserted before it.
    for (const STypeEntry& entry : kTypes)
        m_cbType.SetItemData(m_cbType.AddString(entry.name), entry.id);
    // InsertString ignores the sort style, which keeps this entry at the top, outside the
    // alphabetical order. Its data 0 means that the type is not restricted.
    m_cbType.SetItemData(m_cbType.InsertString(0, L"Any type"), 0);
}

void CPropPageDeploySearchBasic::FillWhereCombo()
{
    m_cbWhere.ResetContent();
    // Inserted at their places: the list shows them in this order.
    for (std::size_t i = 0; i < std::size(kWhereTexts); ++i)
        m_cbWhere.SetItemData(m_cbWhere.InsertString(static_cast<int>(i), kWhereTexts[i]), i);
}

void CPropPageDeploySearchBasic::FillUnitCombo(CComboBox& combo)
{
    combo.ResetContent();
    for (const SSearchUnitEntry& entry : kUnits)
        combo.SetItemData(combo.AddString(entry.name), entry.unit);
}

// Rebuilds the three lists with either groups or users, as the box says. Without a real server
// only the unrestricted entry with id 0 is offered. The selections are lost, so the caller has to
// select again.
void CPropPageDeploySearchBasic::FillCbOwnerEtc()
{
    ClearUserCombos();
    const std::uint16_t serverId = GetTypedSheet()->m_usServerId;
    const bool groups = IsChecked(m_cbUseGroups);
    CVQZServersData::NameMap names;
    if (IsRealServer(serverId)) {
        if (groups)
            CVQZServersData::GetGroupNames(serverId, &names);
        else
            CVQZServersData::GetUserNames(serverId, &names);
    }
    for (CComboBox* combo : {&m_cbOwnedBy, &m_cbModifiedBy, &m_cbCheckedOutBy}) {
        for (const auto& [id, name] : names)
            combo->SetItemData(combo->AddString(name.c_str()), id);
        combo->SetItemData(combo->InsertString(0, groups ? L"any group" : L"anyone"), 0);
    }
}

void CPropPageDeploySearchBasic::ClearUserCombos()
{
    for (CComboBox* combo : {&m_cbOwnedBy, &m_cbModifiedBy, &m_cbCheckedOutBy})
        combo->ResetContent();
}

// The result is not used: an id without a name in the list leaves the box empty, while the
// criteria keep the id until something is chosen.
void CPropPageDeploySearchBasic::SelectUser(CComboBox& combo, std::uint16_t id)
{
    SelectByItemData(combo, id);
}

// Searches by data because sorting makes positions unpredictable. Without a match it returns false
// and leaves the selection as it was.
bool CPropPageDeploySearchBasic::SelectByItemData(CComboBox& combo, DWORD_PTR data)
{
    for (int i = 0; i < combo.GetCount(); ++i) {
        if (combo.GetItemData(i) == data) {
            combo.SetCurSel(i);
            return true;
        }
    }
    return false;
}

// ---- Free text, type, where ----

void CPropPageDeploySearchBasic::PrepareTypeRespWhereStuff(bool bFreeText)
{
    UpdateControls();
    m_cbFreeText.SetCurSel(bFreeText ? 1 : 0);
    // The where mode matters only for free text, so a value beyond the last mode is reported in
    // that case alone.
    if (bFreeText && m_criteriaEdited.uiWhereMode > kez::search::kWhereAddOnsOnly)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Unknown where-mode of the search", true);
    // Hiding leaves uiWhereMode untouched, so switching to a name search and back brings the same
    // choice up again.
    m_stWhere.ShowWindow(bFreeText ? SW_SHOW : SW_HIDE);
    m_cbWhere.ShowWindow(bFreeText ? SW_SHOW : SW_HIDE);
}

void CPropPageDeploySearchBasic::OnCbnSelchangeCbFreetext()
{
    m_criteriaEdited.bFreeText = m_cbFreeText.GetCurSel() == 1;
    PrepareTypeRespWhereStuff(m_criteriaEdited.bFreeText);
    UpdateControls();
    ApplyModified();
    // The sheet is told last, when the page's own data and controls already agree with the new
    // mode.
    GetTypedSheet()->HandleIsToUseFreetextChange(m_criteriaEdited.bFreeText);
}

void CPropPageDeploySearchBasic::OnEnChangeEdName()
{
    if (m_bInitialising)
        return;
    m_edName.GetWindowText(m_criteriaEdited.strText);
    ApplyModified();
}

void CPropPageDeploySearchBasic::OnCbnSelchangeCbType()
{
    m_criteriaEdited.usTypeValue = static_cast<std::uint16_t>(SelectedData(m_cbType));
    ColorLabels();
    ApplyModified();
}

void CPropPageDeploySearchBasic::OnCbnSelchangeCbWhere()
{
    m_criteriaEdited.uiWhereMode = static_cast<std::uint32_t>(SelectedData(m_cbWhere));
    ApplyModified();
}

// ---- Intervals ----

void CPropPageDeploySearchBasic::OnBnClickedCbCreated()
{
    // Must come first: PostTimespanChanged reads from the enabled state of the unit list whether
    // the limit is on, and this call sets that state.
    UpdateControls();
    PostTimespanChanged(true);
}

void CPropPageDeploySearchBasic::OnEnChangeEdCreated()
{
    if (m_bInitialising)
        return;
    // This reads both counts. If the new one is refused, the member keeps the last accepted
    // number, and the interval below is computed from that.
    UpdateData(TRUE);
    PostTimespanChanged(true);
}

void CPropPageDeploySearchBasic::OnSelchangeCbCreatedUnit()
{
    PostTimespanChanged(true);
}

void CPropPageDeploySearchBasic::OnBnClickedCbModified()
{
    UpdateControls();
    PostTimespanChanged(false);
}

void CPropPageDeploySearchBasic::OnEnChangeEdModified()
{
    if (m_bInitialising)
        return;
    UpdateData(TRUE);
    PostTimespanChanged(false);
}

void CPropPageDeploySearchBasic::OnSelchangeCbModifiedUnit()
{
    PostTimespanChanged(false);
}

// Recomputes one of the two age limits from its count and unit; the flag picks the controls and
// the field. It serves the box, the edit and the unit list alike, so each of them leaves the
// criterion in the same form.
void CPropPageDeploySearchBasic::PostTimespanChanged(bool bCreated)
{
    CComboBox& unit = bCreated ? m_cbCreatedUnit : m_cbModifiedUnit;
    std::int64_t& value = bCreated ? m_criteriaEdited.llCreatedFrom : m_criteriaEdited.llModifiedFrom;
    const std::uint32_t count = bCreated ? m_uiCreatedCount : m_uiModifiedCount;
    // A disabled unit list means the limit is not in use, and 0 is stored. An enabled list without
    // a selection keeps the earlier value, since there is no unit to compute with.
    if (unit.IsWindowEnabled()) {
        if (unit.GetCurSel() != CB_ERR)
            value = GetDateIntervalFromDisplayInterval(count, static_cast<std::uint32_t>(SelectedData(unit)));
    } else {
        value = 0;
    }
    ColorLabels();
    SetModified(m_criteriaEdited == m_criteriaLoaded ? FALSE : TRUE);
}

// ---- Users ----

void CPropPageDeploySearchBasic::OnBnClickedCbUseGroups()
{
    m_criteriaEdited.bUseGroups = IsChecked(m_cbUseGroups);
    FillCbOwnerEtc();
    // The ids of users and groups come from different lists, so an id chosen in one has no meaning
    // in the other. All three criteria return to 0 and the lists to their first entry, "any group"
    // or "anyone".
    m_criteriaEdited.usOwner = 0;
    m_criteriaEdited.usModifier = 0;
    m_criteriaEdited.usCheckedOutBy = 0;
    for (CComboBox* combo : {&m_cbOwnedBy, &m_cbModifiedBy, &m_cbCheckedOutBy})
        combo->SetCurSel(0);
    ColorLabels();
    ApplyModified();
}

void CPropPageDeploySearchBasic::OnCbnSelchangeCbOwnedBy()
{
    // The unrestricted entry carries 0, so choosing it removes the criterion. The two handlers
    // below work the same way.
    m_criteriaEdited.usOwner = static_cast<std::uint16_t>(SelectedData(m_cbOwnedBy));
    ColorLabels();
    ApplyModified();
}

void CPropPageDeploySearchBasic::OnCbnSelchangeCbModifiedBy()
{
    m_criteriaEdited.usModifier = static_cast<std::uint16_t>(SelectedData(m_cbModifiedBy));
    ColorLabels();
    ApplyModified();
}

void CPropPageDeploySearchBasic::OnCbnSelchangeCbCheckedOutBy()
{
    m_criteriaEdited.usCheckedOutBy = static_cast<std::uint16_t>(SelectedData(m_cbCheckedOutBy));
    ColorLabels();
    ApplyModified();
}

// ---- Enabling, colours, modified state ----

void CPropPageDeploySearchBasic::UpdateControls()
{
    // The page can be told of changes before its window or controls exist; OnInitDialog calls this
    // again once they do.
    if (!GetSafeHwnd() || !m_cbCreated.GetSafeHwnd())
        return;
    const bool viewOnly = IsExistingTask() && !GetTypedSheet()->m_bEditable;
    // The whole page window is disabled for such a task, so single controls are left as they are.
    if (viewOnly)
        return;
    // A limit needs both its ticked box and a search that does not run in add-ons. With add-ons
    // on, a ticked "Created" box still leaves its count and unit disabled.
    const bool dates = !m_bIsToUseSearchInAddOns;
    const bool created = dates && IsChecked(m_cbCreated);
    const bool modified = dates && IsChecked(m_cbModified);
    Enable(m_edCreated, created);
    Enable(m_cbCreatedUnit, created);
    Enable(m_edModified, modified);
    Enable(m_cbModifiedUnit, modified);
    // The user and group criteria are open only to a search by name, not to free text.
    const bool users = !IsToUseFreetext();
    for (CWnd* control : std::initializer_list<CWnd*>{&m_cbUseGroups, &m_stOwnedBy, &m_cbOwnedBy, &m_stModifiedBy,
                                                      &m_cbModifiedBy, &m_stCheckedOutBy, &m_cbCheckedOutBy})
        Enable(*control, users);
}

void CPropPageDeploySearchBasic::HandleIsToUseSearchInAddOnsChange(bool bIsToUseSearchInAddOns)
{
    // Noted even when nothing can be enabled yet, because UpdateControls uses it later.
    // OnInitDialog asks the sheet for the state and calls this method again when the page is
    // ready.
    m_bIsToUseSearchInAddOns = bIsToUseSearchInAddOns;
    if (!GetSafeHwnd() || !m_edName.GetSafeHwnd() || m_bInitialising)
        return;
    if (IsExistingTask() && !GetTypedSheet()->m_bEditable)
        return;
    const bool enable = !bIsToUseSearchInAddOns;
    // Only the date boxes themselves are switched here; their counts and units also depend on the
    // ticks and follow in UpdateControls.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_edName, &m_stType, &m_cbType, &m_cbCreated, &m_cbModified})
        Enable(*control, enable);
    UpdateControls();
    ApplyModified();
}

void CPropPageDeploySearchBasic::ColorLabels()
{
    if (!m_stType.GetSafeHwnd())
        return;
    const bool existing = IsExistingTask();
    const SDeploySearchBasicCriteria& loaded = m_criteriaLoaded;
    const SDeploySearchBasicCriteria& edited = m_criteriaEdited;
    m_stType.SetTextColor(existing && edited.usTypeValue != loaded.usTypeValue ? kChangedColor : kDefaultColor);
    m_cbCreated.SetTextColor(edited.llCreatedFrom != loaded.llCreatedFrom ? kChangedColor : kDefaultColor);
    m_cbModified.SetTextColor(edited.llModifiedFrom != loaded.llModifiedFrom ? kChangedColor : kDefaultColor);
    if (existing) {
        const bool groups = edited.bUseGroups != loaded.bUseGroups;
        // A change between users and groups marks only the criteria that named someone.
        auto color = [&](CColorStatic& label, std::uint16_t now, std::uint16_t before) {
            // With owner 12 loaded, a switch to groups marks the label even if the group chosen
            // next has the id 12 as well. With 0 loaded and 0 chosen it keeps the default colour,
            // as nobody was named before or after.
            label.SetTextColor(now != before || (groups && before != 0) ? kChangedColor : kDefaultColor);
        };
        color(m_stOwnedBy, edited.usOwner, loaded.usOwner);
        color(m_stModifiedBy, edited.usModifier, loaded.usModifier);
        color(m_stCheckedOutBy, edited.usCheckedOutBy, loaded.usCheckedOutBy);
    }
    ColorFolderLabel();
}

void CPropPageDeploySearchBasic::ColorFolderLabel()
{
    // The prompt has a colour of its own, which must stay until SetFolderPrompt takes the prompt
    // away.
    if (m_bFolderPrompt)
        return;
    const bool checked = IsChecked(m_cbSearchInFolder);
    const bool hadFolder = !m_criteriaLoaded.uuidFolder.IsNull();
    // The colour tells whether the criterion was switched on or off since loading, not whether a
    // different folder was chosen.
    m_stSearchInFolder.SetTextColor(checked != hadFolder ? kChangedColor : kDefaultColor);
}

void CPropPageDeploySearchBasic::SetFolderPrompt(bool bPrompt)
{
    // Set before the colouring below, because ColorFolderLabel does nothing while the flag is on.
    m_bFolderPrompt = bPrompt;
    m_stSearchInFolder.SetWindowText(bPrompt ? kSpecifyAnotherFolderText : kSearchInFolderText);
    m_stSearchInFolder.SetTextColor(bPrompt ? kPromptColor : kDefaultColor);
    if (!bPrompt)
        ColorFolderLabel();
}

// Compares the complete copies instead of just setting the mark, so undoing a change takes it
// back. If the type goes from 49 to 50 and then to 49 again, and nothing else differs, the page
// counts as unmodified. A new task gets no mark from here.
void CPropPageDeploySearchBasic::ApplyModified()
{
    if (m_bInitialising || !IsExistingTask())
        return;
    SetModified(m_criteriaEdited == m_criteriaLoaded ? FALSE : TRUE);
}

// ---- Folder criterion ----

void CPropPageDeploySearchBasic::OnBnClickedCbSearchInFolder()
{
    const std::uint16_t serverId = GetTypedSheet()->m_usServerId;
    const bool checked = IsChecked(m_cbSearchInFolder);
    // The tree is loaded when first needed. The count check keeps a loaded tree, with its open
    // branches and selection, when the box is unticked and ticked again.
    if (checked && FindServer(serverId) && m_tcFolders.GetCount() == 0)
        FillTcFolders(TVI_ROOT);
    // An old prompt is removed first; whether one is needed is decided anew below.
    if (m_bFolderPrompt)
        SetFolderPrompt(false);
    ColorFolderLabel();
    if (checked) {
        // A selected item decides the folder. With no selection the criteria stay as they are, and
        // an existing task that was loaded with a folder asks the user for another one.
        if (const CRowFiles* row = ItemRow(m_tcFolders, m_tcFolders.GetSelectedItem()))
            m_criteriaEdited.uuidFolder = row->GetUUID();
        else if (!m_criteriaLoaded.uuidFolder.IsNull() && IsExistingTask())
            SetFolderPrompt(true);
    } else {
        // A null id means that no folder is set. The tree keeps its selection, so ticking the box
        // again picks up the same folder.
        m_criteriaEdited.uuidFolder = CUUID();
    }
    Enable(m_tcFolders, checked);
    Enable(m_cbSearchInSubfolders, checked);
    ApplyModified();
}

void CPropPageDeploySearchBasic::OnBnClickedCbSearchInSubfolders()
{
    m_criteriaEdited.bIncludeSubfolders = IsChecked(m_cbSearchInSubfolders);
    ApplyModified();
}

// Loads one level of the tree: the children of the given item or, for null and TVI_ROOT, the
// server's topmost entries. Nothing is removed beforehand, so callers first make sure that the
// item has no children yet.
void CPropPageDeploySearchBasic::FillTcFolders(HTREEITEM hParent)
{
    const std::uint16_t serverId = GetTypedSheet()->m_usServerId;
    if (!FindServer(serverId) || !m_tcFolders.GetSafeHwnd())
        return;
    if (!hParent)
        hParent = TVI_ROOT;
    CUUID parent;
    if (hParent != TVI_ROOT) {
        const CRowFiles* row = ItemRow(m_tcFolders, hParent);
        // An item without a row has no id to ask the server for.
        if (!row)
            return;
        parent = row->GetUUID();
    }
    CWaitCursor wait;
    // The records are gathered first and inserted after the block has ended, so the borrowed
    // session is not held while the tree is built.
    std::vector<VDBFD> records;
    {
        CVAcquireExecuteSession session(serverId, L"CPropPageDeploySearchBasic::FillTcFolders", nullptr);
        if (!session.GetSession())
            return;
        const CKezDbI::EnumTreeFunction collect = [&records](const char*, const VDBFD* record, void*) {
            // The record is copied because the items are made only after the enumeration is over.
            // Returning true lets the enumeration go on.
            if (record)
                records.push_back(*record);
            return true;
        };
        session.GetSession()->EnumTree(parent, collect, nullptr, kSearchEnumRequest, kEnumFoldersAndProjects,
                                       kEnumDepthChildren, nullptr);
    }
    m_hInsertItem = hParent;
    // Expanding an item below asks for its children; they are loaded when it is expanded later.
    m_bFilling = true;
    // Drawing is off during the inserting and sorting, which spares the user the sight of each
    // single step.
    m_tcFolders.SetRedraw(FALSE);
    for (const VDBFD& record : records) {
        InsertFolderRecordItem(m_tcFolders, m_hInsertItem, serverId, record, kImageFolder, kImageOther);
    }
    SortChildrenByName(m_tcFolders, hParent);
    // An item that turned out to have children is opened. One without any loses its expand mark,
    // so the tree does not offer an empty branch.
    if (hParent != TVI_ROOT) {
        if (m_tcFolders.GetChildItem(hParent))
            m_tcFolders.Expand(hParent, TVE_EXPAND);
        else
            CVTreeCtrlEx::SetItemHasChildren(m_tcFolders, hParent, false);
    }
    // Has to be reset before the expansion below, which reaches this method again through
    // OnItemexpandingTcFolders. That nested call has a real parent item and so goes down just one
    // level.
    m_bFilling = false;
    m_tcFolders.SetRedraw(TRUE);
    // The first folder of the server opens with its children loaded.
    if (hParent == TVI_ROOT)
        if (HTREEITEM first = m_tcFolders.GetRootItem())
            m_tcFolders.Expand(first, TVE_EXPAND);
    m_tcFolders.Invalidate();
}

// Opens the tree down to the folder of the criteria and selects it. The path is collected from the
// folder upwards and then followed from the top: for folder C in B in A the chain is B, A, then
// reversed to A, B, and C is added at the end. Wherever the path breaks, the label asks for
// another folder and the criteria keep the stored one.
void CPropPageDeploySearchBasic::WalkToFolder()
{
    const std::uint16_t serverId = GetTypedSheet()->m_usServerId;
    const CUUID folder = m_criteriaEdited.uuidFolder;
    std::vector<CUUID> chain;
    {
        CVAcquireExecuteSession session(serverId, L"CPropPageDeploySearchBasic::WalkToFolder", nullptr);
        if (!session.GetSession())
            return;
        // A type of 0 is taken to mean that the server does not know the folder, so there is no
        // path to follow.
        if (session.GetSession()->GetTypeEx(folder) == 0) {
            SetFolderPrompt(true);
            return;
        }
        CUUID current = folder;
        for (;;) {
            const CUUID parent = session.GetSession()->GetParentFolder(current, true);
            if (parent.IsNull())
                break;
            // Two guards against a path without an end: a folder that names itself as parent is
            // caught at once, and a longer loop when the chain has reached the limit.
            if (chain.size() >= kMaxFolderDepth || parent == current) {
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The search folder's path does not end", true);
                SetFolderPrompt(true);
                return;
            }
            chain.push_back(parent);
            current = parent;
        }
    }
    std::reverse(chain.begin(), chain.end());
    chain.push_back(folder);

    HTREEITEM current = TVI_ROOT;
    for (const CUUID& uuid : chain) {
        HTREEITEM found = nullptr;
        HTREEITEM walk = nullptr;
        // Searches below the item found for the previous level, so each step narrows the part of
        // the tree that is looked at.
        while (HTREEITEM next = CVTreeCtrlEx::GetNextItemInSubtree(m_tcFolders, current, walk, true)) {
            const CRowFiles* row = ItemRow(m_tcFolders, next);
            if (row && row->GetUUID() == uuid) {
                found = next;
                break;
            }
        }
        if (!found) {
            // The walk ends here; the folder stays in the criteria until another is chosen.
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A folder of the search folder's path is not in the tree",
                             true);
            SetFolderPrompt(true);
            return;
        }
        // The next level must be in the tree before the next step can search it. FillTcFolders
        // opens the item itself; one already loaded only needs expanding. The target folder is the
        // end of the path, so its children are not loaded for this.
        if (uuid != folder && !m_tcFolders.GetChildItem(found))
            FillTcFolders(found);
        else if (uuid != folder)
            m_tcFolders.Expand(found, TVE_EXPAND);
        current = found;
    }
    // Selecting by code raises the same notification as a click. The flag keeps the handler from
    // treating it as a new choice, since the criteria already hold this folder.
    m_bWalking = true;
    m_tcFolders.SelectItem(current);
    m_bWalking = false;
    SetFolderPrompt(false);
}

void CPropPageDeploySearchBasic::OnItemexpandingTcFolders(HTREEITEM hItem, UINT action)
{
    // Collapsing needs no data, and expansions made while FillTcFolders is inserting must not
    // start another load.
    if (!hItem || action != TVE_EXPAND || m_bFilling)
        return;
    // Children already present are kept, so a branch is not read twice.
    if (!m_tcFolders.GetChildItem(hItem))
        FillTcFolders(hItem);
}

// Takes the folder the user selected into the criteria. Without a row there is no folder behind
// the selection, and the earlier choice stays. In an existing task, picking a folder other than
// the loaded one answers the prompt and removes it.
void CPropPageDeploySearchBasic::OnTvnSelchangedTcFolders(HTREEITEM hItem)
{
    if (m_bWalking)
        return;
    const CRowFiles* row = ItemRow(m_tcFolders, hItem);
    if (!row)
        return;
    m_criteriaEdited.uuidFolder = row->GetUUID();
    if (IsExistingTask() && m_criteriaEdited.uuidFolder != m_criteriaLoaded.uuidFolder && m_bFolderPrompt)
        SetFolderPrompt(false);
    ApplyModified();
}

// The notification comes before the branch opens, so children loaded here are already visible when
// it does. The zero result allows the expansion.
void CPropPageDeploySearchBasic::OnNotifyItemexpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR))
        OnItemexpandingTcFolders(tree->itemNew.hItem, tree->action);
}

void CPropPageDeploySearchBasic::OnNotifySelchanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR))
        OnTvnSelchangedTcFolders(tree->itemNew.hItem);
}

// Each tree item owns the row its lParam points to, and this is where the row is freed. The
// deletion notification carries the item in itemOld, not in itemNew as the other two do. Code that
// keeps a pointer from ItemRow must not use it after the item is gone.
void CPropPageDeploySearchBasic::OnNotifyDeleteitem(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR))
        delete reinterpret_cast<CRowFiles*>(tree->itemOld.lParam);
}
