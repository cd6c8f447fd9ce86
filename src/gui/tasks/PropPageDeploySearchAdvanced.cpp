/*
 * Builds a property page for the extra search criteria of a deploy task (file size, access rights,
 * keywords and referenced files) and keeps them in two records. The stored record is the baseline,
 * the work record is what the control handlers edit, and a difference between the two marks the
 * page as modified. SetCriteria has to fill both before OnInitDialog turns them into control
 * states. Because the setup code reuses the click and change handlers, m_bInitialised tells those
 * handlers whether a change comes from the user or from the setup. Freetext search or search in
 * add-ons, chosen elsewhere in the sheet, switches the controls here off.
 */
#include "gui/tasks/PropPageDeploySearchAdvanced.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireWorkerSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/explore/search/SearchFolderTreeItems.h"
#include "gui/explore/search/SearchReferencesDrop.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/tasks/DeployPageHelpers.h"
#include "gui/tasks/DeploySearchPageLayout.h"
#include "gui/tasks/PropPageDeploySearchBasic.h"
#include "gui/tasks/PropSheetDeploy.h"

#include <QCursor>

#include <algorithm>
#include <deque>
#include <memory>

namespace {

using kez::search::FindServer;
using kez::search::IsRealServer;

using kez::preferences::CreatePageControl;

constexpr DWORD kSize = WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL;
// UDS_SETBUDDYINT lets the spin write its position into the size box. UDS_NOTHOUSANDS keeps
// separators out of that text, because EditValue reads digits up to the first other character.
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
constexpr int kLargestSpin = 2147483647;

constexpr const wchar_t* kInstructionRows[] = {
    L"Drag files from Explorer-Details or from",
    L"Search-Result and drop them here!",
};

// Does nothing for a control whose window does not exist yet, so it may be called at any stage of
// the page's life.
void Show(CWnd& control, bool show)
{
    if (control.GetSafeHwnd())
        control.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

std::uint32_t KbOf(std::uint32_t bytes)
{
    // Rounds down: 1536 bytes become 1 KB and 1023 bytes become 0. Turning the result back with
    // BytesOf therefore gives 1024 and 0, which is why SetUpSizeControls puts the original bytes
    // back after filling the boxes.
    return bytes / 1024;
}

// The KB value of the box as bytes in the u32 (shifted by 10 bits).
std::uint32_t BytesOf(std::uint32_t kb)
{
    return kb << 10;
}

std::uint32_t EditValue(const CEdit& edit)
{
    // Reads the leading digits and stops at the first other character, so "12a" gives 12 and an
    // empty box gives 0.
    std::wstring text;
    edit.GetWindowText(text);
    std::uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        // The sum is built in 64 bits and capped at 4294967295 after each digit. The capped value
        // times ten plus nine still fits in 64 bits, so a digit string of any length ends at the
        // cap instead of wrapping.
        value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - L'0'), 0xFFFFFFFFull);
    }
    return static_cast<std::uint32_t>(value);
}

SVListCtrlColumn MakeColumn(std::int32_t id, const wchar_t* title, std::uint32_t width)
{
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    return SVListCtrlColumn(id, title, width, SVListCtrlColumn::kAlignLeft, false, text, order, false, 0, false, 0,
                            true, false, true);
}

// Compares the characters by their code values, not by language rules, so "Zoo" sorts before
// "alpha".
bool KeywordLess(const CRowKeyword* a, const CRowKeyword* b)
{
    return a->GetKeyword() < b->GetKeyword();
}

} // namespace

// The change entries can also fire when the page sets a control itself. Handlers that would then
// overwrite the criteria or mark the page modified test m_bInitialised, directly or through
// ApplyModified.
BEGIN_MESSAGE_MAP(CPropPageDeploySearchAdvanced, CVPropPageBase)
ON_WM_DESTROY()
ON_CONTROL(CBN_SELCHANGE, CPropPageDeploySearchAdvanced::IDC_CB_SIZE, &CPropPageDeploySearchAdvanced::OnSelchangeCbSize)
ON_CONTROL(EN_CHANGE, CPropPageDeploySearchAdvanced::IDC_ED_SIZE1, &CPropPageDeploySearchAdvanced::OnChangeEdSize1)
ON_CONTROL(EN_KILLFOCUS, CPropPageDeploySearchAdvanced::IDC_ED_SIZE1,
           &CPropPageDeploySearchAdvanced::OnKillfocusEdSize1)
ON_CONTROL(EN_CHANGE, CPropPageDeploySearchAdvanced::IDC_ED_SIZE2, &CPropPageDeploySearchAdvanced::OnChangeEdSize2)
ON_CONTROL(EN_KILLFOCUS, CPropPageDeploySearchAdvanced::IDC_ED_SIZE2,
           &CPropPageDeploySearchAdvanced::OnKillfocusEdSize2)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAdvanced::IDC_CB_SEARCH_BY_ACCESS_RIGHTS,
           &CPropPageDeploySearchAdvanced::OnBnClickedCbSearchByAccessRights)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAdvanced::IDC_CB_UW, &CPropPageDeploySearchAdvanced::OnBnClickedCbUW)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAdvanced::IDC_CB_GW, &CPropPageDeploySearchAdvanced::OnBnClickedCbGW)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAdvanced::IDC_CB_WW, &CPropPageDeploySearchAdvanced::OnBnClickedCbWW)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAdvanced::IDC_CB_SEARCH_BY_KEYWORDS,
           &CPropPageDeploySearchAdvanced::OnBnClickedCbSearchByKeywords)
ON_CONTROL(EN_CHANGE, CPropPageDeploySearchAdvanced::IDC_ED_KEYWORD_SEARCH,
           &CPropPageDeploySearchAdvanced::OnChangeEdKeywordSearch)
// The list names the row in the notification's id, so every id is taken.
ON_NOTIFY_RANGE(static_cast<UINT>(CPropPageDeploySearchAdvanced::kNotifyCheckedCountChanged), 0, 0xFFFFFFFF,
                &CPropPageDeploySearchAdvanced::OnNotifyCheckedCount)
ON_NOTIFY(LVN_BEGINDRAG, CPropPageDeploySearchAdvanced::IDC_LC_KEYWORDS,
          &CPropPageDeploySearchAdvanced::OnNotifyBegindrag)
ON_NOTIFY(LVN_BEGINRDRAG, CPropPageDeploySearchAdvanced::IDC_LC_KEYWORDS,
          &CPropPageDeploySearchAdvanced::OnNotifyBegindrag)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAdvanced::IDC_CB_KEYWORDS_ALL,
           &CPropPageDeploySearchAdvanced::OnBnClickedCbKeywordsAll)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAdvanced::IDC_CB_SEARCH_BY_REFERENCES,
           &CPropPageDeploySearchAdvanced::OnBnClickedCbSearchByReferences)
ON_NOTIFY(NM_RCLICK, CPropPageDeploySearchAdvanced::IDC_LC_REFERENCES, &CPropPageDeploySearchAdvanced::OnNotifyRclick)
ON_NOTIFY(NM_DBLCLK, CPropPageDeploySearchAdvanced::IDC_LC_REFERENCES, &CPropPageDeploySearchAdvanced::OnNotifyDblclk)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAdvanced::IDC_CB_REFERENCES_ALL,
           &CPropPageDeploySearchAdvanced::OnBnClickedCbReferencesAll)
