/*
 * Builds the assigned add-ons form, places its controls, prepares its lists and display types, and
 * words add-on errors. OnCreate makes the controls without positions, OnInitialUpdate fills the
 * image lists and the column and then creates the display types, and OnSize lays everything out
 * again. The frame's object list mode decides which controls are visible and whether the list
 * accepts drops. A fill thread held in m_pThreadAddObjects affects the status line, and both
 * OnDestroy and the destructor stop it before the view goes.
 */
#include "gui/addons/VAssignedAddOnsView.h"

#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/AddOnAssignments.h"
#include "gui/addons/VAssignedAddOnsDisplayTypeEditView.h"
#include "gui/addons/VAssignedAddOnsFrame.h"
#include "gui/addons/VThreadAddObjects.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resources.h"

// Joins up to three parts with an empty line between them: the prefix, the add-on error and the
// database error. Empty parts leave no gap. Success gives an empty text even when there is a
// prefix, and ShowAddOnError then shows no box. The prefix "Save failed" with a code that has a
// text but is not eErrorDBError gives "Save failed", an empty line and the "AddOn-Error: " line.
std::wstring CVAssignedAddOnsView::GetAddOnErrorText(const std::wstring& prefix, NVQZAddons::EVErrorCode code,
                                                     const CVDBConstants::DBERROR& error)
{
    if (code == NVQZAddons::eErrorSuccess)
        return {};
    const std::wstring addOnText = kez::utils::Utf8ToWide(NVQZAddons::GetErrorCodeText(code));
    // The database error is read for eErrorDBError alone; with other codes the error argument is
    // ignored.
    const std::wstring dbText =
        code == NVQZAddons::eErrorDBError ? CKezDbServerBase::GetErrorString(error, true, false) : std::wstring();

    std::wstring message;
    const auto append = [&message](const std::wstring& text) {
        if (text.empty())
            return;
        if (!message.empty())
            message += L"\n\n";
        message += text;
    };
    append(prefix);
    if (!addOnText.empty())
        append(L"AddOn-Error: " + addOnText);
    if (!dbText.empty())
        append(L"DB-Error: " + dbText);
    return message;
}

void CVAssignedAddOnsView::ShowAddOnError(const std::wstring& prefix, NVQZAddons::EVErrorCode code,
                                          const CVDBConstants::DBERROR& error)
{
    KEZ_FUNCTION_TRACE(L"CVAssignedAddOnsView::ShowAddOnError");
    const std::wstring message = GetAddOnErrorText(prefix, code, error);
    if (!message.empty())
        AfxMessageBoxNonBlocking(message, MB_ICONEXCLAMATION, GetApplicationName());
}

// ---- The view's life ----

namespace {

using View = CVAssignedAddOnsView;

// Registered while statics are initialised, so the template is there before a view asks for it.
// What follows the tab in an item is text showing the shortcut and binds no key.
const bool s_menuRegistered = kez::ui::RegisterMenuTemplate(
    View::kMenuResource, {kez::ui::MenuPopup(L"Popup CVAssignedAddOnsView LcObjects",
                                             {
                                                 kez::ui::MenuItem(View::kCmdRemoveSelected, L"&Remove selected\tDel"),
                                                 kez::ui::MenuItem(View::kCmdRemoveAll, L"Remove &all\tShift+Ctrl+A"),
                                                 kez::ui::MenuSeparator(),
                                                 kez::ui::MenuItem(View::kCmdProperties, L"&Properties..."),
                                             })});

// Layout of form 642, in pixels.
constexpr int kAssignedViewMargin = 7;
constexpr int kIconSize = 64;
constexpr int kLabelWidth = 45;
// Three lines of 20 make 60 pixels, so name, type and UUID fit beside the icon of 64.
constexpr int kLineHeight = 20;
// 7 + 64 + 7 = 78: the list starts one margin below the icon.
constexpr int kListTop = kAssignedViewMargin + kIconSize + kAssignedViewMargin;
constexpr int kListHeight = 180;
constexpr int kStatusHeight = 20;
constexpr int kProgressWidth = 160;
constexpr int kCancelWidth = 75;
// The form's size before its window has one.
constexpr int kFormWidth = 300;
// At this height the tabs run from 292 to 413, one margin above the bottom edge.
constexpr int kFormHeight = 420;
// WM_SIZE of a minimised window.
constexpr UINT kAssignedSizeMinimized = 1;

} // namespace

IMPLEMENT_DYNCREATE(CVAssignedAddOnsView, "CVAssignedAddOnsView", CView)

