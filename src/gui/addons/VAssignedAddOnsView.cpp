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

std::wstring CVAssignedAddOnsView::GetAddOnErrorText(const std::wstring& prefix, NVQZAddons::EVErrorCode code,
                                                     const CVDBConstants::DBERROR& error)
{
    if (code == NVQZAddons::eErrorSuccess)
        return {};
    const std::wstring addOnText = kez::utils::Utf8ToWide(NVQZAddons::GetErrorCodeText(code));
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

const bool s_menuRegistered = kez::ui::RegisterMenuTemplate(
    View::kMenuResource, {kez::ui::MenuPopup(L"Popup CVAssignedAddOnsView LcObjects",
                                             {
                                                 kez::ui::MenuItem(View::kCmdRemoveSelected, L"&Remove selected\tDel"),
                                                 kez::ui::MenuItem(View::kCmdRemoveAll, L"Remove &all\tShift+Ctrl+A"),
                                                 kez::ui::MenuSeparator(),
                                                 kez::ui::MenuItem(View::kCmdProperties, L"&Properties..."),
                                             })});

// Layout of form 642, in pixels.
constexpr int kMargin = 7;
constexpr int kIconSize = 64;
constexpr int kLabelWidth = 45;
constexpr int kLineHeight = 20;
constexpr int kListTop = kMargin + kIconSize + kMargin;
constexpr int kListHeight = 180;
constexpr int kStatusHeight = 20;
constexpr int kProgressWidth = 160;
constexpr int kCancelWidth = 75;
// WM_SIZE of a minimised window.
constexpr UINT kSizeMinimized = 1;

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
    static_cast<void>(s_menuRegistered);
}

