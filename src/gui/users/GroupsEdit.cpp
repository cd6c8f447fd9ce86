/*
 * Shows, creates and edits user groups in one dialog: a single group, several groups of one
 * server, or a locked selection across servers. The rows are copied in first; OnInitDialog then
 * builds the controls, picks the server and reduces the rows to common initial values. Edits are
 * compared with those initial values, which sets the matching modify box and the enabled state of
 * the controls. For existing groups the modify boxes decide what DoSave writes, so an unticked
 * attribute keeps each row's own value. A modeless dialog deletes itself on closing.
 */
#include "gui/users/GroupsEdit.h"

#include <QPalette>
#include <QWidget>

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsInternal.h"
#include "base/platform/kezdbi/VDBGroupTable.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/LoadStringWithDefault.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/users/GroupsView.h"
#include "gui/users/ResourceTextFormat.h"
#include "gui/users/UsersIds.h"

namespace {

constexpr UINT kStringMultiselection = 157;
constexpr UINT kStringGroupGone = 165;
constexpr UINT kStringSaveChanges = 167;
// As the preferred server this means no particular one, which leaves the server of a new group
// open to choice.
constexpr std::uint16_t kAllServers = 255;
constexpr std::uint32_t kPriorityReplicationAllowed = 0x800;
// Third state of a flag that differs between the selected groups. It equals BST_INDETERMINATE, so
// stored flags pass straight to SetCheck.
constexpr int kMixed = 2;
// Stripped from the answer in OnCancel before it is compared with IDYES and IDNO.
constexpr LRESULT kAnswerFlag = 0x01000000;
// Error detail of an Update whose group is no longer on the server; DoSave then offers to create
// it again.
const CVDBConstants::DBERROR::Detail kGroupMissing(20, 6, 2, 13);
const QColor kHighlight(255, 255, 223);

// Indexed like kRightsBits, m_rights and m_cbRights: read flags at even places, write flags at odd
// ones. IsWriteFlag and the row loop in CreateControls depend on this order.
constexpr std::array<int, CGroupsEdit::kRightsFlags> kRightsIds = {
    CGroupsEdit::IDC_CB_USER_READ,   CGroupsEdit::IDC_CB_USER_WRITE, CGroupsEdit::IDC_CB_GROUP_READ,
    CGroupsEdit::IDC_CB_GROUP_WRITE, CGroupsEdit::IDC_CB_WORLD_READ, CGroupsEdit::IDC_CB_WORLD_WRITE};

std::wstring Multiselection()
{
    return LoadStringWithDefault(kStringMultiselection, L"[multiselection]");
}

bool IsWriteFlag(std::size_t index)
{
    return index % 2 == 1;
}

} // namespace

// The six rights boxes share one handler because a single modify box covers the rights as a whole.
BEGIN_MESSAGE_MAP(CGroupsEdit, CResizableDialog)
ON_WM_CLOSE()
ON_COMMAND(CGroupsEdit::IDC_CB_ACTIVE, &CGroupsEdit::OnBnClickedCbActive)
ON_COMMAND(CGroupsEdit::IDC_CB_MODIFY_NAME, &CGroupsEdit::OnBnClickedCbIsToModifyName)
ON_COMMAND(CGroupsEdit::IDC_CB_MODIFY_ACTIVE, &CGroupsEdit::OnBnClickedCbIsToModifyActive)
ON_COMMAND(CGroupsEdit::IDC_CB_MODIFY_RIGHTS, &CGroupsEdit::OnBnClickedCbIsToModifyAccessRights)
ON_COMMAND(CGroupsEdit::IDC_CB_USER_READ, &CGroupsEdit::OnBnClickedRights)
ON_COMMAND(CGroupsEdit::IDC_CB_GROUP_READ, &CGroupsEdit::OnBnClickedRights)
ON_COMMAND(CGroupsEdit::IDC_CB_WORLD_READ, &CGroupsEdit::OnBnClickedRights)
ON_COMMAND(CGroupsEdit::IDC_CB_USER_WRITE, &CGroupsEdit::OnBnClickedRights)
ON_COMMAND(CGroupsEdit::IDC_CB_GROUP_WRITE, &CGroupsEdit::OnBnClickedRights)
ON_COMMAND(CGroupsEdit::IDC_CB_WORLD_WRITE, &CGroupsEdit::OnBnClickedRights)
ON_CONTROL(EN_CHANGE, CGroupsEdit::IDC_ED_NAME, &CGroupsEdit::OnEnChangeEdName)
ON_CONTROL(CBN_SELENDOK, CGroupsEdit::IDC_CB_SERVER, &CGroupsEdit::OnServerChosen)
ON_COMMAND(CGroupsEdit::IDC_PB_VIEW_MEMBERS, &CGroupsEdit::OnViewMembers)
ON_MESSAGE(CGroupsEdit::kMessageUpdateControls, &CGroupsEdit::OnUpdateControlsMessage)
END_MESSAGE_MAP()