BEGIN_MESSAGE_MAP(CVAssignedAddOnsView, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND(View::IDC_PB_CANCEL, &View::OnBnClickedPbCancel)
ON_COMMAND(View::kCmdRemoveSelected, &View::OnCommandRemoveSelected)
ON_COMMAND(View::kCmdRemoveAll, &View::OnCommandRemoveAll)
ON_COMMAND(View::kCmdProperties, &View::OnCommandProperties)
ON_NOTIFY(View::kCmdRemoveSelected, View::IDC_LC_OBJECTS, &View::OnDeleteKeyLcObjects)
ON_NOTIFY(NM_DBLCLK, View::IDC_LC_OBJECTS, &View::OnDblclkLcObjects)
ON_NOTIFY(LVN_ITEMCHANGED, View::IDC_LC_OBJECTS, &View::OnItemChangedObjects)
ON_NOTIFY(TCN_SELCHANGE, View::IDC_TAB_DISPLAY_TYPES, &View::OnSelChangeTabs)
ON_REGISTERED_MESSAGE(CVThreadAddObjects::m_stcuiAddEntriesToList, &View::OnAddEntriesToList)
ON_REGISTERED_MESSAGE(CVThreadAddObjects::m_stcuiEndFillList, &View::OnEndFillList)
END_MESSAGE_MAP()

CVAssignedAddOnsView::CVAssignedAddOnsView()
    : CVViewWithFrameBase<CVAssignedAddOnsFrame>(kTemplateId), m_ExecuteSessionThread(this)
{
    // Refers to the constant so that it counts as used; the registration itself has already run.
    static_cast<void>(s_menuRegistered);
}

CVAssignedAddOnsView::~CVAssignedAddOnsView()
{
    // OnDestroy unregisters too; this call covers a view whose window was never made, so
    // unregistering has to be harmless for a view that is not registered.
    kez::addons::CAddOnAssignments::Unregister(this);
    // A fill still running posts to a window that is gone; it is stopped and waited for.
    if (m_pThreadAddObjects) {
        // The order matters: the thread object may be deleted only once its thread has ended, and
        // asking it to stop first keeps the endless wait short.
        m_pThreadAddObjects->RequestStop();
        WaitForSingleObject(m_pThreadAddObjects->GetThreadHandle(), INFINITE);
        delete m_pThreadAddObjects;
        m_pThreadAddObjects = nullptr;
    }
}

int CVAssignedAddOnsView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    // The controls start with an empty rectangle; PlaceControls gives them their positions at the
    // end.
    static constexpr RECT none{};
    const auto label = [this](CStatic& control, const wchar_t* text, UINT id) {
        return control.Create(L"Static", text, child, none, this, id) != FALSE;
    };
    // The chain stops at the first control that cannot be made, and the window is then refused.
    // LVS_OWNERDATA makes the object list virtual: it asks for its items rather than storing them.
    // The progress bar and Cancel lack WS_VISIBLE, so they start hidden.
    const bool created =
        m_stIcon.Create(L"Static", L"", child | SS_BITMAP | SS_CENTERIMAGE, none, this, IDC_ST_ICON) &&
        label(m_stNameLabel, L"Name:", IDC_ST_NAME_LABEL) && label(m_stTypeLabel, L"Type:", IDC_ST_TYPE_LABEL) &&
        label(m_stUUIDLabel, L"UUID:", IDC_ST_UUID_LABEL) && label(m_stName, L"", IDC_ST_NAME) &&
        label(m_stType, L"", IDC_ST_TYPE) &&
        m_edUUID.Create(L"Edit", L"", child | ES_READONLY | ES_AUTOHSCROLL, none, this, IDC_ED_UUID) &&
        label(m_stFrameTop, L"", IDC_ST_FRAME_TOP) &&
        m_lcObjects.Create(L"ListView", nullptr, child | WS_TABSTOP | LVS_ICON | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                           none, this, IDC_LC_OBJECTS) &&
        label(m_stFrameBottom, L"", IDC_ST_FRAME_BOTTOM) &&
        label(m_stStatus, L"x objects / 5 selected", IDC_ST_STATUS) &&
        m_pbProgress.Create(L"msctls_progress32", L"", WS_CHILD, none, this, IDC_PB_PROGRESS) &&
        m_pbCancel.Create(L"Button", L"Cancel", WS_CHILD | WS_TABSTOP, none, this, IDC_PB_CANCEL) &&
        m_tabDisplayTypes.Create(child | WS_TABSTOP, none, this, IDC_TAB_DISPLAY_TYPES);
    if (!created)
        return -1;
    PlaceControls(lpCreateStruct->cx, lpCreateStruct->cy);
    return 0;
}

