/*
 * Runs the sheet page that extends a deploy task's search to add-on values. SetData fills an
 * original and a current copy before the window exists; OnInitDialog then creates the controls and
 * the editor and calls OnSetActive itself, whose first run loads the server's templates into the
 * editor. Clicking the check box informs the sheet and enables or disables the editor, while the
 * editor reports back through WM_COMMAND codes sorted out in OnCommand. Entered values are fetched
 * from the editor on demand, by Validate and GetAttributeFromAddons, so the current copy can lag
 * behind what the editor shows.
 */
#include "gui/tasks/PropPageDeploySearchAssignedAddOns.h"

#include "base/serverdata/VQZServerDataAddOnTemplates.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/tasks/DeploySearchPageLayout.h"
#include "gui/tasks/PropPageDeploySearchBasic.h"
#include "gui/tasks/PropSheetDeploy.h"

#include <algorithm>

namespace {

using kez::preferences::CreatePageControl;

// The editor's margins inside the page, in pixels.
constexpr int kEditorMarginX = 24;
constexpr int kEditorMarginY = 32;

} // namespace

BEGIN_MESSAGE_MAP(CPropPageDeploySearchAssignedAddOns, CVPropPageBase)
ON_CONTROL(kBnClicked, CPropPageDeploySearchAssignedAddOns::IDC_CB_USE_SEARCH_IN_ADDONS,
           &CPropPageDeploySearchAssignedAddOns::OnBnClickedCbUseSearchInAddOns)
END_MESSAGE_MAP()

CPropPageDeploySearchAssignedAddOns::CPropPageDeploySearchAssignedAddOns(CPropSheetDeploy* pSheet)
    : CVPropPageBaseSpecial<CPropSheetDeploy>(pSheet, IDD)
{
    m_strCaption = L"Search criteria::Add-ons";
    m_psp.hIcon = ::LoadIcon(kTabIcon);
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
}

CPropPageDeploySearchAssignedAddOns::~CPropPageDeploySearchAssignedAddOns() = default;

void CPropPageDeploySearchAssignedAddOns::SetData(const SData& data)
{
    m_dataOriginal = data;
    m_dataCurrent = data;
}

// The page takes the sheet's view-only state to mean a task that already exists. Such a task can
// still be editable; that is the separate flag m_bEditable, checked in OnInitDialog.
bool CPropPageDeploySearchAssignedAddOns::IsExistingTask() const
{
    return GetTypedSheet()->IsViewOnly();
}

bool CPropPageDeploySearchAssignedAddOns::IsToUseSearchInAddOns() const
{
    if (m_cbUseSearchInAddOns.GetSafeHwnd())
        return m_cbUseSearchInAddOns.GetCheck() == BST_CHECKED;
    return m_dataCurrent.bIsToUseSearchInAddOns;
}

bool CPropPageDeploySearchAssignedAddOns::IsEditorAvailable() const
{
    return m_pAddOnsCtrl && m_pAddOnsCtrl->GetWindow() && m_pAddOnsCtrl->HasContent();
}

void CPropPageDeploySearchAssignedAddOns::CollectEnteredAddons()
{
    // While no entry is checked the earlier values stay, so what SetData brought in survives an
    // untouched editor. Otherwise the whole set is replaced, not merged.
    if (!IsEditorAvailable() || !m_pAddOnsCtrl->HasCheckedEntry())
        return;
    std::set<kez::search::SSearchAddOnValue> values;
    m_pAddOnsCtrl->GetEnteredAddons(values, GetTypedSheet()->IsToUseFreetext());
    m_dataCurrent.setAddons = values;
}

// With a working editor its values are fetched first and then converted. Without one the original
// data answer, so a task opened where the editor has nothing to show still gives back its stored
// criteria.
void CPropPageDeploySearchAssignedAddOns::GetAttributeFromAddons(std::string& attribute)
{
    attribute.clear();
    bool converted = false;
    if (IsEditorAvailable()) {
        CollectEnteredAddons();
        converted = m_dataCurrent.GetAttribute(attribute);
    } else {
        converted = m_dataOriginal.GetAttribute(attribute);
    }
    if (!converted)
        attribute.clear();
}

bool CPropPageDeploySearchAssignedAddOns::Validate()
{
    // Has to come before the collecting, which ignores the editor as long as no entry is checked.
    if (IsEditorAvailable())
        m_pAddOnsCtrl->CheckEntriesWithValues();
    CollectEnteredAddons();
    return true;
}