CGroupsEdit::CGroupsEdit(const unsigned short& serverId, unsigned int mode, CWnd* pParent)
    : CResizableDialog(IDD, pParent), m_uiMode(static_cast<std::uint16_t>(mode & 0x0F)), m_usServerId(serverId),
      m_pParentView(pParent)
{
    // Only a starting caption; UpdateCaption replaces it once the server and the names are known.
    m_strCaption = L"Configure groups";
    const auto* view = dynamic_cast<CGroupsView*>(pParent);
    const std::uint16_t parentServer = view ? view->GetShownServerId() : kAllServers;
    // A new group, or a call without a server, follows the server the parent view shows. In mode
    // new with serverId 5 and a view showing 3, the result is 3; without a CGroupsView parent it
    // is 255.
    m_usPreferredServerId = GetMode() == kModeNew || serverId == 0 ? parentServer : serverId;
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 260, 182);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
}

CGroupsEdit::CGroupsEdit(const std::vector<const CRowDbGroup*>& groups, const unsigned short& serverId,
                         unsigned int mode, CWnd* pParent)
    : CGroupsEdit(serverId, mode, pParent)
{
    for (const CRowDbGroup* group : groups) {
        // Null entries are dropped here and in SetGroups, so later loops can dereference the rows
        // unchecked.
        if (group)
            AppendGroup(*group);
    }
}

CGroupsEdit::~CGroupsEdit() = default;

std::size_t CGroupsEdit::SetGroups(const GroupsByServer& groups)
{
    m_groups.clear();
    for (const auto& [serverId, rows] : groups) {
        for (const CRowDbGroup* row : rows) {
            if (row)
                AppendGroup(*row);
        }
    }
    // Counts the servers in the map, not the rows: two servers with one group each set the flag,
    // ten groups of one server clear it. FillServerCombo reads the flag, so the groups must be set
    // before the window is created.
    if (groups.size() > 1)
        m_uiMode |= kSeveralServers;
    else
        m_uiMode &= static_cast<std::uint16_t>(~kSeveralServers);
    return m_groups.size();
}

void CGroupsEdit::AppendGroup(const CRowDbGroup& group)
{
    // The dialog owns a copy, so it does not depend on the caller's row while it is open.
    m_groups.push_back(std::make_unique<CRowDbGroup>(group));
}

// An object opened this way must be allocated with new, because PostNcDestroy deletes it.
bool CGroupsEdit::CreateModeless()
{
    m_bModeless = true;
    if (Create(IDD, m_pParentView))
        return true;
    m_bModeless = false;
    return false;
}

void CGroupsEdit::PostNcDestroy()
{
    // A modal dialog is left to the code that made it.
    if (m_bModeless)
        delete this;
}

// ---- Opening ----