ON_CONTROL(CBN_SELCHANGE, CPropPageDeploySearchAdvanced::IDC_CB_REFERENCE_TYPE,
           &CPropPageDeploySearchAdvanced::OnSelchangeCbReferenceType)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAdvanced::IDC_PB_REMOVE_ALL_REFERENCES,
           &CPropPageDeploySearchAdvanced::OnBnClickedPbRemoveAllReferences)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAdvanced::IDC_CB_IS_TO_SEE_ANALYZE,
           &CPropPageDeploySearchAdvanced::OnBnClickedCbIsToSeeAnalyze)
ON_COMMAND_RANGE(CPropPageDeploySearchAdvanced::ID_POPUP_REMOVE_SELECTED,
                 CPropPageDeploySearchAdvanced::ID_POPUP_PROPERTIES, &CPropPageDeploySearchAdvanced::OnPopupReferences)
END_MESSAGE_MAP()

CPropPageDeploySearchAdvanced::CKezDropTargetLcReferences::~CKezDropTargetLcReferences() = default;

CPropPageDeploySearchAdvanced::CPropPageDeploySearchAdvanced(CPropSheetDeploy* pSheet)
    : CVPropPageBaseSpecial<CPropSheetDeploy>(pSheet, IDD)
{
    m_strCaption = L"Search criteria::Advanced";
    m_psp.hIcon = ::LoadIcon(kTabIcon);
    // The initial size includes the "Proceed" group. HideProceedGroup later takes that part off
    // the bottom edge when the sheet is not a wizard.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
}

CPropPageDeploySearchAdvanced::~CPropPageDeploySearchAdvanced() = default;

// Sets the baseline and the edited copy to the same values, so nothing counts as modified
// afterwards. The controls are not touched: OnInitDialog reads the work record once, so the
// criteria must be set before the page window is created.
void CPropPageDeploySearchAdvanced::SetCriteria(const SDeploySearchAdvancedCriteria& criteria)
{
    m_criteriaStored = criteria;
    m_criteriaWork = criteria;
}

// Existing tasks are recognised by the sheet's view-only state. That alone does not make the page
// read-only: the sheet's m_bEditable decides it, so the read-only tests in this class combine
// both.
bool CPropPageDeploySearchAdvanced::IsExistingTask() const
{
    return GetTypedSheet()->IsViewOnly();
}

bool CPropPageDeploySearchAdvanced::IsWizard() const
{
    return GetTypedSheet()->IsWizard() != FALSE;
}

// Compares the whole records besides the caller's own field, so the mark goes away only when every
// criterion is back at its stored value. Example: the size was changed and the "All" box is ticked
// and unticked again; the box no longer differs, but the size does, and the page stays modified.
// Calls made before the setup is finished are ignored.
void CPropPageDeploySearchAdvanced::ApplyModified(bool bFieldDiffers)
{
    if (!m_bInitialised)
        return;
    SetModified(bFieldDiffers || !(m_criteriaWork == m_criteriaStored) ? TRUE : FALSE);
}

// ---- Window ----

bool CPropPageDeploySearchAdvanced::CreateControls()
{
    CWnd& page = *this;
    bool ok = true;
    // The creation call stands before "&& ok", so after one failure the remaining controls are
    // still created, while the result stays false.
    auto make = [&](CWnd& control, LPCWSTR className, const wchar_t* text, DWORD style, UINT id, int x, int y, int cx,
                    int cy) { ok = CreatePageControl(control, page, className, text, style, id, x, y, cx, cy) && ok; };
    make(m_gbSettings, L"Button", L"Settings", 0, IDC_GB_SETTINGS, 6, 6, 270, 42);
    make(m_stSize, L"Static", L"Size (in KB):", SS_LEFT, IDC_ST_SIZE, 12, 20, 40, 8);
    make(m_cbSize, L"ComboBox", L"", kDropList, IDC_CB_SIZE, 54, 18, 43, 85);
    make(m_edSize1, L"Edit", L"", kSize, IDC_ED_SIZE1, 102, 18, 54, 12);
    make(m_spSize1, L"msctls_updown32", L"", kSpin, IDC_SP_SIZE1, 156, 18, 11, 12);
    make(m_stSizeAnd, L"Static", L"and", SS_LEFT, IDC_ST_SIZE_AND, 180, 20, 15, 8);
    make(m_edSize2, L"Edit", L"", kSize, IDC_ED_SIZE2, 204, 18, 54, 12);
    make(m_spSize2, L"msctls_updown32", L"", kSpin, IDC_SP_SIZE2, 258, 18, 11, 12);
    make(m_cbSearchByAccessRights, L"Button", L"Search by access-rights", kTab, IDC_CB_SEARCH_BY_ACCESS_RIGHTS, 12, 36,
         156, 10);
    make(m_cbUW, L"Button", L"UW", kTab, IDC_CB_UW, 168, 36, 30, 10);
    make(m_cbGW, L"Button", L"GW", kTab, IDC_CB_GW, 204, 36, 30, 10);
    make(m_cbWW, L"Button", L"WW", kTab, IDC_CB_WW, 240, 36, 30, 10);

    make(m_gbKeywords, L"Button", L"", 0, IDC_GB_KEYWORDS, 6, 54, 270, 90);
    make(m_cbSearchByKeywords, L"Button", L"", kTab, IDC_CB_SEARCH_BY_KEYWORDS, 6, 54, 10, 10);
    make(m_stKeywords, L"Static", L"Search by selected keywords", SS_LEFT, IDC_ST_KEYWORDS, 18, 55, 98, 8);
    make(m_edKeywordSearch, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_KEYWORD_SEARCH, 12, 66, 84, 12);
    make(m_lcKeywords, L"SysListView32", L"", kTab | WS_BORDER | LVS_LIST | LVS_OWNERDATA, IDC_LC_KEYWORDS, 12, 83, 258,
         43);
    make(m_cbKeywordsAll, L"Button", L"All", kTab, IDC_CB_KEYWORDS_ALL, 12, 132, 30, 10);

    make(m_gbReferences, L"Button", L"", 0, IDC_GB_REFERENCES, 6, 150, 270, 82);
    make(m_cbSearchByReferences, L"Button", L"", kTab, IDC_CB_SEARCH_BY_REFERENCES, 6, 150, 10, 10);
    make(m_stReferences, L"Static", L"Search by referenced/referencing files", SS_LEFT, IDC_ST_REFERENCES, 18, 151, 170,
         8);
    make(m_lcReferences, L"SysListView32", L"", kTab | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
         IDC_LC_REFERENCES, 12, 162, 258, 48);
    make(m_cbReferencesAll, L"Button", L"All", kTab, IDC_CB_REFERENCES_ALL, 12, 215, 24, 10);
    make(m_cbReferenceType, L"ComboBox", L"", kDropList, IDC_CB_REFERENCE_TYPE, 42, 214, 54, 30);
    make(m_pbRemoveAllReferences, L"Button", L"Remove all", kTab, IDC_PB_REMOVE_ALL_REFERENCES, 228, 214, 42, 12);

    make(m_gbProceed, L"Button", L"Proceed", 0, IDC_GB_PROCEED, 6, 234, 270, 60);
    make(m_cbIsToSeeAnalyze, L"Button", L"Let me see the analyis!", kTab, IDC_CB_IS_TO_SEE_ANALYZE, 150, 282, 120, 10);
    return ok;
}

