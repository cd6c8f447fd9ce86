/*
 * Supplies the access-rights part of a preparation dialog: its layout, its texts, three write
 * check boxes and the test for when the start button may be pressed. CDlgPreparationBase is the
 * frame that these overrides plug into. The current rights set the initial state of the boxes, and
 * a click writes the new state straight into the caller's table through m_pRightsToSet. After each
 * such click the start button is evaluated again. That same table decides which walked items are
 * skipped.
 */
#include "gui/preparation/DlgSetAccess.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/preparation/PrepDialogConstants.h"
#include "gui/preparation/VThreadDlgSetAccessPrepare.h"

#include <new>

namespace {

const SPreparationLayout& SetAccessLayout()
{
    // Built once, on the first call, and returned by reference. The rows fit together: the class
    // rows take y 6 to 36, the exclusive box starts at 40, and the cancel button ends at 142 + 48
    // = 190, level with the progress group's right edge (6 + 184).
    static const SPreparationLayout layout = [] {
        SPreparationLayout l;
        l.templateId = CDlgSetAccess::IDD;
        l.caption = L"Set access";
        l.width = 196;
        l.height = 126;
        l.exclusive = {CDlgSetAccess::IDC_CB_EXCLUSIVE_OBJECTS, 6, 40, 174, 10};
        l.walk = {CDlgSetAccess::IDC_CB_APPLY_TO_SUBFOLDERS, 6, 51, 174, 10};
        l.progressGroup = {CDlgSetAccess::IDC_GB_PROGRESS, 6, 64, 184, 36};
        l.progressText = {CDlgSetAccess::IDC_ST_PROGRESS, 16, 74, 107, 8};
        l.progressBar = {CDlgSetAccess::IDC_PC_PROGRESS, 11, 83, 172, 12};
        l.autoContinue = {CDlgSetAccess::IDC_CB_AUTO_CONTINUE, 6, 108, 60, 10};
        l.start = {CDlgSetAccess::IDC_PB_SET, 90, 106, 48, 14};
        l.cancel = {CDlgSetAccess::IDC_PB_CANCEL, 142, 106, 48, 14};
        return l;
    }();
    return layout;
}

// One line of the dialog: a label at x 6 and its check box at kCheckX. A label width of 60 ends at
// 66, so 4 units stay free before the box at 70.
struct SClassControls
{
    int labelId;
    const wchar_t* label;
    int labelWidth;
    int checkId;
    int y;
};

// The labels are wider than the template's, so that the window font's longer texts fit on
// one line; the boxes follow them.
constexpr int kCheckX = 70;

// The position in this array is the row number used with CAccessRightsTable, so the order must not
// change on its own. If kClassCount grew without a new entry here, the added element would be
// zero-filled, with a null label.
constexpr SClassControls kClasses[CAccessRightsTable::kClassCount] = {
    {CDlgSetAccess::IDC_ST_USER, L"User rights:", 60, CDlgSetAccess::IDC_CB_USER_WRITE, 6},
    {CDlgSetAccess::IDC_ST_GROUP, L"Group rights:", 60, CDlgSetAccess::IDC_CB_GROUP_WRITE, 16},
    {CDlgSetAccess::IDC_ST_WORLD, L"World rights:", 60, CDlgSetAccess::IDC_CB_WORLD_WRITE, 26},
};

} // namespace

// rightsToSet is kept as a pointer and written on later clicks, so the caller's table has to
// outlive the dialog.
CDlgSetAccess::CDlgSetAccess(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                             const CAccessRightsTable& current, CAccessRightsTable* rightsToSet,
                             std::vector<CRowFiles*>* prepared, bool suppress)
    : CDlgPreparationBase(parent, finishedMessage, singleItemName, prepared, suppress), m_CurrentRights(current),
      m_pRightsToSet(rightsToSet)
{
    // A null table is reported but the dialog is still created; later uses test the pointer, and
    // the start button then stays disabled.
    if (!m_pRightsToSet)
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"No access rights to set!", true);
    // Called here and not from the base constructor, because this class's overrides take effect
    // only after the base is constructed.
    CreateModeless();
}

CDlgSetAccess::~CDlgSetAccess() = default;

std::size_t CDlgSetAccess::ClassIndex(int row)
{
    // An invalid row is reported and mapped to 0, so the result can always index the control
    // arrays.
    if (row < 0 || row >= CAccessRightsTable::kClassCount) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"No such rights class!", true);
        return 0;
    }
    return static_cast<std::size_t>(row);
}

const SPreparationLayout& CDlgSetAccess::GetLayout() const
{
    return SetAccessLayout();
}

UINT CDlgSetAccess::GetThreadMessageId() const
{
    return CVThreadDlgSetAccessPrepare::m_stcuiMessage;
}

std::wstring CDlgSetAccess::GetOutOfMemoryText() const
{
    return L"Sorry,\nsetting the access rights cannot be done!\n\nReason:\nOut of memory!";
}