void CGroupsEdit::CreateControls()
{
    using kez::controls::CreateDialogButton;
    using kez::controls::CreateDialogStatic;
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    auto check = [this](CCheckButton& box, int id, const wchar_t* text, int x, int y, int cx) {
        box.Create(L"Button", text, kChild, ::DialogUnitsToPixels(x, y, cx, 10), this, static_cast<UINT>(id));
    };
    CreateDialogStatic(m_stServer, *this, kez::controls::kUnnamedControlId, L"Server:", SS_LEFT, 7, 9, 40, 8);
    m_cbServer.Create(L"ComboBox", L"", kChild | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                      ::DialogUnitsToPixels(60, 7, 193, 100), this, static_cast<UINT>(IDC_CB_SERVER));
    CreateDialogStatic(m_stId, *this, IDC_ST_ID, L"ID:", SS_LEFT, 7, 27, 40, 8);
    m_edId.Create(L"Edit", L"", kChild | WS_DISABLED | ES_NUMBER | ES_RIGHT, ::DialogUnitsToPixels(60, 25, 60, 12),
                  this, static_cast<UINT>(IDC_ED_ID));
    CreateDialogStatic(m_stActive, *this, IDC_ST_ACTIVE, L"Active:", SS_LEFT, 7, 43, 38, 8);
    check(m_cbModifyActive, IDC_CB_MODIFY_ACTIVE, L"", 48, 42, 10);
    check(m_cbActive, IDC_CB_ACTIVE, L"Active group", 60, 42, 120);
    CreateDialogStatic(m_stName, *this, IDC_ST_NAME, L"Name:", SS_LEFT, 7, 59, 38, 8);
    check(m_cbModifyName, IDC_CB_MODIFY_NAME, L"", 48, 58, 10);
    m_edName.Create(L"Edit", L"", kChild, ::DialogUnitsToPixels(60, 57, 193, 12), this, static_cast<UINT>(IDC_ED_NAME));
    // The rights' frame, headed by their check box and caption.
    CreateDialogStatic(m_gbRights, *this, IDC_GB_RIGHTS, L"", SS_ETCHEDFRAME, 7, 85, 246, 57);
    check(m_cbModifyRights, IDC_CB_MODIFY_RIGHTS, L"", 12, 74, 10);
    CreateDialogStatic(m_stClasses[0], *this, kez::controls::kUnnamedControlId, L"Access rights:", SS_LEFT, 24, 75, 80,
                       8);
    const int classIds[] = {IDC_ST_USER, IDC_ST_GROUP, IDC_ST_WORLD};
    const wchar_t* classTexts[] = {L"User rights:", L"Group rights:", L"World rights:"};
    for (int c = 0; c < 3; ++c) {
        // The rows are 16 units apart, at y 90, 106 and 122. Row c uses flags 2c and 2c + 1, so
        // the world row, c = 2, gets 4 for read and 5 for write.
        const int y = 90 + c * 16;
        // The label object has to outlive this method, as its window does; m_ownedLabels keeps it.
        CStatic* label = new CStatic;
        CreateDialogStatic(*label, *this, classIds[c], classTexts[c], SS_LEFT, 14, y + 1, 70, 8);
        m_ownedLabels.emplace_back(label);
        check(m_cbRights[static_cast<std::size_t>(c) * 2], kRightsIds[static_cast<std::size_t>(c) * 2], L"Read", 90, y,
              50);
        check(m_cbRights[static_cast<std::size_t>(c) * 2 + 1], kRightsIds[static_cast<std::size_t>(c) * 2 + 1],
              L"Write", 150, y, 50);
    }
    CreateDialogButton(m_pbViewMembers, *this, IDC_PB_VIEW_MEMBERS, L"&View members...", 7, 161, 80, 14);
    CreateDialogButton(m_pbOK, *this, IDOK, L"&OK", 149, 161, 50, 14);
    CreateDialogButton(m_pbCancel, *this, IDCANCEL, L"&Cancel", 203, 161, 50, 14);
}

// The order matters: the controls must exist before the combo is filled, the server must be
// selected before UpdateCaption, and the initial values must be known before WriteValues.
BOOL CGroupsEdit::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    // WriteValues changes the name field; while this flag is set, OnEnChangeEdName ignores that,
    // so it is not taken for an edit.
    m_bInitialising = true;
    CreateControls();
    const bool focusName = FillServerCombo();
    if (GetMode() == kModeView)
        ApplyCloseOnly();
    AddAnchor(IDC_CB_SERVER, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ED_NAME, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_GB_RIGHTS, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);
    // Nothing has changed yet, so no attribute is marked for saving. UpdateControlStates enables a
    // box once its value differs.
    for (CCheckButton* box : {&m_cbModifyActive, &m_cbModifyName, &m_cbModifyRights}) {
        box->SetCheck(BST_UNCHECKED);
        box->EnableWindow(FALSE);
    }
    m_pbViewMembers.ShowWindow(GetMode() == kModeNew ? SW_HIDE : SW_SHOW);
    AdaptDlgCtrlsBasedOnGivenGroups();
    WriteValues();
    UpdateCaption();
    // An edit starts with Close alone; the first change that counts brings OK back through
    // LeaveCloseOnlyWhenModified.
    if (GetMode() == kModeEdit)
        ApplyCloseOnly();
    m_bInitialising = false;
    UpdateHighlight();
    UpdateControlStates();
    if (focusName) {
        if (QWidget* name = m_edName.GetWidget())
            name->setFocus(Qt::OtherFocusReason);
    }
    if (GetMode() == kModeView) {
        if (QWidget* close = m_pbCancel.GetWidget())
            close->setFocus(Qt::OtherFocusReason);
    }
    // FALSE keeps the framework from moving the focus to its default control.
    return FALSE;
}