// Measures how far the "Proceed" group reaches below the references group, hides it and takes that
// many pixels off the page. In the layout above the references end at 150 + 82 = 232 and the group
// at 234 + 60 = 294, so the page loses the pixel equivalent of 62 dialog units. m_rcInitial
// shrinks by the same amount so that the recorded size matches the window.
void CPropPageDeploySearchAdvanced::HideProceedGroup()
{
    CRect proceed;
    CRect references;
    m_gbProceed.GetWindowRect(&proceed);
    m_gbReferences.GetWindowRect(&references);
    Show(m_gbProceed, false);
    Show(m_cbIsToSeeAnalyze, false);
    const int shorter = std::max(0, static_cast<int>(proceed.bottom - references.bottom));
    CRect page;
    GetWindowRect(&page);
    SetWindowPos(nullptr, 0, 0, page.Width(), std::max(0, page.Height() - shorter),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_rcInitial.bottom = std::max(m_rcInitial.top, m_rcInitial.bottom - shorter);
}

void CPropPageDeploySearchAdvanced::SetUpAnchors()
{
    AddAnchor(&m_gbSettings, TOP_LEFT, TOP_RIGHT);
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_stSize, &m_cbSize, &m_edSize1, &m_spSize1, &m_stSizeAnd, &m_edSize2,
                                      &m_spSize2, &m_cbSearchByAccessRights, &m_cbUW, &m_cbGW, &m_cbWW,
                                      &m_cbSearchByKeywords, &m_stKeywords, &m_edKeywordSearch})
        AddAnchor(control, TOP_LEFT);
    // The keyword group stretches from the top to the middle and the references group from the
    // middle to the bottom, so both lists share the height gained when the sheet grows. Controls
    // below the keyword list hang on the middle line and those below the references list on the
    // bottom, which keeps them clear of the growing lists.
    AddAnchor(&m_gbKeywords, TOP_LEFT, MIDDLE_RIGHT);
    AddAnchor(&m_lcKeywords, TOP_LEFT, MIDDLE_RIGHT);
    AddAnchor(&m_cbKeywordsAll, MIDDLE_LEFT);
    AddAnchor(&m_gbReferences, MIDDLE_LEFT, BOTTOM_RIGHT);
    AddAnchor(&m_cbSearchByReferences, MIDDLE_LEFT);
    AddAnchor(&m_stReferences, MIDDLE_LEFT);
    AddAnchor(&m_lcReferences, MIDDLE_LEFT, BOTTOM_RIGHT);
    AddAnchor(&m_cbReferencesAll, BOTTOM_LEFT);
    AddAnchor(&m_cbReferenceType, BOTTOM_LEFT);
    AddAnchor(&m_pbRemoveAllReferences, BOTTOM_RIGHT);
    // Outside the wizard these two controls are hidden and the page no longer has room for them,
    // so they get no anchors.
    if (IsWizard()) {
        AddAnchor(&m_gbProceed, BOTTOM_LEFT, BOTTOM_RIGHT);
        AddAnchor(&m_cbIsToSeeAnalyze, BOTTOM_LEFT, BOTTOM_RIGHT);
    }
}

// No control is bound here. CreateControls makes the windows, OnInitDialog fills them from the
// work record, and the handlers write changes back one by one.
void CPropPageDeploySearchAdvanced::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageBaseSpecial<CPropSheetDeploy>::DoDataExchange(pDX);
}