CVAssignedAddOnsView::~CVAssignedAddOnsView()
{
    kez::addons::CAddOnAssignments::Unregister(this);
    // A fill still running posts to a window that is gone; it is stopped and waited for.
    if (m_pThreadAddObjects) {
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
    const int cx = std::max(lpCreateStruct->cx, 300);
    const int cy = std::max(lpCreateStruct->cy, 420);
    const int right = cx - kMargin;
    const int valueLeft = kMargin + kIconSize + kMargin + kLabelWidth;
    const int statusTop = kListTop + kListHeight + kMargin;
    const int tabTop = statusTop + kStatusHeight + kMargin;
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    const auto label = [this](CStatic& control, const wchar_t* text, RECT rect, UINT id) {
        return control.Create(L"Static", text, child, rect, this, id) != FALSE;
    };
    const int labelLeft = kMargin + kIconSize + kMargin;
    const bool created =
        label(m_stIcon, L"", RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize}, IDC_ST_ICON) &&
        label(m_stNameLabel, L"Name:", RECT{labelLeft, kMargin, valueLeft, kMargin + kLineHeight}, IDC_ST_NAME_LABEL) &&
        label(m_stTypeLabel, L"Type:", RECT{labelLeft, kMargin + kLineHeight, valueLeft, kMargin + 2 * kLineHeight},
              IDC_ST_TYPE_LABEL) &&
        label(m_stUUIDLabel, L"UUID:", RECT{labelLeft, kMargin + 2 * kLineHeight, valueLeft, kMargin + 3 * kLineHeight},
              IDC_ST_UUID_LABEL) &&
        label(m_stName, L"", RECT{valueLeft, kMargin, right, kMargin + kLineHeight}, IDC_ST_NAME) &&
        label(m_stType, L"", RECT{valueLeft, kMargin + kLineHeight, right, kMargin + 2 * kLineHeight}, IDC_ST_TYPE) &&
        m_edUUID.Create(L"Edit", L"", child | ES_READONLY | ES_AUTOHSCROLL,
                        RECT{valueLeft, kMargin + 2 * kLineHeight, right, kMargin + 3 * kLineHeight}, this,
                        IDC_ED_UUID) &&
        label(m_stFrameTop, L"", RECT{kMargin, kListTop - 2, right, kListTop - 1}, IDC_ST_FRAME_TOP) &&
        m_lcObjects.Create(L"ListView", nullptr, child | WS_TABSTOP | LVS_ICON | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                           RECT{kMargin, kListTop, right, kListTop + kListHeight}, this, IDC_LC_OBJECTS) &&
        label(m_stFrameBottom, L"", RECT{kMargin, kListTop + kListHeight + 1, right, kListTop + kListHeight + 2},
              IDC_ST_FRAME_BOTTOM) &&
        label(m_stStatus, L"x objects / 5 selected", RECT{kMargin, statusTop, right, statusTop + kStatusHeight},
              IDC_ST_STATUS) &&
        m_pbProgress.Create(L"msctls_progress32", L"", WS_CHILD,
                            RECT{right - kCancelWidth - kMargin - kProgressWidth, statusTop,
                                 right - kCancelWidth - kMargin, statusTop + kStatusHeight},
                            this, IDC_PB_PROGRESS) &&
        m_pbCancel.Create(L"Button", L"Cancel", WS_CHILD | WS_TABSTOP,
                          RECT{right - kCancelWidth, statusTop, right, statusTop + kStatusHeight}, this,
                          IDC_PB_CANCEL) &&
        m_tabDisplayTypes.Create(child | WS_TABSTOP, RECT{kMargin, tabTop, right, cy - kMargin}, this,
                                 IDC_TAB_DISPLAY_TYPES);
    return created ? 0 : -1;
}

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
    list.SetIconSpacing(70, 90);
    SetDeleteCommand(kCmdRemoveSelected);
    using C = SVListCtrlColumn;
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> caseSensitive(ADLesserDataCaseRegarding(false));
    list.SetColumns({{kColumnFile, C::Plain(kColumnFile, L"File", 162, C::kAlignLeft, true, KezAD::GetPlainTexter(),
                                            caseSensitive)}});
    list.DisplayAllColumns();
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);

    if (HasObjectList()) {
        RegisterDropTarget(&list, CKezDropTargetLcObjects());
        AddAnchor(&m_stName, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&m_stType, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&m_edUUID, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&m_stFrameTop, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&list, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&m_stFrameBottom, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&m_stStatus, TOP_LEFT, TOP_RIGHT);
        AddAnchor(&m_pbProgress, TOP_RIGHT);
        AddAnchor(&m_pbCancel, TOP_RIGHT);
        AddAnchor(&m_tabDisplayTypes, TOP_LEFT, BOTTOM_RIGHT);
        UpdateStatusText();
    } else {
        for (CWnd* control : std::initializer_list<CWnd*>{&m_stIcon, &m_stNameLabel, &m_stTypeLabel, &m_stUUIDLabel,
                                                          &m_stName, &m_stType, &m_edUUID, &m_stFrameTop, &list,
                                                          &m_stFrameBottom, &m_stStatus, &m_pbProgress, &m_pbCancel})
            control->ShowWindow(SW_HIDE);
        CRect client;
        GetClientRect(&client);
        m_tabDisplayTypes.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER);
        AddAnchor(&m_tabDisplayTypes, TOP_LEFT, BOTTOM_RIGHT);
    }
    CreateDisplayTypes();
    kez::addons::CAddOnAssignments::Register(this);
    m_tabDisplayTypes.SetCurSel(0);
    SwitchDisplayType(eDisplayTypeText);
}

void CVAssignedAddOnsView::OnDestroy()
{
    if (m_pThreadAddObjects) {
        KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"", true);
        m_bClosing = true;
        StopAddObjectsThread(true);
    }
    m_bDestroying = true;
    kez::addons::CAddOnAssignments::Unregister(this);
    if (HasObjectList())
        RevokeDropTarget(&m_lcObjects);
    DestroyDisplayTypes();
    CResizableFormView::OnDestroy();
}

void CVAssignedAddOnsView::OnSize(UINT nType, int cx, int cy)
{
    CResizableFormView::OnSize(nType, cx, cy);
    if (nType != kSizeMinimized && cx > 0 && cy > 0)
        PlaceDisplayTypeFrame();
}

std::uint32_t CVAssignedAddOnsView::GetTemplateAssignment(const CUUID& templateId,
                                                          const std::vector<CVAssignedAddOn*>** addOns) const
{
    return CVAssignedAddOnsInterface::GetTemplateAssignment(m_AssignedAddOns, GetNumberOfObjects(), templateId, addOns);
}