// Returns true when the name field should take the focus.
bool CGroupsEdit::FillServerCombo()
{
    // Groups of several servers get one placeholder entry with data 0. GetSelectedServerId then
    // returns 0, which counts as no server, so the fields stay locked and OK stays disabled.
    if ((m_uiMode & kSeveralServers) != 0) {
        const int index = m_cbServer.AddString(Multiselection().c_str());
        m_cbServer.SetItemData(index, 0);
        m_cbServer.SetCurSel(index);
        return false;
    }
    const bool viewOnly = GetMode() == kModeView;
    for (const auto& [serverId, server] : CKezDbServers::GetConnectedServers()) {
        if (!server)
            continue;
        // Viewing may list any connected server; the other modes offer only those that pass the
        // kRequireNoReplication check.
        if (!viewOnly && !CKezDbServers::CheckServerRequirements(server, CKezDbServers::kRequireNoReplication))
            continue;
        const std::wstring text = CKezDbServers::Instance()->GetNameAndUser(serverId);
        // CBS_SORT may insert the text anywhere, so the server id goes to the index AddString
        // returns, not to a running count.
        const int index = m_cbServer.AddString(text.c_str());
        if (index >= 0)
            m_cbServer.SetItemData(index, serverId);
    }
    const int count = m_cbServer.GetCount();
    // A lone server is chosen outright; among several, only a definite preference selects one.
    if (count < 2) {
        if (count == 1)
            m_cbServer.SetCurSel(0);
    } else if (m_usPreferredServerId != 0 && m_usPreferredServerId != kAllServers) {
        for (int i = count - 1; i >= 0; --i) {
            if (m_cbServer.GetItemData(i) == m_usPreferredServerId) {
                m_cbServer.SetCurSel(i);
                break;
            }
        }
    }
    if (GetMode() != kModeNew) {
        // Existing groups belong to their server: another one is never selected for them.
        int found = CB_ERR;
        for (int i = 0; i < count; ++i) {
            if (m_cbServer.GetItemData(i) == m_usServerId)
                found = i;
        }
        // Overrides the choice above. If the groups' server is not listed, found is still CB_ERR,
        // which clears the selection and so locks the fields.
        m_cbServer.SetCurSel(found);
        return true;
    }
    // A new group cannot be saved without a server, so the list drops open for the user to pick
    // one first.
    if (m_cbServer.GetCurSel() == CB_ERR) {
        if (QWidget* combo = m_cbServer.GetWidget())
            combo->setFocus(Qt::OtherFocusReason);
        m_cbServer.ShowDropDown(TRUE);
        return false;
    }
    return true;
}