BOOL CPropPageDeploySearchAdvanced::OnInitDialog()
{
    // Cleared first, so that change messages raised while the controls are created and filled do
    // not write into the criteria.
    m_bInitialised = false;
    CreateControls();
    CVPropPageBaseSpecial<CPropSheetDeploy>::OnInitDialog();
    // The page is shortened before SetUpAnchors runs, so that the anchors start from the final
    // height.
    if (!IsWizard())
        HideProceedGroup();
    if (GetTypedSheet()->IsResizable())
        SetUpAnchors();

    SetUpSizeControls();

    m_cbSearchByAccessRights.SetCheck(m_criteriaWork.bUseRights ? BST_CHECKED : BST_UNCHECKED);
    m_cbUW.SetCheck((m_criteriaWork.usRights & kRightUW) ? BST_CHECKED : BST_UNCHECKED);
    m_cbGW.SetCheck((m_criteriaWork.usRights & kRightGW) ? BST_CHECKED : BST_UNCHECKED);
    m_cbWW.SetCheck((m_criteriaWork.usRights & kRightWW) ? BST_CHECKED : BST_UNCHECKED);
    // Called as if the user had clicked, to show or hide the three right boxes. The criteria
    // already hold the same value, and the modified state stays untouched because m_bInitialised
    // is still false.
    OnBnClickedCbSearchByAccessRights();

    SetUpKeywords();

    m_cbSearchByReferences.SetCheck(m_criteriaWork.vecReferences.empty() ? BST_UNCHECKED : BST_CHECKED);
    m_cbReferencesAll.SetCheck(m_criteriaWork.bReferencesAll ? BST_CHECKED : BST_UNCHECKED);
    m_cbReferenceType.ResetContent();
    m_cbReferenceType.SetItemData(m_cbReferenceType.AddString(L"Uses"), 1);
    m_cbReferenceType.SetItemData(m_cbReferenceType.AddString(L"Used by"), 2);
    // The list positions 0 and 1 stand for the link types 1 and 2. Any link type other than 2 is
    // shown as "Uses".
    m_cbReferenceType.SetCurSel(m_criteriaWork.uiLinkType == 2 ? 1 : 0);
    m_lcReferences.SetExtendedStyle(m_lcReferences.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    // Without a worker session the stored references cannot be shown. Setup ends here with
    // m_bInitialised still false, so the size handlers and the enabling from other pages do
    // nothing, and no drop target is registered.
    if (!SetUpReferences())
        return FALSE;

    // Must be set before the calls below, because HandleIsToUseFreetextChange leaves an
    // uninitialised page alone. SetUpSizeControls has switched the flag on and off for its own
    // use, so it cannot be relied on before this point.
    m_bInitialised = true;
    // An existing task that is not editable gets the whole page disabled and no drop target, so
    // files cannot be dropped into its references.
    const bool viewOnly = IsExistingTask() && !GetTypedSheet()->m_bEditable;
    OnBnClickedCbSearchByReferences();
    if (viewOnly)
        EnableWindow(FALSE);
    else
        RegisterDropTarget(&m_lcReferences, CKezDropTargetLcReferences());
    // A search in add-ons switched on before this page was made holds as well.
    m_bIsToUseSearchInAddOns = GetTypedSheet()->IsToUseSearchInAddOns();
    // Computes the enabled state from both switches, so the add-ons flag above has to be in place
    // first.
    HandleIsToUseFreetextChange(GetTypedSheet()->IsToUseFreetext());
    // Comes last because the setup reuses handlers that may have marked the page as modified.
    SetModified(FALSE);
    return TRUE;
}

// The drop target is revoked while the list still has its window, before the base class goes on
// with the destruction.
void CPropPageDeploySearchAdvanced::OnDestroy()
{
    if (m_lcReferences.GetSafeHwnd())
        RevokeDropTarget(&m_lcReferences);
    CVPropPageBaseSpecial<CPropSheetDeploy>::OnDestroy();
}

BOOL CPropPageDeploySearchAdvanced::OnSetActive()
{
    // The skip flag belongs to the sheet and can change while another page is shown. When it is
    // clear, the box is ticked on activation; when it is set, the box is left as it is. The wizard
    // buttons are then refreshed for this page.
    if (IsWizard()) {
        if (!m_cbIsToSeeAnalyze.GetSafeHwnd())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The analysis box is missing", true);
        else if (!GetTypedSheet()->m_bSkipAnalysis)
            m_cbIsToSeeAnalyze.SetCheck(BST_CHECKED);
        SetWizardButtons();
    }
    return CVPropPageBaseSpecial<CPropSheetDeploy>::OnSetActive();
}

// Returning 0 lets the wizard move to the adjoining page, here as well as in OnWizardNext.
LRESULT CPropPageDeploySearchAdvanced::OnWizardBack()
{
    return 0;
}

LRESULT CPropPageDeploySearchAdvanced::OnWizardNext()
{
    return 0;
}

void CPropPageDeploySearchAdvanced::SetWizardButtons()
{
    GetTypedSheet()->SetSearchPageWizardButtons();
}

void CPropPageDeploySearchAdvanced::OnBnClickedCbIsToSeeAnalyze()
{
    // The box asks to see the analysis while the sheet stores whether to skip it, hence the
    // negation. The flag is written before the buttons are refreshed, so that the refresh can take
    // the new choice into account.
    GetTypedSheet()->m_bSkipAnalysis = !IsChecked(m_cbIsToSeeAnalyze);
    SetWizardButtons();
}

// Never refuses the page. Under "any size" both limits are set to 0 once more, so that a number
// left in a disabled size box cannot end up as a criterion.
bool CPropPageDeploySearchAdvanced::Validate()
{
    if (GetSelectedSizeMode() == eSizeAny) {
        m_criteriaWork.uiSizeFrom = 0;
        m_criteriaWork.uiSizeTo = 0;
    }
    return true;
}

// ---- Enabling from the other pages ----

void CPropPageDeploySearchAdvanced::HandleIsToUseFreetextChange(bool bIsToUseFreetext)
{
    m_bIsToUseFreetext = bIsToUseFreetext;
    HandleIsToUseFreetextOrIsToSearchInAddOnsChange(IsEnabledByOtherPages());
}

void CPropPageDeploySearchAdvanced::HandleIsToUseSearchInAddOnsChange(bool bIsToUseSearchInAddOns)
{
    m_bIsToUseSearchInAddOns = bIsToUseSearchInAddOns;
    HandleIsToUseFreetextOrIsToSearchInAddOnsChange(IsEnabledByOtherPages());
}

bool CPropPageDeploySearchAdvanced::IsEnabledByOtherPages() const
{
    // One active switch is enough to disable the page. Both are remembered separately, so turning
    // freetext off while the search in add-ons is still on keeps the controls disabled.
    return !m_bIsToUseFreetext && !m_bIsToUseSearchInAddOns;
}

// Applies the state the other pages allow, combined with the page's own choices: a control is
// enabled only where its size mode or tick box permits it too. Read-only tasks are skipped, since
// enabling single controls would work against the disabled page.
void CPropPageDeploySearchAdvanced::HandleIsToUseFreetextOrIsToSearchInAddOnsChange(bool bEnable)
{
    if (!GetSafeHwnd() || !m_cbSize.GetSafeHwnd() || !m_bInitialised)
        return;
    if (IsExistingTask() && !GetTypedSheet()->m_bEditable)
        return;
    const std::uint32_t mode = GetSelectedSizeMode();
    Enable(m_stSize, bEnable);
    Enable(m_cbSize, bEnable);
    Enable(m_edSize1, bEnable && mode != eSizeAny);
    Enable(m_spSize1, bEnable && mode != eSizeAny);
    // In the other modes OnSelchangeCbSize has hidden the second box. When "between" is chosen
    // later, it takes the enabled state from the size combo instead.
    if (mode == eSizeBetween) {
        Enable(m_stSizeAnd, bEnable);
        Enable(m_edSize2, bEnable);
        Enable(m_spSize2, bEnable);
    }
    // The references list depends on the other pages alone, not on its tick box, because dropping
    // files on the list is itself a way to tick that box.
    for (CWnd* control :
         std::initializer_list<CWnd*>{&m_cbSearchByAccessRights, &m_cbUW, &m_cbGW, &m_cbWW, &m_cbSearchByKeywords,
                                      &m_edKeywordSearch, &m_cbSearchByReferences, &m_lcReferences})
        Enable(*control, bEnable);
    const bool keywords = bEnable && IsChecked(m_cbSearchByKeywords);
    Enable(m_lcKeywords, keywords);
    Enable(m_cbKeywordsAll, keywords);
    const bool references = bEnable && IsChecked(m_cbSearchByReferences);
    Enable(m_cbReferencesAll, references);
    Enable(m_cbReferenceType, references);
    Enable(m_pbRemoveAllReferences, references);
}

// ---- Size ----

std::uint32_t CPropPageDeploySearchAdvanced::GetSelectedSizeMode() const
{
    // Before the combo exists the mode is derived from the two limits in the work record.
    // Afterwards the combo decides through its item data, and no selection counts as any size.
    if (!m_cbSize.GetSafeHwnd())
        return GetSizeModeOf(m_criteriaWork.uiSizeFrom, m_criteriaWork.uiSizeTo);
    const int selection = m_cbSize.GetCurSel();
    return selection == CB_ERR ? eSizeAny : static_cast<std::uint32_t>(m_cbSize.GetItemData(selection));
}

// Shows whole KB and leaves the box empty for 0, so a limit below 1024 bytes looks like no limit.
// The largest 32-bit byte count gives 4194303 KB, well inside the range of the spin.
void CPropPageDeploySearchAdvanced::SetEditKb(CEdit& edit, CSpinButtonCtrl& spin, std::uint32_t bytes)
{
    const std::uint32_t kb = KbOf(bytes);
    edit.SetWindowText(kb == 0 ? L"" : std::to_wstring(kb).c_str());
    spin.SetPos32(static_cast<int>(std::min<std::uint32_t>(kb, kLargestSpin)));
}

// Fills the size controls from the work record and then runs the mode handler to bring visibility
// and enabling in line. Both steps can round or clear the limits, so the original bytes are saved
// first and written back after each of them.
void CPropPageDeploySearchAdvanced::SetUpSizeControls()
{
    m_spSize1.SetBuddy(&m_edSize1);
    m_spSize2.SetBuddy(&m_edSize2);
    // The second spin starts at 1, as an upper limit of 0 means that there is none.
    m_spSize1.SetRange32(0, kLargestSpin);
    m_spSize2.SetRange32(1, kLargestSpin);
    // Pairs of seconds held and step in KB: an arrow starts with steps of 10, goes to 100 after
    // three seconds, 1000 after five and 10000 after seven.
    const UDACCEL accel[] = {{0, 10}, {3, 100}, {5, 1000}, {7, 10000}};
    m_spSize1.SetAccel(4, accel);
    m_spSize2.SetAccel(4, accel);
    m_cbSize.ResetContent();
    m_cbSize.SetItemData(m_cbSize.AddString(L"any size"), eSizeAny);
    m_cbSize.SetItemData(m_cbSize.AddString(L"at least"), eSizeAtLeast);
    m_cbSize.SetItemData(m_cbSize.AddString(L"at most"), eSizeAtMost);
    m_cbSize.SetItemData(m_cbSize.AddString(L"between"), eSizeBetween);

    const std::uint32_t mode = GetSizeModeOf(m_criteriaWork.uiSizeFrom, m_criteriaWork.uiSizeTo);
    const std::uint32_t from = m_criteriaWork.uiSizeFrom;
    const std::uint32_t to = m_criteriaWork.uiSizeTo;
    // The first box shows the limit that the mode uses alone, so under "at most" it holds the
    // upper one. With limits 0 and 5120 it shows 5, and the second box stays empty.
    SetEditKb(m_edSize1, m_spSize1, mode == eSizeAtMost ? to : from);
    if (mode == eSizeAtMost)
        m_edSize2.SetWindowText(L"");
    else
        SetEditKb(m_edSize2, m_spSize2, to);
    // The boxes' texts above must not rewrite the criteria.
    m_criteriaWork.uiSizeFrom = from;
    m_criteriaWork.uiSizeTo = to;
    // With the previous mode equal to the new one, OnSelchangeCbSize carries no limit from one
    // side to the other, which it does for a real change of mode.
    m_uiPreviousSizeMode = mode;
    m_bInitialised = true;
    // The mode value is used as the list position, so the entries above have to be added in the
    // order of the mode values.
    m_cbSize.SetCurSel(static_cast<int>(mode));
    OnSelchangeCbSize();
    m_bInitialised = false;
    // The boxes show whole KB; the criteria keep their bytes.
    m_criteriaWork.uiSizeFrom = from;
    m_criteriaWork.uiSizeTo = to;
}

// Adapts the size boxes to the chosen mode and moves the limits to the side the new mode uses, so
// that a number already typed survives the change. m_uiPreviousSizeMode tells which side it came
// from and is updated at the end.
void CPropPageDeploySearchAdvanced::OnSelchangeCbSize()
{
    const std::uint32_t mode = GetSelectedSizeMode();
    const std::uint32_t previous = m_uiPreviousSizeMode;
    // When another page has disabled the combo, boxes that become relevant through the new mode
    // stay disabled as well.
    const bool enabled = m_cbSize.IsWindowEnabled() != FALSE;
    auto fullRanges = [this]() {
        m_spSize1.SetRange32(0, kLargestSpin);
        m_spSize2.SetRange32(1, kLargestSpin);
    };
    switch (mode) {
    case eSizeAny:
        fullRanges();
        Enable(m_edSize1, false);
        Enable(m_spSize1, false);
        Show(m_stSizeAnd, false);
        Show(m_edSize2, false);
        Show(m_spSize2, false);
        m_criteriaWork.uiSizeFrom = 0;
        m_criteriaWork.uiSizeTo = 0;
        break;
    case eSizeAtLeast:
        fullRanges();
        Enable(m_edSize1, enabled);
        Enable(m_spSize1, enabled);
        Show(m_stSizeAnd, false);
        Show(m_edSize2, false);
        Show(m_spSize2, false);
        // The number in the first box changes its meaning from upper to lower limit. With "at
        // most" 5 KB the record holds 0 and 5120; after the change it holds 5120 and 0, and the
        // box still shows 5.
        if (previous == eSizeAtMost)
            m_criteriaWork.uiSizeFrom = m_criteriaWork.uiSizeTo;
        m_criteriaWork.uiSizeTo = 0;
        break;
    case eSizeAtMost:
        fullRanges();
        Enable(m_edSize1, enabled);
        Enable(m_spSize1, enabled);
        Show(m_stSizeAnd, false);
        Show(m_edSize2, false);
        Show(m_spSize2, false);
        // The reverse case: the lower limit becomes the upper one, and the lower one is cleared
        // below.
        if (previous == eSizeAtLeast)
            m_criteriaWork.uiSizeTo = m_criteriaWork.uiSizeFrom;
        // Coming from "between", the first box shows the lower limit but must now show the upper
        // one: with 2 and 8 KB it changes from 2 to 8. Writing the text can trigger
        // OnChangeEdSize1, which stores whole KB, so the exact byte value is put back afterwards.
        if (previous == eSizeBetween) {
            const std::uint32_t to = m_criteriaWork.uiSizeTo;
            SetEditKb(m_edSize1, m_spSize1, to);
            m_criteriaWork.uiSizeTo = to;
        }
        m_criteriaWork.uiSizeFrom = 0;
        break;
    case eSizeBetween:
        if (m_edSize2.IsWindowVisible())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The second size box is already shown", true);
        Enable(m_edSize1, enabled);
        Enable(m_spSize1, enabled);
        Show(m_stSizeAnd, true);
        Show(m_edSize2, true);
        Show(m_spSize2, true);
        Enable(m_stSizeAnd, enabled);
        Enable(m_edSize2, enabled);
        Enable(m_spSize2, enabled);
        // The other modes give the spins their full ranges. Here the ranges depend on both
        // numbers, so the adjustment for leaving the first box is run at once.
        OnKillfocusEdSize1();
        break;
    default:
        break;
    }
    m_uiPreviousSizeMode = mode;
    if (m_bInitialised && !(m_criteriaWork == m_criteriaStored))
        SetModified(TRUE);
}

// Cleans the typed text and returns its KB value. The box is rewritten only if the cleaning
// changed something, so a text that is already clean does not cause another change message or move
// the caret. The beep sounds only when the cleaning reports removed characters.
std::uint32_t CPropPageDeploySearchAdvanced::GetSizeFromEdit(CEdit& edit)
{
    std::wstring text;
    edit.GetWindowText(text);
    int caret = -1;
    bool removed = false;
    const std::wstring cleaned = CleanSizeText(text, caret, removed);
    if (cleaned != text) {
        if (removed)
            MessageBeep(MB_OK);
        edit.SetWindowText(cleaned.c_str());
        if (caret >= 0)
            edit.SetSel(caret, caret);
    }
    return EditValue(edit);
}

// The first box is the upper limit under "at most" and the lower limit otherwise. Typing 5
// therefore sets uiSizeTo to 5120 in the first case and uiSizeFrom to 5120 in the others, and the
// comparison with the stored record uses the same field.
void CPropPageDeploySearchAdvanced::OnChangeEdSize1()
{
    if (!m_bInitialised)
        return;
    const std::uint32_t value = BytesOf(GetSizeFromEdit(m_edSize1));
    bool differs = false;
    switch (GetSelectedSizeMode()) {
    case eSizeAtLeast:
        m_criteriaWork.uiSizeFrom = value;
        m_criteriaWork.uiSizeTo = 0;
        differs = value != m_criteriaStored.uiSizeFrom;
        break;
    case eSizeAtMost:
        m_criteriaWork.uiSizeTo = value;
        differs = value != m_criteriaStored.uiSizeTo;
        break;
    default:
        m_criteriaWork.uiSizeFrom = value;
        differs = value != m_criteriaStored.uiSizeFrom;
        break;
    }
    ApplyModified(differs);
}

void CPropPageDeploySearchAdvanced::OnChangeEdSize2()
{
    if (!m_bInitialised)
        return;
    m_criteriaWork.uiSizeTo = BytesOf(GetSizeFromEdit(m_edSize2));
    if (m_criteriaWork.uiSizeTo != m_criteriaStored.uiSizeTo)
        SetModified(TRUE);
}

void CPropPageDeploySearchAdvanced::OnKillfocusEdSize1()
{
    // Done on leaving the box and not on each change, because a number is incomplete while it is
    // being typed: 150 passes through 1 and 15.
    kez::search::AdjustSizeSpinsFromLowerValue(m_edSize1, m_edSize2, m_spSize1, m_spSize2);
}

void CPropPageDeploySearchAdvanced::OnKillfocusEdSize2()
{
    kez::search::AdjustSizeSpinsFromUpperValue(m_edSize2, m_edSize1, m_spSize2, m_spSize1);
}

// ---- Access rights ----

void CPropPageDeploySearchAdvanced::OnBnClickedCbSearchByAccessRights()
{
    // Only the switch is stored. The chosen rights stay in usRights while their boxes are hidden,
    // so ticking the box again brings back the same choice.
    m_criteriaWork.bUseRights = IsChecked(m_cbSearchByAccessRights);
    for (CWnd* box : std::initializer_list<CWnd*>{&m_cbUW, &m_cbGW, &m_cbWW})
        Show(*box, m_criteriaWork.bUseRights);
    // The work record is updated for every task, but the modified state is touched here only for
    // existing ones.
    if (IsExistingTask())
        ApplyModified(m_criteriaWork.bUseRights != m_criteriaStored.bUseRights);
}

void CPropPageDeploySearchAdvanced::OnBnClickedCbAccessRight(UINT nID)
{
    // Any id other than the first two is treated as WW, so the caller must pass one of the three
    // box ids.
    const std::uint16_t bit = nID == IDC_CB_UW ? kRightUW : nID == IDC_CB_GW ? kRightGW : kRightWW;
    const CCheckButton& box = nID == IDC_CB_UW ? m_cbUW : nID == IDC_CB_GW ? m_cbGW : m_cbWW;
    m_criteriaWork.usRights = ApplyRightsBox(m_criteriaWork.usRights, bit, IsChecked(box));
    if (IsExistingTask())
        ApplyModified(m_criteriaWork.usRights != m_criteriaStored.usRights);
}

void CPropPageDeploySearchAdvanced::OnBnClickedCbUW()
{
    OnBnClickedCbAccessRight(IDC_CB_UW);
}

void CPropPageDeploySearchAdvanced::OnBnClickedCbGW()
{
    OnBnClickedCbAccessRight(IDC_CB_GW);
}

void CPropPageDeploySearchAdvanced::OnBnClickedCbWW()
{
    OnBnClickedCbAccessRight(IDC_CB_WW);
}

// ---- Keywords ----

void CPropPageDeploySearchAdvanced::SetUpKeywords()
{
    m_lcKeywords.SetExtendedStyle(m_lcKeywords.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowKeyword::eColKeyword, MakeColumn(CRowKeyword::eColKeyword, L"Name", 0));
    m_lcKeywords.SetColumns(columns);
    m_lcKeywords.DisplayColumn(CRowKeyword::eColKeyword, true);
    m_cbSearchByKeywords.SetCheck(m_criteriaWork.vecKeywords.empty() ? BST_UNCHECKED : BST_CHECKED);
    m_cbKeywordsAll.SetCheck(m_criteriaWork.bKeywordsAll ? BST_CHECKED : BST_UNCHECKED);
    const std::uint16_t serverId = GetTypedSheet()->m_usServerId;
    if (serverId == 0)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The task has no server", true);
    std::vector<CRowKeyword*> rows;
    for (const std::wstring& text : m_criteriaWork.vecKeywords) {
        // The criteria hold keyword texts, while a row needs the server's id for them. A text for
        // which no id is found gets no row.
        const std::uint16_t id = IsRealServer(serverId) ? CVQZServersData::GetServerKeywordIdByName(serverId, text) : 0;
        if (id == 0)
            continue;
        auto* row = new CRowKeyword(id);
        row->InsertKeyword(text);
        row->SetCheck(true);
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), KeywordLess);
    // The list owns a row once AddRow has accepted it. A refused row still belongs to this method
    // and is deleted here; FillLcKeywords follows the same rule.
    for (CRowKeyword* row : rows)
        if (!m_lcKeywords.AddRow(row))
            delete row;
    // Switched on after the stored rows are in, so that filling the list does not look like the
    // user checking keywords and rebuild the criteria.
    m_lcKeywords.SetNotifyCheckCountChanged(static_cast<UINT>(kNotifyCheckedCountChanged));
    OnBnClickedCbSearchByKeywords();
}