// The controls are placed for every size of the window rather than anchored: the window can be
// smaller than the form when it is made (a pane not laid out yet), which anchors would keep.
void CVAssignedAddOnsView::PlaceControls(int cx, int cy)
{
    // A window without a size yet is laid out as a form of 300 by 420.
    cx = cx > 0 ? cx : kFormWidth;
    cy = cy > 0 ? cy : kFormHeight;
    // The tab control is made last, so its handle shows that the other controls exist too. A size
    // message that arrives during creation ends here.
    if (!m_tabDisplayTypes.GetSafeHwnd())
        return;
    if (!HasObjectList()) {
        // Only the display types: the tabs fill the view.
        m_tabDisplayTypes.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // In a window 300 wide this is 293. Below a width of 15 the lower bound keeps the edge one
    // pixel right of the margin.
    const int right = std::max(cx - kAssignedViewMargin, kAssignedViewMargin + 1);
    const int labelLeft = kAssignedViewMargin + kIconSize + kAssignedViewMargin;
    const int valueLeft = labelLeft + kLabelWidth;
    // Values start at 78 + 45 = 123; in a narrow window they keep at least one pixel, even if that
    // lies outside the window.
    const int valueRight = std::max(right, valueLeft + 1);
    // 78 + 180 + 7 = 265 for the status line, and 265 + 20 + 7 = 292 for the tabs below it.
    const int statusTop = kListTop + kListHeight + kAssignedViewMargin;
    const int tabTop = statusTop + kStatusHeight + kAssignedViewMargin;
    const auto place = [](CWnd& control, int left, int top, int rightEdge, int bottom) {
        // Edges that cross in a small window give a size of zero instead of a negative one.
        control.SetWindowPos(nullptr, left, top, std::max(rightEdge - left, 0), std::max(bottom - top, 0),
                             SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(m_stIcon, kAssignedViewMargin, kAssignedViewMargin, kAssignedViewMargin + kIconSize,
          kAssignedViewMargin + kIconSize);
    place(m_stNameLabel, labelLeft, kAssignedViewMargin, valueLeft, kAssignedViewMargin + kLineHeight);
    place(m_stTypeLabel, labelLeft, kAssignedViewMargin + kLineHeight, valueLeft,
          kAssignedViewMargin + 2 * kLineHeight);
    place(m_stUUIDLabel, labelLeft, kAssignedViewMargin + 2 * kLineHeight, valueLeft,
          kAssignedViewMargin + 3 * kLineHeight);
    place(m_stName, valueLeft, kAssignedViewMargin, valueRight, kAssignedViewMargin + kLineHeight);
    place(m_stType, valueLeft, kAssignedViewMargin + kLineHeight, valueRight, kAssignedViewMargin + 2 * kLineHeight);
    place(m_edUUID, valueLeft, kAssignedViewMargin + 2 * kLineHeight, valueRight,
          kAssignedViewMargin + 3 * kLineHeight);
    place(m_stFrameTop, kAssignedViewMargin, kListTop - 2, right, kListTop - 1);
    place(m_lcObjects, kAssignedViewMargin, kListTop, right, kListTop + kListHeight);
    place(m_stFrameBottom, kAssignedViewMargin, kListTop + kListHeight + 1, right, kListTop + kListHeight + 2);
    place(m_stStatus, kAssignedViewMargin, statusTop, right, statusTop + kStatusHeight);
    // Placed from the right edge: with right at 293, Cancel takes 218 to 293 and the progress bar
    // 51 to 211.
    place(m_pbProgress, right - kCancelWidth - kAssignedViewMargin - kProgressWidth, statusTop,
          right - kCancelWidth - kAssignedViewMargin, statusTop + kStatusHeight);
    place(m_pbCancel, right - kCancelWidth, statusTop, right, statusTop + kStatusHeight);
    place(m_tabDisplayTypes, kAssignedViewMargin, tabTop, right, std::max(cy - kAssignedViewMargin, tabTop + 1));
    // The status text was just given the full width, which overlaps the progress bar and Cancel,
    // so the line is arranged again according to whether a fill is running.
    LayoutStatusLine(m_pThreadAddObjects != nullptr);
}

// Without a frame this mode and the text-only mode both read as false, so the view is laid out as
// tabs alone.
bool CVAssignedAddOnsView::HasObjectList()
{
    CVAssignedAddOnsFrame* frame = GetFrame();
    return frame ? frame->HasObjectList() : false;
}

bool CVAssignedAddOnsView::IsTextOnly()
{
    CVAssignedAddOnsFrame* frame = GetFrame();
    return frame ? frame->IsTextOnly() : false;
}

void CVAssignedAddOnsView::OnInitialUpdate()
{
    CVResizableFormViewWithNoScrollbars::OnInitialUpdate();
    // Clears the sample text that OnCreate gave the status line.
    m_stStatus.SetWindowTextW(L"");
    m_stName.SetWindowTextW(L"");
    m_stType.SetWindowTextW(L"");
    m_edUUID.SetWindowTextW(L"");
    m_pbProgress.ShowWindow(SW_HIDE);
    m_pbCancel.ShowWindow(SW_HIDE);

    // The display types' pictures: text, editor and XML document.
    if (!m_ilTabs.IsCreated() && m_ilTabs.Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0))
        for (const UINT id : {657U, 708U, 211U})
            m_ilTabs.AddDeferred([id] { return kez::ui::LoadIconPixmap(id, 16, 16); });
    // The large pictures of objects: the generic object, folder and project first, then the
    // linked and expiring forms of folders and projects.
    if (!m_ilObjects.IsCreated() && m_ilObjects.Create(64, 64, ILC_COLOR32 | ILC_MASK, 9, 0))
        for (const UINT id : {211U, 642U, 210U, 647U, 425U, 539U, 540U, 488U, 564U})
            m_ilObjects.AddDeferred([id] { return kez::ui::LoadIconPixmap(id, 64, 64); });

    CVListCtrl& list = m_lcObjects;
    list.SetImageList(&m_ilObjects, LVSIL_NORMAL);
    // Leaves 6 pixels between icons of 64 and 26 pixels of height for the label below them.
    list.SetIconSpacing(70, 90);
    // The message map takes this id as a notification from the list and routes it to
    // OnDeleteKeyLcObjects, apart from the menu command of the same id.
    SetDeleteCommand(kCmdRemoveSelected);
    using C = SVListCtrlColumn;
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> caseSensitive(ADLesserDataCaseRegarding(false));
    list.SetColumns({{kColumnFile, C::Plain(kColumnFile, L"File", 162, C::kAlignLeft, true, KezAD::GetPlainTexter(),
                                            caseSensitive)}});
    list.DisplayAllColumns();
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);

    // OnDestroy asks for the same mode before it revokes the drop target, so the mode must not
    // change during the view's life.
    if (HasObjectList()) {
        RegisterDropTarget(&list, CKezDropTargetLcObjects());
        UpdateStatusText();
    } else {
        // The controls exist in both modes and are merely hidden here, so code that sets their
        // texts need not ask for the mode.
        for (CWnd* control : std::initializer_list<CWnd*>{&m_stIcon, &m_stNameLabel, &m_stTypeLabel, &m_stUUIDLabel,
                                                          &m_stName, &m_stType, &m_edUUID, &m_stFrameTop, &list,
                                                          &m_stFrameBottom, &m_stStatus, &m_pbProgress, &m_pbCancel})
            control->ShowWindow(SW_HIDE);
    }
    // The size is read again because the window may have changed since OnCreate laid the controls
    // out.
    CRect client;
    GetClientRect(&client);
    PlaceControls(client.Width(), client.Height());
    CreateDisplayTypes();
    kez::addons::CAddOnAssignments::Register(this);
    m_tabDisplayTypes.SetCurSel(0);
    // In Win32 a tab selected by code sends no TCN_SELCHANGE, so the switch is made directly. It
    // comes after CreateDisplayTypes, which provides what it switches to.
    SwitchDisplayType(eDisplayTypeText);
}

void CVAssignedAddOnsView::OnDestroy()
{
    // A fill should have ended before the window goes. One that still runs is reported and then
    // stopped with waiting; m_bClosing is set first so that it already holds during the stop.
    if (m_pThreadAddObjects) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        m_bClosing = true;
        StopAddObjectsThread(true);
    }
    // Set before the teardown below, so code called from there can tell that the view is going.
    m_bDestroying = true;
    kez::addons::CAddOnAssignments::Unregister(this);
    if (HasObjectList())
        RevokeDropTarget(&m_lcObjects);
    // The display types go before the base handles the message, while this view's own window still
    // exists.
    DestroyDisplayTypes();
    CResizableFormView::OnDestroy();
}

void CVAssignedAddOnsView::OnSize(UINT nType, int cx, int cy)
{
    // Packs the size again the way WM_SIZE carries it in its lParam.
    HandleSize(nType, MAKELPARAM(cx, cy));
    // A zero width or height would make PlaceControls fall back to the form's default size, so
    // such messages leave the layout as it is. The display type's frame is placed after the tabs
    // have their new size.
    if (nType != kAssignedSizeMinimized && cx > 0 && cy > 0) {
        PlaceControls(cx, cy);
        PlaceDisplayTypeFrame();
    }
}

std::uint32_t CVAssignedAddOnsView::GetTemplateAssignment(const CUUID& templateId,
                                                          const std::vector<CVAssignedAddOn*>** addOns) const
{
    // Uses the current object count, so the answer can change without a change to the add-ons: 2
    // add-ons for 2 objects mean all, and after a third object without the template joins they
    // mean some.
    return CVAssignedAddOnsInterface::GetTemplateAssignment(m_AssignedAddOns, GetNumberOfObjects(), templateId, addOns);
}