void CPropPageDeploySearchAssignedAddOns::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageBaseSpecial<CPropSheetDeploy>::DoDataExchange(pDX);
}

BOOL CPropPageDeploySearchAssignedAddOns::OnInitDialog()
{
    CreatePageControl(m_gbAddOns, *this, L"Button", L"", 0, IDC_GB_ADDONS, 6, 6, kPageWidth - 12, kPageHeight - 12);
    CreatePageControl(m_cbUseSearchInAddOns, *this, L"Button", L"", WS_TABSTOP, IDC_CB_USE_SEARCH_IN_ADDONS, 8, 6, 10,
                      10);
    CreatePageControl(m_stUseSearchInAddOns, *this, L"Static", L"Search in add-ons (metadata)", SS_LEFT,
                      IDC_ST_USE_SEARCH_IN_ADDONS, 20, 7, 120, 8);
    CreatePageControl(m_stNotAvailable, *this, L"Static", kNotAvailableText, SS_LEFT, IDC_ST_NOT_AVAILABLE, 14, 24,
                      kPageWidth - 28, 16);
    CVPropPageBaseSpecial<CPropSheetDeploy>::OnInitDialog();

    CRect client;
    GetClientRect(&client);
    // The maximum keeps the rectangle from turning inside out on a small page: with a client width
    // of 40 the left edge is 24 and the right edge is max(24, 16) = 24, so the width is zero and
    // not negative.
    const RECT editor{client.left + kEditorMarginX, client.top + kEditorMarginY,
                      std::max(client.left + kEditorMarginX, client.right - kEditorMarginX),
                      std::max(client.top + kEditorMarginY, client.bottom - kEditorMarginY)};
    m_pAddOnsCtrl = kez::search::CreateSearchAddOnsCtrl();
    if (m_pAddOnsCtrl && m_pAddOnsCtrl->Create(*this, IDC_ADDONS_CTRL, editor)) {
        if (CWnd* window = m_pAddOnsCtrl->GetWindow()) {
            window->SetFont(GetFont(), FALSE);
            // The group box covers the same area, so the editor is put on top of it; the flags
            // leave its size, position and activation alone.
            window->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    } else {
        // An editor whose window could not be created is dropped, and OnSetActive then shows the
        // notice in its place.
        m_pAddOnsCtrl.reset();
    }

    if (GetTypedSheet()->IsResizable()) {
        if (m_pAddOnsCtrl && m_pAddOnsCtrl->GetWindow())
            AddAnchor(m_pAddOnsCtrl->GetWindow(), TOP_LEFT, BOTTOM_RIGHT);
        AddAnchor(&m_gbAddOns, TOP_LEFT, BOTTOM_RIGHT);
        AddAnchor(&m_cbUseSearchInAddOns, TOP_LEFT);
        AddAnchor(&m_stUseSearchInAddOns, TOP_LEFT);
        AddAnchor(&m_stNotAvailable, TOP_LEFT, TOP_RIGHT);
    }
    // Stored criteria tick the box even when the flag is off. The first activation below enables
    // the editor by the box, not by the flag.
    if (m_dataCurrent.bIsToUseSearchInAddOns || m_dataCurrent.HasCriteria())
        m_cbUseSearchInAddOns.SetCheck(BST_CHECKED);
    // Disabling the page window blocks input to all its children, so they need no disabling of
    // their own.
    if (IsExistingTask() && !GetTypedSheet()->m_bEditable)
        EnableWindow(FALSE);
    // Fills the editor as soon as the page is created. Later activations find m_bFirstActivation
    // cleared and skip the loading.
    OnSetActive();
    return TRUE;
}

BOOL CPropPageDeploySearchAssignedAddOns::OnSetActive()
{
    if (m_bFirstActivation) {
        m_bFirstActivation = false;
        CWaitCursor wait;
        const std::uint16_t serverId = GetTypedSheet()->m_usServerId;
        std::set<CVQZTemplateGroup> groups;
        std::set<CVQZTemplate> templates;
        // For the ids 0 and 255 nothing is fetched, and the editor is filled with empty sets.
        if (serverId != 0 && serverId != 255) {
            CVQZServersData::GetAddOnTemplateGroups(serverId, &groups);
            const std::int32_t stages = CVQZServerDataAddOnTemplates::kAllButDrafts;
            CVQZServersData::GetAddOnTemplates(serverId, &templates, &stages);
        }
        if (m_pAddOnsCtrl && m_pAddOnsCtrl->GetWindow()) {
            m_pAddOnsCtrl->SetFillModes(true, false, true);
            m_pAddOnsCtrl->Fill(serverId, groups, templates);
            // The values are handed over after Fill, when the editor already has its templates.
            if (!m_dataCurrent.setAddons.empty())
                m_pAddOnsCtrl->SetAddons(m_dataCurrent.setAddons);
        }
        // Asked only after the fill, because the answer depends on whether the editor now has
        // content. If it has none, the notice tells an absent editor from a server without
        // templates.
        const bool available = IsEditorAvailable();
        if (!available)
            m_stNotAvailable.SetWindowText(
                m_pAddOnsCtrl && kez::search::IsSearchAddOnsCtrlInstalled() ? kNoTemplatesText : kNotAvailableText);
        m_stNotAvailable.ShowWindow(available ? SW_HIDE : SW_SHOW);
        EnableEditor(IsToUseSearchInAddOns());
    }
    return CVPropPageBaseSpecial<CPropSheetDeploy>::OnSetActive();
}

void CPropPageDeploySearchAssignedAddOns::EnableEditor(bool bEnable)
{
    if (m_pAddOnsCtrl && m_pAddOnsCtrl->GetWindow())
        m_pAddOnsCtrl->EnableControls(bEnable);
}

void CPropPageDeploySearchAssignedAddOns::OnBnClickedCbUseSearchInAddOns()
{
    if (m_cbUseSearchInAddOns.GetSafeHwnd())
        m_dataCurrent.bIsToUseSearchInAddOns = m_cbUseSearchInAddOns.GetCheck() == BST_CHECKED;
    const bool use = m_dataCurrent.bIsToUseSearchInAddOns;
    // The sheet hears of the change so that other pages can follow; the basic page, for one,
    // disables its name, type and date controls.
    GetTypedSheet()->HandleIsToUseSearchInAddOnsChange(use);
    EnableEditor(use);
    if (IsExistingTask()) {
        const bool differs = use != m_dataOriginal.bIsToUseSearchInAddOns;
        m_stUseSearchInAddOns.SetTextColor(differs ? kChangedColor : kDefaultColor);
        m_stUseSearchInAddOns.RedrawColors();
        // Going back to the original flag is not enough to clear the modified mark: it stays while
        // the current values differ from the original ones.
        SetModified(differs || !SData::SameAddons(m_dataCurrent.setAddons, m_dataOriginal.setAddons) ? TRUE : FALSE);
    }
}

BOOL CPropPageDeploySearchAssignedAddOns::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the control id and the high word the notification code. The codes count
    // only when they come from the editor; everything else goes on to the base class.
    if (LOWORD(wParam) == IDC_ADDONS_CTRL) {
        switch (HIWORD(wParam)) {
        case kNotifyHeightChanged:
            OnAddOnsCtrlHeightChanged();
            return TRUE;
        case kNotifyEntryChanged:
            OnAddOnsCtrlEntryChanged();
            return TRUE;
        case kNotifyNoEntryChanged:
            OnAddOnsCtrlNoEntryChanged();
            return TRUE;
        default:
            break;
        }
    }
    return CVPropPageBaseSpecial<CPropSheetDeploy>::OnCommand(wParam, lParam);
}

void CPropPageDeploySearchAssignedAddOns::OnAddOnsCtrlHeightChanged()
{
    // The editor scrolls its own content; nothing of the page moves.
}

void CPropPageDeploySearchAssignedAddOns::OnAddOnsCtrlEntryChanged()
{
    // Notifications sent before the first activation has begun do not come from the user's input
    // and must not mark the page modified.
    if (m_bFirstActivation)
        return;
    if (IsExistingTask())
        SetModified(TRUE);
}

void CPropPageDeploySearchAssignedAddOns::OnAddOnsCtrlNoEntryChanged()
{
    if (m_bFirstActivation)
        return;
    // The editor reports that nothing differs any more, so the current values are taken from the
    // original copy without asking the editor.
    m_dataCurrent.setAddons = m_dataOriginal.setAddons;
    if (IsExistingTask())
        SetModified(FALSE);
}