void CPropPageDeploySearchAdvanced::OnBnClickedCbSearchByKeywords()
{
    const bool ticked = IsChecked(m_cbSearchByKeywords);
    // A list with rows stays usable while the box is unticked, because checking a keyword in it
    // ticks the box through OnNumberOfCheckedKeywordsChanged.
    Enable(m_lcKeywords, ticked || m_lcKeywords.GetRowCount() > 0);
    Enable(m_cbKeywordsAll, ticked);
    const bool stored = !m_criteriaStored.vecKeywords.empty();
    m_stKeywords.SetTextColor(ticked != stored ? kChangedColor : kDefaultColor);
    // During the setup the focus is left alone; only a later tick takes the user to the search
    // box.
    if (ticked && m_bInitialised)
        m_edKeywordSearch.SetFocus();
}

void CPropPageDeploySearchAdvanced::OnChangeEdKeywordSearch()
{
    std::wstring pattern;
    m_edKeywordSearch.GetWindowText(pattern);
    const std::uint16_t serverId = GetTypedSheet()->m_usServerId;
    // If the pattern is not accepted or the server is not found, the list keeps its present rows.
    if (!PrepareKeywordPattern(pattern) || !FindServer(serverId))
        return;
    CWaitCursor wait;
    // Checked keywords survive a new search, the rest is replaced. With alpha and gamma checked
    // and beta unchecked, only beta is deleted. The names alpha and gamma are then excluded from
    // the query, so a match cannot add them a second time.
    std::set<std::wstring> checked;
    std::set<std::uint64_t> unchecked;
    const CVListCtrl::Rows& rows = m_lcKeywords.GetRows();
    for (std::size_t index = rows.size(); index-- > 0;) {
        const auto* keyword = dynamic_cast<const CRowKeyword*>(rows[index]);
        if (keyword && keyword->IsChecked())
            checked.insert(keyword->GetKeyword());
        else
            unchecked.insert(index);
    }
    if (!unchecked.empty())
        m_lcKeywords.DeleteRowsAt(unchecked, false, false);
    FillLcKeywords(pattern, checked);
}