std::wstring CDlgSetAccess::GetNotLoggedInText(const std::wstring& serverName) const
{
    return L"Sorry,\nsetting the access rights cannot be done!\n\nReason:\nYou are not logged into the Kez QZ Server "
           L"'" +
           serverName + L"'!";
}

std::wstring CDlgSetAccess::GetNoSessionText() const
{
    return L"Sorry,\nsetting the access rights cannot be done right now!\n\nReason:\nNo worker session could be "
           L"acquired.\nPlease wait until another job is done and then try again.";
}

std::wstring CDlgSetAccess::GetDialogCaption() const
{
    if (GetSingleItemName().empty())
        return L"Set access rights of multiple files...";
    return L"Set access rights of '" + GetSingleItemName() + L"'...";
}

CVThreadDlgPreparationBase* CDlgSetAccess::CreatePreparationThread()
{
    // The nothrow form gives null when memory runs out, instead of an exception.
    return new (std::nothrow) CVThreadDlgSetAccessPrepare(this);
}

void CDlgSetAccess::CreateOptionControls()
{
    for (std::size_t i = 0; i < CAccessRightsTable::kClassCount; ++i) {
        const SClassControls& c = kClasses[i];
        m_stClass[i].Create(L"Static", c.label, WS_CHILD | WS_VISIBLE | SS_LEFT,
                            ::DialogUnitsToPixels(6, c.y, c.labelWidth, 8), this, static_cast<UINT>(c.labelId));
        m_chkWrite[i].Create(L"Button", L"Write", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                             ::DialogUnitsToPixels(kCheckX, c.y, 37, 10), this, static_cast<UINT>(c.checkId));
        m_chkWrite[i].SetThreeState(true);
    }
}

void CDlgSetAccess::FillOptionControls()
{
    for (int row = 0; row < CAccessRightsTable::kClassCount; ++row) {
        CCheckButton& check = m_chkWrite[static_cast<std::size_t>(row)];
        // Mixed rows keep the third state, so the user can return to "leave as is" after trying
        // the other two.
        const int current = m_CurrentRights.Get(row, CAccessRightsTable::kRightWrite);
        // A value all rows share needs no third state.
        if (current != CAccessRightsTable::kMixed)
            check.SetThreeState(false);
        check.SetCheck(current == CAccessRightsTable::kSet     ? static_cast<int>(BST_CHECKED)
                       : current == CAccessRightsTable::kClear ? static_cast<int>(BST_UNCHECKED)
                                                               : static_cast<int>(BST_INDETERMINATE));
    }
}

BOOL CDlgSetAccess::OnInitDialog()
{
    const BOOL result = CDlgPreparationBase::OnInitDialog();
    // Has to follow the base call: without a window for the start button, EnDisablePbSet returns
    // without effect.
    EnDisablePbSet();
    return result;
}

BOOL CDlgSetAccess::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only clicks on the three write boxes end here; other clicks and notifications go on to the
    // base.
    if (HIWORD(wParam) == kClicked) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case IDC_CB_USER_WRITE:
            OnUW();
            return TRUE;
        case IDC_CB_GROUP_WRITE:
            OnGW();
            return TRUE;
        case IDC_CB_WORLD_WRITE:
            OnWW();
            return TRUE;
        default:
            break;
        }
    }
    return CDlgPreparationBase::OnCommand(wParam, lParam);
}

void CDlgSetAccess::OnWrite(int row)
{
    // The raw button state (0 unchecked, 1 checked, 2 indeterminate) is passed on without the
    // mapping that FillOptionControls does in the other direction.
    const int state = m_chkWrite[ClassIndex(row)].GetCheck();
    if (m_pRightsToSet)
        m_pRightsToSet->Set(row, CAccessRightsTable::kRightWrite, state);
    EnDisablePbSet();
}

void CDlgSetAccess::EnDisablePbSet()
{
    CButton& start = GetStartButton();
    if (!start.GetSafeHwnd())
        return;
    bool enable = false;
    // Rights equal to the current ones are worth starting only with the walk on, since items in
    // subfolders may differ. Example: user write is set and stays set; with the walk off the
    // button is disabled, with it on enabled. An all-mixed table disables it in both cases.
    if (m_pRightsToSet && !m_pRightsToSet->IsAllMixed())
        enable = *m_pRightsToSet != m_CurrentRights || IsWalkOn();
    start.EnableWindow(enable ? TRUE : FALSE);
}

void CDlgSetAccess::EnableOptionControls(bool enable)
{
    for (CCheckButton& check : m_chkWrite)
        check.EnableWindow(enable ? TRUE : FALSE);
}

bool CDlgSetAccess::IsWalkedItemSkipped(const VDBFD& item) const
{
    // An item that already has the wanted rights needs no change; without a target table nothing
    // is skipped.
    return m_pRightsToSet && CAccessRightsTable(item.accessRights) == *m_pRightsToSet;
}

bool CDlgSetAccess::AddWalkedValueColumns(CRowFiles& row, const VDBFD& item) const
{
    return row.AddAccessRights(item.accessRights);
}