void CGroupsEdit::AdaptDlgCtrlsBasedOnGivenGroups()
{
    // Mode new needs a row too, because DoSave writes once per entry of m_groups.
    if (m_groups.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // A new group has every attribute written and a viewed one has none, so the modify boxes would
    // decide nothing.
    if (GetMode() == kModeNew || GetMode() == kModeView) {
        m_cbModifyActive.ShowWindow(SW_HIDE);
        m_cbModifyName.ShowWindow(SW_HIDE);
        m_cbModifyRights.ShowWindow(SW_HIDE);
    }
    // Zero stands for a new group as well as for ids that differ.
    unsigned short id = 0;
    if (GetMode() == kModeNew) {
        m_strInitialName.clear();
        // A new group starts active, with read on and write off for user, group and world.
        m_iInitialActive = 1;
        m_initialRights = {1, 0, 1, 0, 1, 0};
    } else {
        const CRowDbGroup& first = *m_groups.front();
        const bool active = first.GetColumn<bool>(CRowDbGroup::eColActive);
        m_iInitialActive = active ? 1 : 0;
        id = first.GetColumn<unsigned short>(CRowDbGroup::eColId);
        m_strInitialName = first.GetColumn<std::wstring>(CRowDbGroup::eColName);
        const unsigned short rights = first.GetColumn<unsigned short>(CRowDbGroup::eColRights);
        for (std::size_t i = 0; i < kRightsFlags; ++i)
            m_initialRights[i] = (rights & kRightsBits[i]) != 0 ? 1 : 0;
        bool nameDiffers = false;
        // Active state, name and rights are compared with the first row, not with the running
        // result, so a value found mixed stays mixed: active on, off, on gives kMixed.
        for (std::size_t g = 1; g < m_groups.size(); ++g) {
            const CRowDbGroup& group = *m_groups[g];
            if ((group.GetColumn<bool>(CRowDbGroup::eColActive) ? 1 : 0) != (active ? 1 : 0))
                m_iInitialActive = kMixed;
            // After the first mismatch id stays 0: ids 4, 7, 4 end as 0, because 4 differs from 0
            // again.
            if (group.GetColumn<unsigned short>(CRowDbGroup::eColId) != id)
                id = 0;
            if (group.GetColumn<std::wstring>(CRowDbGroup::eColName) !=
                first.GetColumn<std::wstring>(CRowDbGroup::eColName))
                nameDiffers = true;
            const unsigned short other = group.GetColumn<unsigned short>(CRowDbGroup::eColRights);
            for (std::size_t i = 0; i < kRightsFlags; ++i) {
                if (((other & kRightsBits[i]) != 0 ? 1 : 0) != ((rights & kRightsBits[i]) != 0 ? 1 : 0))
                    m_initialRights[i] = kMixed;
            }
        }
        if (nameDiffers)
            m_strInitialName.clear();
    }
    if (m_iInitialActive == kMixed)
        m_cbActive.SetThreeState(true);
    for (std::size_t i = 0; i < kRightsFlags; ++i) {
        if (IsWriteFlag(i) && m_initialRights[i] == kMixed)
            m_cbRights[i].SetThreeState(true);
    }
    // Current and initial values start out equal, so IsModified is false until the user changes
    // something.
    m_iActive = m_iInitialActive;
    m_rights = m_initialRights;
    if (m_groups.size() == 1)
        m_strId = id == 0 ? L"[autogenerated]" : std::to_wstring(id);
    else
        m_strId = id == 0 ? Multiselection() : std::to_wstring(id);
    // The placeholder becomes the initial name itself, so reading it back from the field does not
    // count as a change.
    if (m_groups.size() > 1 && m_strInitialName.empty())
        m_strInitialName = Multiselection();
    m_usGroupId = id;
    m_strName = m_strInitialName;
}

// IsModified and IsValid look at these members, not at the controls, so a handler that reacts to a
// changed value calls this first.
void CGroupsEdit::ReadValues()
{
    m_edName.GetWindowText(m_strName);
    m_iActive = m_cbActive.GetCheck();
    for (std::size_t i = 0; i < kRightsFlags; ++i)
        m_rights[i] = m_cbRights[i].GetCheck();
}

void CGroupsEdit::WriteValues()
{
    m_edId.SetWindowTextW(m_strId.c_str());
    m_edName.SetWindowTextW(m_strName.c_str());
    m_cbActive.SetCheck(m_iActive);
    for (std::size_t i = 0; i < kRightsFlags; ++i)
        m_cbRights[i].SetCheck(m_rights[i]);
}

// ---- States ----

std::uint16_t CGroupsEdit::GetSelectedServerId() const
{
    // Tolerates a call before the combo exists. The result 0 covers both no selection and the
    // multiselection placeholder.
    const int selected = m_cbServer.GetSafeHwnd() ? m_cbServer.GetCurSel() : CB_ERR;
    return selected == CB_ERR ? 0 : static_cast<std::uint16_t>(m_cbServer.GetItemData(selected));
}

bool CGroupsEdit::IsServerSelected() const
{
    return GetSelectedServerId() != 0;
}

// One administrators group in the selection is enough: UpdateControlStates then locks the active
// state and the write flags for the whole selection.
bool CGroupsEdit::HasAdministratorsGroup() const
{
    for (const auto& group : m_groups) {
        if (group->GetColumn<unsigned short>(CRowDbGroup::eColId) == kez::users::kAdministratorsGroup)
            return true;
    }
    return false;
}

bool CGroupsEdit::IsNameEditable() const
{
    return GetMode() == kModeNew || m_cbModifyName.GetCheck() == BST_CHECKED;
}

// A difference counts only if it would be saved. For an existing group the modify box must be
// ticked too, so a changed name with its box cleared again is no modification.
bool CGroupsEdit::IsModified() const
{
    const bool isNew = GetMode() == kModeNew;
    if (m_iActive != m_iInitialActive && (isNew || m_cbModifyActive.GetCheck() == BST_CHECKED))
        return true;
    if (m_strName != m_strInitialName && (isNew || m_cbModifyName.GetCheck() == BST_CHECKED))
        return true;
    for (std::size_t i = 0; i < kRightsFlags; ++i) {
        if (m_rights[i] != m_initialRights[i] && (isNew || m_cbModifyRights.GetCheck() == BST_CHECKED))
            return true;
    }
    return false;
}

bool CGroupsEdit::IsValid() const
{
    if (!IsServerSelected())
        return false;
    // An empty name passes only when it will not be written, that is for existing groups with the
    // name box clear.
    return !m_strName.empty() || (GetMode() != kModeNew && m_cbModifyName.GetCheck() != BST_CHECKED);
}

bool CGroupsEdit::IsToEnablePbOK() const
{
    return GetMode() != kModeView && IsModified() && IsValid();
}

void CGroupsEdit::UpdateControlStates()
{
    if (!GetSafeHwnd())
        return;
    const bool writable = GetMode() != kModeView && IsServerSelected();
    const bool noAdmins = !HasAdministratorsGroup();
    const bool single = m_groups.size() < 2;
    // The server is open to choice only for a new group, with more than one server listed and none
    // preferred.
    m_cbServer.EnableWindow(GetMode() == kModeNew && m_cbServer.GetCount() > 1 && m_usPreferredServerId == kAllServers);
    m_cbActive.EnableWindow(writable && noAdmins);
    // DoSave refuses a name that another group of the server has, so the name can be edited only
    // for a single group.
    m_edName.EnableWindow(writable && single);
    bool rightsChanged = false;
    for (std::size_t i = 0; i < kRightsFlags; ++i) {
        // Read flags are shown but stay disabled; only write flags can be changed.
        m_cbRights[i].EnableWindow(IsWriteFlag(i) && writable && noAdmins);
        rightsChanged = rightsChanged || m_rights[i] != m_initialRights[i];
    }
    m_cbModifyActive.EnableWindow(writable && noAdmins && m_iActive != m_iInitialActive);
    m_cbModifyName.EnableWindow(writable && single && m_strName != m_strInitialName);
    m_cbModifyRights.EnableWindow(writable && rightsChanged);
    m_pbOK.EnableWindow(IsToEnablePbOK());
    m_pbViewMembers.EnableWindow(GetMode() != kModeNew && m_groups.size() <= 1);
    LeaveCloseOnlyWhenModified();
}

// Also makes Close the default button, so Enter closes the dialog instead of saving.
void CGroupsEdit::ApplyCloseOnly()
{
    m_pbOK.ShowWindow(SW_HIDE);
    m_pbCancel.SetWindowTextW(L"&Close");
    SetDefID(IDCANCEL);
    m_uiMode |= kCloseOnly;
}

void CGroupsEdit::LeaveCloseOnlyWhenModified()
{
    // Undoing the change later does not hide OK again; it only becomes disabled.
    if (!IsCloseOnly() || GetMode() == kModeView || !IsModified())
        return;
    m_pbOK.ShowWindow(SW_SHOW);
    m_pbCancel.SetWindowTextW(L"&Cancel");
    SetDefID(IDOK);
    m_uiMode &= static_cast<std::uint16_t>(~kCloseOnly);
}

void CGroupsEdit::UpdateHighlight()
{
    // Marks a name that is empty although it would be written.
    const bool highlight = IsNameEditable() && m_strName.empty();
    if (highlight)
        m_setHighlighted.insert(IDC_ED_NAME);
    else
        m_setHighlighted.erase(IDC_ED_NAME);
    if (QWidget* name = m_edName.GetWidget()) {
        QPalette palette = name->palette();
        // A disabled field gets the normal background, since the user could not fill it in anyway.
        palette.setColor(QPalette::Base,
                         highlight && name->isEnabled() ? kHighlight : QWidget().palette().color(QPalette::Base));
        name->setPalette(palette);
        name->update();
    }
}

void CGroupsEdit::UpdateCaption()
{
    // For one existing group named staff on a server named alpha this gives "Group 'staff' on
    // server 'alpha'".
    std::wstring caption;
    const bool single = m_groups.size() == 1;
    if (single)
        caption = GetMode() == kModeNew ? L"New group " : L"Group ";
    else
        caption = L"Multiple groups ";
    if (single) {
        // While the name box is clear the typed text will not be saved, so the caption keeps the
        // initial name.
        const std::wstring& name = IsNameEditable() ? m_strName : m_strInitialName;
        if (!name.empty())
            caption += L"'" + name + L"'";
    }
    caption += L" on ";
    const std::wstring* server = nullptr;
    if (const std::uint16_t id = GetSelectedServerId(); id != 0)
        server = CKezDbServers::Instance()->GetServerName(id);
    caption += server ? L"server '" + *server + L"'" : std::wstring(L"multiple servers");
    SetWindowTextW(caption.c_str());
}

void CGroupsEdit::PostUpdateControls()
{
    // Queued rather than called, so the refresh runs after the current notification has been
    // handled.
    PostMessage(kMessageUpdateControls, 0, 0);
}

LRESULT CGroupsEdit::OnUpdateControlsMessage(WPARAM wParam, LPARAM /*lParam*/)
{
    // A nonzero wParam puts the refresh off by one more trip through the queue; the repost carries
    // 0, so it is put off only once.
    if (wParam != 0)
        PostUpdateControls();
    else
        UpdateControlStates();
    return 0;
}

// ---- Reactions ----

void CGroupsEdit::OnEnChangeEdName()
{
    if (m_bInitialising)
        return;
    ReadValues();
    // Typing the initial name back clears the box, which takes the name out of the save again.
    m_cbModifyName.SetCheck(m_strName != m_strInitialName ? BST_CHECKED : BST_UNCHECKED);
    UpdateHighlight();
    UpdateCaption();
    PostUpdateControls();
}

void CGroupsEdit::OnBnClickedCbActive()
{
    ReadValues();
    // The modify box follows the value: from initial state 1, one click gives 0 and ticks it, a
    // second gives 1 and clears it.
    const bool changed = m_iActive != m_iInitialActive;
    m_cbModifyActive.EnableWindow(changed);
    m_cbModifyActive.SetCheck(changed ? BST_CHECKED : BST_UNCHECKED);
    UpdateControlStates();
}

void CGroupsEdit::OnBnClickedRights()
{
    ReadValues();
    bool changed = false;
    for (std::size_t i = 0; i < kRightsFlags; ++i)
        changed = changed || m_rights[i] != m_initialRights[i];
    m_cbModifyRights.SetCheck(changed ? BST_CHECKED : BST_UNCHECKED);
    UpdateControlStates();
}

void CGroupsEdit::OnBnClickedCbIsToModifyName()
{
    // This box decides whether the typed name counts, so the highlight and caption change with it,
    // while the text stays in the field.
    ReadValues();
    UpdateHighlight();
    UpdateControlStates();
    UpdateCaption();
}

void CGroupsEdit::OnBnClickedCbIsToModifyActive()
{
    UpdateControlStates();
}

void CGroupsEdit::OnBnClickedCbIsToModifyAccessRights()
{
    ReadValues();
    UpdateHighlight();
    UpdateControlStates();
}

void CGroupsEdit::OnServerChosen()
{
    // The caption and the control states ask the combo through GetSelectedServerId, so no values
    // need to be read back first.
    UpdateCaption();
    PostUpdateControls();
}

void CGroupsEdit::OnViewMembers()
{
    // The group id travels in wParam and the server id in lParam. The button is disabled for
    // several groups, so the 0 of differing ids is not sent.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(kMessageShowUsersOfGroup, m_usGroupId, GetSelectedServerId());
}

// ---- Saving ----

void CGroupsEdit::FillRAZGroupFromRowDbGroupAndModifications(const CRowDbGroup& row, CVDBGroup& group) const
{
    const bool isNew = GetMode() == kModeNew;
    const unsigned short id = isNew ? 0 : row.GetColumn<unsigned short>(CRowDbGroup::eColId);
    // Starts from the row's own rights, so bits outside the six flags survive.
    std::uint32_t rights = isNew ? 0 : row.GetColumn<unsigned short>(CRowDbGroup::eColRights);
    if (isNew || m_cbModifyRights.GetCheck() == BST_CHECKED) {
        for (std::size_t i = 0; i < kRightsFlags; ++i) {
            // A flag still at kMixed matches neither branch and keeps the row's own bit. With user
            // write ticked and world write mixed, both groups gain user write and each keeps its
            // own world write.
            if (m_rights[i] == 1)
                rights |= kRightsBits[i];
            else if (m_rights[i] == 0)
                rights &= ~static_cast<std::uint32_t>(kRightsBits[i]);
        }
    }
    std::wstring name = isNew ? std::wstring() : row.GetColumn<std::wstring>(CRowDbGroup::eColName);
    if (isNew || m_cbModifyName.GetCheck() == BST_CHECKED)
        name = m_strName;
    bool active = row.GetColumn<bool>(CRowDbGroup::eColActive);
    if (isNew || m_cbModifyActive.GetCheck() == BST_CHECKED)
        active = m_iActive == 1;
    group.SetName(kez::utils::WideToNarrow(name).c_str());
    group.SetRights(rights);
    group.SetID(id);
    group.SetActive(active);
}

void CGroupsEdit::OnOK()
{
    ReadValues();
    // A refused save leaves the dialog open with the user's input intact.
    if (DoSave())
        EndModeless(IDOK);
}

bool CGroupsEdit::DoSave()
{
    const std::uint16_t serverId = GetSelectedServerId();
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    // Existing groups are written only to the server they came from.
    if (!server || (GetMode() != kModeNew && serverId != m_usServerId)) {
        AfxMessageBox(L"Sorry,\nyour changes cannot be saved, because the server is not available anymore.", MB_OK);
        return false;
    }
    if (server->GetUser().GetGroupID() != kez::users::kAdministratorsGroup) {
        AfxMessageBox(L"Sorry,\nyour changes cannot be saved, because you are not logged in as an administrator.",
                      MB_OK);
        return false;
    }
    // With no box ticked there is nothing to write; returning true closes the dialog without
    // taking a session.
    if (GetMode() != kModeNew && m_cbModifyActive.GetCheck() != BST_CHECKED &&
        m_cbModifyName.GetCheck() != BST_CHECKED && m_cbModifyRights.GetCheck() != BST_CHECKED)
        return true;
    CVAcquireExecuteSession session(serverId, L"CGroupsEdit::OnOK", nullptr);
    if (!session.GetSession()) {
        AfxMessageBox(L"Failed to acquire session!\n\nCannot change the attributes of the group(s)!", MB_OK);
        return false;
    }
    CKezDbServerBase* connection = session.GetSession();
    CVDBGroupTable table(connection);
    // One object can serve all rows because the fill sets name, rights, id and active state each
    // time.
    CVDBGroup group(nullptr, 0, 0, true);
    for (const auto& row : m_groups) {
        FillRAZGroupFromRowDbGroupAndModifications(*row, group);
        const std::wstring name = kez::utils::NarrowToWide(group.GetName() ? group.GetName() : "");
        CVQZServersData::NameMap names;
        CVQZServersData::GetGroupNames(serverId, &names);
        for (const auto& [id, existing] : names) {
            // An existing group may keep its name, so the entry with its own id is no clash; for a
            // new group any equal name is one.
            if (existing == name && (GetMode() == kModeNew || id != group.GetID())) {
                ShowAppMessageBox(L"A group with this name already exists!", L"Hint", MB_OK | MB_ICONEXCLAMATION, 0);
                return false;
            }
        }
        bool failed = false;
        if (GetMode() == kModeNew) {
            failed = table.Add(group) == 0;
        } else if (!table.Update(group)) {
            // The group was deleted in the meantime. Yes creates it again under its old id with
            // the merged values; No leaves failed false, so the group is passed over without an
            // error message.
            if (connection->GetLastErrorDetail().GetDetail() == kGroupMissing) {
                const std::wstring question = kez::users::FormatResourceText(
                    LoadStringWithDefault(kStringGroupGone,
                                          L"The group '%s' does not exist anymore.\nDo you want to create it?"),
                    name);
                if (ShowAppMessageBox(question.c_str(), nullptr, MB_YESNO | MB_ICONEXCLAMATION, 0) == IDYES)
                    failed = table.Add(group.GetID(), group.GetName(), group.GetRights(), group.IsActive()) == 0;
            } else {
                failed = true;
            }
        }
        // A failure is reported and the loop goes on with the next group.
        if (failed) {
            const std::wstring text = CKezDbServerBase::GetErrorStringFromLastDBERROR(connection, true);
            ShowAppMessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION, 0);
        }
    }
    return true;
}