void CPropPageDeploySearchAdvanced::FillLcKeywords(const std::wstring& pattern, const std::set<std::wstring>& checked)
{
    CKezDbServer* server = FindServer(GetTypedSheet()->m_usServerId);
    if (!server) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The task's server is missing", true);
        return;
    }
    // Painting is held back until all rows are in. SetRedraw(TRUE) and Invalidate have to follow
    // on the way out, or the list would not show its new content.
    m_lcKeywords.SetRedraw(FALSE);
    std::deque<CRowKeyword*> found;
    CRowKeyword::SGetKeywordsParams params;
    params.db = server;
    params.filter = pattern;
    params.rows = &found;
    params.onlyAssigned = true;
    params.excludedNames = &checked;
    CRowKeyword::GetKeywords(params);
    // The kept checked keywords stay on top, the new matches follow in name order.
    std::sort(found.begin(), found.end(), KeywordLess);
    for (CRowKeyword* row : found)
        if (!m_lcKeywords.AddRow(row))
            delete row;
    m_lcKeywords.SetRedraw(TRUE);
    m_lcKeywords.Invalidate();
    // The matches must be selectable even if the keyword box is unticked, since checking one of
    // them is what ticks it.
    m_lcKeywords.EnableWindow(TRUE);
}

void CPropPageDeploySearchAdvanced::OnNumberOfCheckedKeywordsChanged()
{
    // The keyword criteria are rebuilt from the checked rows instead of being patched, so their
    // order follows the list.
    std::vector<std::wstring> keywords;
    for (CRowForVListCtrl* row : m_lcKeywords.GetRows()) {
        const auto* keyword = dynamic_cast<const CRowKeyword*>(row);
        if (keyword && keyword->IsChecked())
            keywords.push_back(keyword->GetKeyword());
    }
    m_criteriaWork.vecKeywords = keywords;
    // The first checked keyword ticks the box. Unchecking the last one leaves the box ticked, and
    // the user decides about it.
    if (m_lcKeywords.GetCheckedCount() != 0) {
        m_cbSearchByKeywords.SetCheck(BST_CHECKED);
        OnBnClickedCbSearchByKeywords();
    }
    ApplyModified(m_criteriaWork.vecKeywords != m_criteriaStored.vecKeywords);
}

void CPropPageDeploySearchAdvanced::OnBnClickedCbKeywordsAll()
{
    m_criteriaWork.bKeywordsAll = IsChecked(m_cbKeywordsAll);
    ApplyModified(m_criteriaWork.bKeywordsAll != m_criteriaStored.bKeywordsAll);
}

void CPropPageDeploySearchAdvanced::OnBegindragLcKeywords()
{
    const std::wstring& name = GetTypedSheet()->m_strSourceServerDisplayName;
    if (name.empty())
        return;
    m_lcKeywords.SetFocus();
    ClipboardUtility::CopyOrDragSelectedRowKeywords(m_lcKeywords, name, ClipboardUtility::kOperationNone, true);
}

// ---- References ----

bool CPropPageDeploySearchAdvanced::IsReferencesInstructionMode() const
{
    // The number of columns is the only mark of the mode: one column means that the list shows the
    // drop hint, two mean files. A change to the columns in SetReferencesInstructionMode or
    // PrepareLcReferences must keep this difference.
    return m_lcReferences.GetColumnCount() == 1;
}

void CPropPageDeploySearchAdvanced::SetReferencesInstructionMode()
{
    m_lcReferences.DeleteAllRows();
    m_lcReferences.RemoveAllColumns();
    // The hint rows have no file of their own and share a null UUID, so the list does not use the
    // unique keys that it uses for files.
    m_lcReferences.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowFiles::eColName, MakeColumn(CRowFiles::eColName, L"Info", SVListCtrlColumn::kWidthFill));
    m_lcReferences.SetColumns(columns);
    m_lcReferences.DisplayColumn(CRowFiles::eColName, true);
    AddInstructionRows();
}

void CPropPageDeploySearchAdvanced::AddInstructionRows()
{
    const std::uint16_t serverId = GetTypedSheet()->m_usServerId;
    for (const wchar_t* text : kInstructionRows)
        m_lcReferences.AddRow(new CRowFiles(serverId, CUUID(), text, CRowFiles::kTypeNone, 0, false));
}

// Turns the list into the file list with two columns and unique keys. It deletes all rows, so it
// has to run before files are added.
void CPropPageDeploySearchAdvanced::PrepareLcReferences()
{
    m_lcReferences.DeleteAllRows();
    m_lcReferences.RemoveAllColumns();
    m_lcReferences.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowFiles::eColName, MakeColumn(CRowFiles::eColName, L"File", 280));
    columns.emplace_back(CRowFiles::eColTypeName,
                         MakeColumn(CRowFiles::eColTypeName, L"Type", SVListCtrlColumn::kWidthFill));
    m_lcReferences.SetColumns(columns);
    m_lcReferences.DisplayColumn(CRowFiles::eColName, false);
    m_lcReferences.DisplayColumn(CRowFiles::eColTypeName, true);
}

bool CPropPageDeploySearchAdvanced::SetUpReferences()
{
    // Without references no session is needed, and the list shows the hint instead.
    if (m_criteriaWork.vecReferences.empty()) {
        SetReferencesInstructionMode();
        return true;
    }
    PrepareLcReferences();
    const std::uint16_t serverId = GetTypedSheet()->m_usServerId;
    CVAcquireWorkerSession session(serverId, L"CPropPageDeploySearchAdvanced::OnInitDialog", nullptr);
    if (!session.GetSession())
        return false;
    for (const CUUID& uuid : m_criteriaWork.vecReferences) {
        auto row = std::make_unique<CRowFiles>(serverId, uuid, L"", CRowFiles::kTypeNone, 0, false);
        row->FillColumns(session.GetSession(), CRowFiles::eWantName | CRowFiles::eWantType, false, nullptr);
        // If the query brought no type name, the row refers to the name that belongs to its type.
        if (!row->HasTypeName())
            row->SetTypeNameReference(row->GetType());
        // The pointer gives up the row only after the list has accepted it; a refused row is freed
        // at the end of the pass.
        if (m_lcReferences.AddRow(row.get()))
            row.release();
    }
    return true;
}

void CPropPageDeploySearchAdvanced::OnBnClickedCbSearchByReferences()
{
    const bool ticked = IsChecked(m_cbSearchByReferences);
    if (ticked)
        m_criteriaWork.vecReferences = m_criteriaStored.vecReferences;
    else
        m_criteriaWork.vecReferences.clear();
    // The options follow the tick box, but "Remove all" also needs real files: the hint rows do
    // not count.
    Enable(m_cbReferencesAll, ticked);
    Enable(m_cbReferenceType, ticked);
    Enable(m_pbRemoveAllReferences, ticked && !IsReferencesInstructionMode() && m_lcReferences.GetRowCount() > 0);
    const bool stored = !m_criteriaStored.vecReferences.empty();
    const bool differs = ticked != stored;
    m_stReferences.SetTextColor(differs ? kChangedColor : kDefaultColor);
    // The hint is added only to an empty list, so repeated ticking does not double its rows.
    if (ticked && m_lcReferences.GetRowCount() == 0 && IsReferencesInstructionMode())
        AddInstructionRows();
    ApplyModified(differs);
}

void CPropPageDeploySearchAdvanced::AddDroppedReferences(const std::vector<const CRowFiles*>& rows)
{
    CVListCtrl::SyncRows gathered;
    for (const CRowFiles* file : rows) {
        // Rows without a UUID, folders and projects are left out, so a mixed selection adds just
        // its files.
        if (!file || file->GetUUID().IsNull() || file->GetType() == CRowFiles::kTypeFolder ||
            file->GetType() == CRowFiles::kTypeProject)
            continue;
        // The dropped rows belong to the caller, so the list gets copies.
        auto copy = std::make_unique<CRowFiles>(*file);
        if (!copy->HasTypeName())
            copy->SetTypeNameReference(copy->GetType());
        const std::wstring key = copy->GetKeyText();
        auto [at, inserted] = gathered.emplace(key, copy.get());
        // If two dropped rows have the same key, the later one replaces the earlier one, which is
        // freed at once. The map entry then owns the copy, and the release below prevents a second
        // delete.
        if (!inserted) {
            delete at->second;
            at->second = copy.get();
        }
        copy.release();
    }
    // The hint columns must go before the files are merged. FillVectorOfReferencesWork also
    // returns no references as long as the list is in instruction mode.
    if (IsReferencesInstructionMode())
        PrepareLcReferences();
    // New files are added, files dropped before are updated; nothing is taken away.
    m_lcReferences.SyncRowsByKey(gathered, false, true, false);
    // Frees the rows that the map still holds after the merge.
    for (auto& entry : gathered)
        delete entry.second;
    FillVectorOfReferencesWork();
    // The box is ticked directly and the options enabled by hand. Going through
    // OnBnClickedCbSearchByReferences would replace the new references with the stored ones.
    m_cbSearchByReferences.SetCheck(BST_CHECKED);
    Enable(m_cbReferencesAll, true);
    Enable(m_cbReferenceType, true);
    Enable(m_pbRemoveAllReferences, m_lcReferences.GetRowCount() > 0);
}

// Rebuilds the reference criteria from the rows, so it must be called after each change to the
// list. In instruction mode the rows are hints, and the result is empty.
void CPropPageDeploySearchAdvanced::FillVectorOfReferencesWork()
{
    std::vector<CUUID> references;
    if (!IsReferencesInstructionMode())
        for (CRowForVListCtrl* row : m_lcReferences.GetRows())
            if (const auto* file = dynamic_cast<const CRowFiles*>(row))
                references.push_back(file->GetUUID());
    m_criteriaWork.vecReferences = references;
    ApplyModified(m_criteriaWork.vecReferences != m_criteriaStored.vecReferences);
}