// ---- Closing ----

int CGroupsEdit::AskSaveChanges()
{
    const std::wstring text = LoadStringWithDefault(kStringSaveChanges, L"???");
    // MB_DEFBUTTON2 makes No the default, so a hasty Enter does not save.
    return AfxMessageBox(text.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL);
}

void CGroupsEdit::OnCancel()
{
    // Asks only about changes that OK could save; a new group is dropped without a question.
    if (GetMode() != kModeNew && IsToEnablePbOK()) {
        bool confirm = true;
        if (COptionsInternal* internal = CKezDbManagerOptions::Instance()->GetOptionsInternal())
            confirm = internal->CopyValue<bool>(COptionsInternal::idDoConfirmEditCancel);
        // With confirmation switched off, the changes are discarded as if the user had answered
        // No.
        const int answer = confirm ? static_cast<int>(AskSaveChanges() & ~kAnswerFlag) : IDNO;
        if (answer == IDYES) {
            // OnOK closes the dialog itself once the save succeeds, and a refused save must keep
            // it open, so nothing more is done here.
            OnOK();
            return;
        }
        if (answer != IDNO)
            return;
    }
    EndModeless(IDCANCEL);
}

void CGroupsEdit::OnClose()
{
    OnCancel();
}

void CGroupsEdit::EndModeless(int result)
{
    EndDialog(result);
    // DestroyWindow leads to PostNcDestroy, which deletes this object, so neither this method nor
    // its callers may use a member afterwards.
    if (m_bModeless)
        DestroyWindow();
}