void CPropPageDeploySearchAdvanced::OnBnClickedPbRemoveAllReferences()
{
    Enable(m_pbRemoveAllReferences, false);
    m_lcReferences.DeleteAllRows();
    FillVectorOfReferencesWork();
}

void CPropPageDeploySearchAdvanced::DoRemoveSelectedReferences()
{
    m_lcReferences.DeleteSelectedRows();
    if (m_lcReferences.GetRowCount() == 0)
        Enable(m_pbRemoveAllReferences, false);
    FillVectorOfReferencesWork();
}

void CPropPageDeploySearchAdvanced::DisplayContextMenuForLcReferences(CPoint point, bool bInScreen)
{
    // The hint rows offer no menu, and neither does a list without a selection or a task whose
    // server is not found.
    if (IsReferencesInstructionMode() || !FindServer(GetTypedSheet()->m_usServerId) ||
        m_lcReferences.GetSelectedCount() == 0)
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // Opening and properties work on a single file, so they are greyed when several are selected.
    // Removing takes the whole selection.
    const UINT one = m_lcReferences.GetSelectedCount() == 1 ? MF_ENABLED : MF_GRAYED;
    menu.AppendMenu(MF_STRING, ID_POPUP_REMOVE_SELECTED, L"&Remove selected");
    menu.AppendMenu(MF_STRING | one, ID_POPUP_OPEN_IN_EXPLORER, L"Open in &explorer");
    menu.AppendMenu(MF_STRING | one, ID_POPUP_PROPERTIES, L"&Properties...");
    menu.SetDefaultItem(ID_POPUP_PROPERTIES);
    // TrackPopupMenu expects screen coordinates, so a point given relative to the list is
    // converted first.
    if (!bInScreen)
        m_lcReferences.ClientToScreen(&point);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
}

void CPropPageDeploySearchAdvanced::OnRclickLcReferences()
{
    const QPoint cursor = QCursor::pos();
    DisplayContextMenuForLcReferences(CPoint(cursor.x(), cursor.y()), true);
}

void CPropPageDeploySearchAdvanced::OnDblclkLcReferences()
{
    // The conditions are those under which the menu would offer "Properties", as the double click
    // runs the same command.
    if (!IsReferencesInstructionMode() && FindServer(GetTypedSheet()->m_usServerId) &&
        m_lcReferences.GetSelectedCount() == 1)
        OnPopupReferences(ID_POPUP_PROPERTIES);
}

// Handles the three menu commands, which arrive as one id range, so their ids have to stay
// together. Removal works on the whole selection and returns early; the other two use the first
// selected row.
void CPropPageDeploySearchAdvanced::OnPopupReferences(UINT nID)
{
    if (nID == ID_POPUP_REMOVE_SELECTED) {
        DoRemoveSelectedReferences();
        return;
    }
    const int index = m_lcReferences.GetNextItem(-1, LVNI_SELECTED);
    if (index < 0)
        return;
    auto* row = dynamic_cast<CRowFiles*>(m_lcReferences.GetRowAt(static_cast<std::uint64_t>(index)));
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A reference is not a file", true);
        return;
    }
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (nID == ID_POPUP_PROPERTIES) {
        if (main)
            main->ShowPropertiesOfRow(main, row);
        return;
    }
    // A file can be linked in several folders; the first link found decides which folder the
    // explorer opens, with the file passed along for selection. A file without links leaves the
    // explorer as it is.
    std::vector<CRowFiles> links;
    CRowFiles::GetFolderLinks(row->GetServerIndex(), row->GetUUID(), links, CRowFiles::SFolderLinksOptions());
    if (links.empty() || !main || !FindServer(row->GetServerIndex()))
        return;
    auto* tree = dynamic_cast<CVExploreViewServersAndFolders*>(
        CVExploreFrame::GetViewServersAndFolders(main->GetExploreFrame()));
    if (tree)
        tree->SelectFolderOrProject(row->GetServerIndex(), links.front().GetUUID(), nullptr, row->GetUUID());
}

void CPropPageDeploySearchAdvanced::OnBnClickedCbReferencesAll()
{
    m_criteriaWork.bReferencesAll = IsChecked(m_cbReferencesAll);
    ApplyModified(m_criteriaWork.bReferencesAll != m_criteriaStored.bReferencesAll);
}

void CPropPageDeploySearchAdvanced::OnSelchangeCbReferenceType()
{
    const int selection = m_cbReferenceType.GetCurSel();
    const DWORD_PTR data = selection == CB_ERR ? 0 : m_cbReferenceType.GetItemData(selection);
    // With no selection, or with unexpected item data, the link type keeps its last value.
    if (data == 1 || data == 2)
        m_criteriaWork.uiLinkType = static_cast<std::uint32_t>(data);
    ApplyModified(m_criteriaWork.uiLinkType != m_criteriaStored.uiLinkType);
}

// ---- Notifications ----

void CPropPageDeploySearchAdvanced::OnNotifyCheckedCount(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The message map accepts this notification for every control id, so the sending window is
    // checked here to ignore other lists. A missing header is treated as coming from the keyword
    // list.
    if (pNMHDR && pNMHDR->hwndFrom != m_lcKeywords.GetSafeHwnd())
        return;
    OnNumberOfCheckedKeywordsChanged();
}

void CPropPageDeploySearchAdvanced::OnNotifyBegindrag(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnBegindragLcKeywords();
}

void CPropPageDeploySearchAdvanced::OnNotifyRclick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnRclickLcReferences();
}

void CPropPageDeploySearchAdvanced::OnNotifyDblclk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnDblclkLcReferences();
}

// ---- Drop ----

DROPEFFECT CPropPageDeploySearchAdvanced::CKezDropTargetLcReferences::OnDropEx(CWnd* wnd, COleDataObject* dataObject,
                                                                               DROPEFFECT, DROPEFFECT, CPoint)
{
    // Clears the cached drop data on every way out, including the early returns. It runs after
    // AddDroppedReferences has copied the rows, so the pointers collected below stay usable until
    // then.
    struct SReset
    {
        CKezDropTargetLcReferences& target;
        ~SReset() { target.ResetCache(); }
    } reset{*this};

    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    // The target finds its page through the list's parent window and accepts a drop only for that
    // page's references list.
    auto* page = list ? dynamic_cast<CPropPageDeploySearchAdvanced*>(list->GetParent()) : nullptr;
    if (!page || list != &page->m_lcReferences) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The drop target is not on the page", true);
        return DROPEFFECT_NONE;
    }
    const std::uint16_t serverId = page->GetTypedSheet()->m_usServerId;
    if (!IsRealServer(serverId) || !FindServer(serverId))
        return DROPEFFECT_NONE;
    const std::vector<CRow*>* dragged = kez::search::LoadReferencesDrop(
        m_files, dataObject, serverId, page->GetTypedSheet()->m_strSourceServerDisplayName);
    if (!dragged)
        return DROPEFFECT_NONE;
    std::vector<const CRowFiles*> files;
    for (const CRow* row : *dragged)
        if (const auto* file = dynamic_cast<const CRowFiles*>(row))
            files.push_back(file);
    page->AddDroppedReferences(files);
    // The same value is returned after a successful drop: the references were only noted on the
    // page, so the source is not told that files were copied or moved.
    return DROPEFFECT_NONE;
}
