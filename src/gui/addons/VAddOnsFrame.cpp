/*
 * Opens the add-ons window and ties its parts together. Display activates the managed window or
 * creates the outer frame, restores its layout, shows it and then runs the toolbar's server-change
 * step. On creation the frame makes itself the host of the template tree, which calls back into
 * UpdateProperties, ShowXML and BuildMainView. Panes and views are looked up anew on demand, and
 * the getters give null once a link or its window is missing, so callers test a single pointer.
 * The inner frame's command handlers toggle the panes; its update handlers then bring the button
 * checks in line with what is visible.
 */
#include "gui/addons/VAddOnsFrame.h"

#include "gui/addons/VAddOnsProperties.h"
#include "gui/addons/VAddOnsPropertiesField.h"
#include "gui/addons/VAddOnsViewInfoInWindow.h"

#include "base/utilities/KezDebug.h"
#include "gui/controls/CbServerInToolBar.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/DockingDefs.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/ToolBarButton.h"
#include "gui/platform/ui/WinAppEx.h"
#include "gui/shell/frame/AdminFrameState.h"

#include <QMainWindow>

#include <memory>
#include <new>
#include <optional>

using namespace kez::addons;

namespace {

// Pop-up with caption, system menu, sizing border, minimise and maximise boxes.
constexpr DWORD kFrameStyle = 0x80CF0200;
// Carries no alignment bit on purpose: CreateAddOnsPane adds the CBRS_ side of the pane in
// question.
constexpr DWORD kPaneBaseStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_FLOAT_MULTI;
constexpr DWORD kDefaultDockingPaneStyle = 0x0F;
constexpr int kPaneMinimum = 200;

// Shared by the whole process and read when an info-view frame creates its client, so a new
// factory affects only frames made after the change.
AddOnsInfoViewFactory g_infoViewFactory = &kez::addons::CreateTemplateTreeView;

// Filled by position with brace lists in DoCreateDockablePanes, so a change in the order of the
// fields has to be repeated there.
struct SPaneSettings
{
    // Names the pane in the panes manager and also selects the minimum height; it is not the
    // window's control id.
    unsigned key;
    const wchar_t* caption;
    UINT controlId;
    CSize size;
    // One CBRS_ side, merged into the window style when the pane is created.
    DWORD alignment;
    UINT icon;
};

constexpr UINT kIconLeftPanes = 468;
constexpr UINT kIconXMLPane = 462;

// Makes the pane's window with the settings, its icon, docking on every side and the minimum
// size, and keeps it under its key; null (nothing kept) when any step fails.
template <class Pane>
Pane* CreateAddOnsPane(CVDockablePanesManagerBase& manager, CFrameWndEx& frame, const SPaneSettings& settings)
{
    // The non-throwing new makes the null test below meaningful. The unique_ptr owns the pane
    // until the manager has taken it, so an early return deletes it.
    auto pane = std::unique_ptr<Pane>(new (std::nothrow) Pane);
    if (!pane)
        return nullptr;
    if (!pane->Create(settings.caption, &frame, settings.size, TRUE, settings.controlId,
                      kPaneBaseStyle | settings.alignment, AFX_CBRS_REGULAR_TABS, kDefaultDockingPaneStyle))
        return nullptr;
    const HICON icon = LoadImageIcon(settings.icon, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    pane->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    pane->EnableDocking(CBRS_ALIGN_ANY);
    // The properties list scrolls: it gives up height to the tree above it first.
    pane->SetMinSize(CSize(kPaneMinimum, settings.key == kPaneProperties ? kPaneMinimum / 2 : kPaneMinimum));
    // The manager stores the bare pointer. When it refuses, the window created above already
    // exists and has to be taken down as well.
    if (!manager.AddPane(settings.key, pane.get())) {
        pane->DestroyWindow();
        return nullptr;
    }
    // Ownership ends here without deleting: the manager goes on holding the pointer under its key,
    // and the caller uses the result only for docking.
    return pane.release();
}

} // namespace

namespace kez::addons {

// Answering the old factory lets a caller install its own for a while and put the former one back
// afterwards.
AddOnsInfoViewFactory SetAddOnsInfoViewFactory(AddOnsInfoViewFactory factory)
{
    const AddOnsInfoViewFactory previous = g_infoViewFactory;
    g_infoViewFactory = factory;
    return previous;
}

AddOnsInfoViewFactory GetAddOnsInfoViewFactory()
{
    return g_infoViewFactory;
}

} // namespace kez::addons

// ---- CVAddOnsInfoViewFrame ----

BOOL CVAddOnsInfoViewFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The base call comes first because MFC frame windows add the client edge there; clearing the
    // bit earlier would be undone.
    if (!CVFrameWndBase::PreCreateWindow(cs))
        return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

// Gets the pane's content from the factory, with this frame as parent, and keeps it for GetView
// and GetViewWnd. The factory is read once into a local, so the pointer tested is the pointer
// called.
BOOL CVAddOnsInfoViewFrame::OnCreateClient(LPCREATESTRUCT /*lpcs*/, CCreateContext* /*pContext*/)
{
    // Without a factory the pane stays empty; that is no failure of the window.
    if (AddOnsInfoViewFactory factory = GetAddOnsInfoViewFactory()) {
        m_pView = factory(this);
        // An installed factory that makes no view counts as a failure: FALSE from OnCreateClient
        // makes the creation of the frame fail.
        return m_pView ? TRUE : FALSE;
    }
    return TRUE;
}

// ---- CVAddOnsDockablePanesManager ----

CVAddOnsDockablePanesManager::~CVAddOnsDockablePanesManager() = default;

// Stops at the first pane that cannot be made; panes registered before that stay with the manager.
// The docking calls depend on each other, so their order matters more than the order of creation.
bool CVAddOnsDockablePanesManager::DoCreateDockablePanes(CFrameWndEx* frame)
{
    if (!frame)
        return false;
    auto* properties = CreateAddOnsPane<CVAddOnsPaneProperties>(
        *this, *frame, {kPaneProperties, L"Properties", 503, CSize(200, 538), CBRS_LEFT, kIconLeftPanes});
    if (!properties)
        return false;
    auto* addOns = CreateAddOnsPane<CVAddOnsPaneAddOns>(
        *this, *frame, {kPaneAddOns, L"Add-ons", 502, CSize(200, 600), CBRS_LEFT, kIconLeftPanes});
    if (!addOns)
        return false;
    // "Add-ons" needs its place in the frame before "Properties" can be docked to its bottom edge,
    // so these two calls must not be swapped.
    frame->DockPane(addOns);
    properties->DockToWindow(addOns, CBRS_ALIGN_BOTTOM);
    auto* xml = CreateAddOnsPane<CVAddOnsPaneXML>(*this, *frame,
                                                  {kPaneXML, L"XML", 504, CSize(600, 336), CBRS_BOTTOM, kIconXMLPane});
    if (!xml)
        return false;
    frame->DockPane(xml);
    return true;
}

// ---- CVAddOnsFrameInner ----

BEGIN_MESSAGE_MAP(CVAddOnsFrameInner, CVAddOnsFrameInner::InnerBase)
ON_CONTROL(CBN_SELCHANGE, kIdCbServer, &CVAddOnsFrameInner::OnSelchangeCbServer)
ON_COMMAND(kIdShowHideAddOns, &CVAddOnsFrameInner::OnShowHideAddOns)
ON_COMMAND(kIdShowHideProperties, &CVAddOnsFrameInner::OnShowHideProperties)
ON_COMMAND(kIdShowHideXML, &CVAddOnsFrameInner::OnShowHideXML)
ON_UPDATE_COMMAND_UI(kIdCbServer, &CVAddOnsFrameInner::OnUpdateCbServer)
ON_UPDATE_COMMAND_UI(kIdShowHideAddOns, &CVAddOnsFrameInner::OnUpdateShowHideAddOns)
ON_UPDATE_COMMAND_UI(kIdShowHideProperties, &CVAddOnsFrameInner::OnUpdateShowHideProperties)
ON_UPDATE_COMMAND_UI(kIdShowHideXML, &CVAddOnsFrameInner::OnUpdateShowHideXML)
END_MESSAGE_MAP()

CVAddOnsFrameInner::CVAddOnsFrameInner() = default;

CVAddOnsFrameInner::~CVAddOnsFrameInner() = default;

// Goes from the inner frame to its parent, the placeholder view, and from there to the outer
// frame. Both casts may fail, for instance while the inner frame has another parent, and the
// answer is then null. Nothing is cached, so the handlers below see the present state.
CVAddOnsFrame* CVAddOnsFrameInner::FindAddOnsFrame()
{
    auto* placeholder = dynamic_cast<CVViewInner*>(GetParent());
    return placeholder ? dynamic_cast<CVAddOnsFrame*>(placeholder->GetOuterFrame()) : nullptr;
}

CVAddOnsFrame* CVAddOnsFrameInner::GetpAddOnsFrame()
{
    if (m_pAddOnsFrame) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    }
    m_pAddOnsFrame = FindAddOnsFrame();
    return m_pAddOnsFrame;
}

// A toolbar object whose window does not exist counts as missing, so callers need no handle test
// of their own.
CVAddOnsToolBar* CVAddOnsFrameInner::GetAddOnsToolBar()
{
    auto* toolBar = dynamic_cast<CVAddOnsToolBar*>(GetToolBar());
    return toolBar && toolBar->GetSafeHwnd() ? toolBar : nullptr;
}

// The wording depends on the button's check, which the update handlers keep equal to the pane's
// visibility while the button is enabled: a checked XML button offers "Hide XML". For an unknown
// button the text is left untouched.
BOOL CVAddOnsFrameInner::GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText)
{
    if (!pButton)
        return FALSE;
    const bool checked = IsButtonChecked(pButton->m_nID);
    switch (pButton->m_nID) {
    case kIdCbServer:
        strTTText = L"Server";
        return TRUE;
    case kIdShowHideAddOns:
        strTTText = checked ? L"Hide add-ons" : L"Show add-ons";
        return TRUE;
    case kIdShowHideProperties:
        strTTText = checked ? L"Hide properties" : L"Show properties";
        return TRUE;
    case kIdShowHideXML:
        strTTText = checked ? L"Hide XML" : L"Show XML";
        return TRUE;
    default:
        return FALSE;
    }
}

// Without a toolbar the button counts as unchecked; OnShowHideAddOns then leaves "Properties"
// hidden when it shows "Add-ons" again.
bool CVAddOnsFrameInner::IsButtonChecked(UINT id)
{
    CVAddOnsToolBar* toolBar = GetAddOnsToolBar();
    return toolBar && toolBar->IsButtonChecked(id);
}

void CVAddOnsFrameInner::OnSelchangeCbServer()
{
    if (CVAddOnsToolBar* toolBar = GetAddOnsToolBar())
        toolBar->SelChangeServer();
}

namespace {

// A missing pane counts as hidden, which lets the update handlers pass on a getter's result
// without testing it.
bool IsPaneVisible(const CVDockablePaneBase* pane)
{
    return pane && pane->IsVisible();
}

void ShowOrHide(CVDockablePaneBase* pane, bool show)
{
    // The second argument asks for no delay, so the layout is adjusted at once; the third
    // activates the pane when it is shown.
    if (pane)
        pane->ShowPane(show ? TRUE : FALSE, FALSE, TRUE);
}

} // namespace

// Hides "Properties" together with "Add-ons" but brings it back only if its button is still
// checked. With both visible, the first click hides both and the "Properties" check stays on, so
// the second click shows both. Had "Properties" been switched off before, its check would be off
// and the second click would show "Add-ons" alone.
void CVAddOnsFrameInner::OnShowHideAddOns()
{
    CVAddOnsFrame* frame = FindAddOnsFrame();
    CVAddOnsPaneAddOns* addOns = frame ? frame->GetpPaneAddOns() : nullptr;
    if (!addOns)
        return;
    // The frame cannot be null here, since the "Add-ons" pane came from it. "Properties" may be
    // null, which ShowOrHide tolerates.
    CVAddOnsPaneProperties* properties = frame->GetpPaneProperties();
    if (addOns->IsVisible()) {
        ShowOrHide(addOns, false);
        ShowOrHide(properties, false);
    } else {
        ShowOrHide(addOns, true);
        // The check is asked and not the pane, because the pane was hidden along with "Add-ons"
        // and its visibility no longer tells what the user had chosen.
        if (IsButtonChecked(kIdShowHideProperties))
            ShowOrHide(properties, true);
    }
}

// Toggles by the pane's real visibility and not by the check. OnUpdateShowHideProperties disables
// this command while "Add-ons" is hidden.
void CVAddOnsFrameInner::OnShowHideProperties()
{
    CVAddOnsFrame* frame = FindAddOnsFrame();
    if (CVAddOnsPaneProperties* properties = frame ? frame->GetpPaneProperties() : nullptr)
        ShowOrHide(properties, !properties->IsVisible());
}

void CVAddOnsFrameInner::OnShowHideXML()
{
    CVAddOnsFrame* frame = FindAddOnsFrame();
    if (CVAddOnsPaneXML* xml = frame ? frame->GetpPaneXML() : nullptr)
        ShowOrHide(xml, !xml->IsVisible());
}

// Update handlers run again and again, so the button is touched only when its state differs:
// current true and wanted false gives SetCheck(0), equal values give no call.
void CVAddOnsFrameInner::SetCheckIfChanged(CCmdUI* pCmdUI, bool current, bool wanted)
{
    if (current != wanted)
        pCmdUI->SetCheck(wanted ? 1 : 0);
}

// The combo can be used only while toolbar and combo exist and the combo itself reports that it
// may be enabled.
void CVAddOnsFrameInner::OnUpdateCbServer(CCmdUI* pCmdUI)
{
    CVAddOnsToolBar* toolBar = GetAddOnsToolBar();
    CCbServerInToolBar* combo = toolBar ? toolBar->GetServerCombo() : nullptr;
    pCmdUI->Enable(combo && CCbServerBase::IsEnableable(combo) ? TRUE : FALSE);
}

// The check follows the pane and not the last click, so a pane closed by other means than the
// button also clears the check.
void CVAddOnsFrameInner::OnUpdateShowHideAddOns(CCmdUI* pCmdUI)
{
    CVAddOnsFrame* frame = FindAddOnsFrame();
    if (!frame) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(TRUE);
    SetCheckIfChanged(pCmdUI, IsButtonChecked(kIdShowHideAddOns), IsPaneVisible(frame->GetpPaneAddOns()));
}

void CVAddOnsFrameInner::OnUpdateShowHideProperties(CCmdUI* pCmdUI)
{
    CVAddOnsFrame* frame = FindAddOnsFrame();
    if (!frame || !IsPaneVisible(frame->GetpPaneAddOns())) {
        // The check stays: it decides whether "Properties" comes back with "Add-ons".
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(TRUE);
    SetCheckIfChanged(pCmdUI, IsButtonChecked(kIdShowHideProperties), IsPaneVisible(frame->GetpPaneProperties()));
}

// Unlike "Properties", this pane does not depend on "Add-ons"; its switch is enabled whenever the
// outer frame is found.
void CVAddOnsFrameInner::OnUpdateShowHideXML(CCmdUI* pCmdUI)
{
    CVAddOnsFrame* frame = FindAddOnsFrame();
    if (!frame) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(TRUE);
    SetCheckIfChanged(pCmdUI, IsButtonChecked(kIdShowHideXML), IsPaneVisible(frame->GetpPaneXML()));
}

// ---- CVAddOnsFrame ----

BEGIN_MESSAGE_MAP(CVAddOnsFrame, CVFrameWithDockableChilds)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CVAddOnsFrame::CVAddOnsFrame() : IVWindowManaged(&kWindowId, &m_hWnd) {}

CVAddOnsFrame::~CVAddOnsFrame() = default;

// Asks the windows manager by id and checks the type. A registered frame without a window does not
// count as open.
CVAddOnsFrame* CVAddOnsFrame::FindOpen()
{
    const unsigned id = kWindowId;
    auto* frame = dynamic_cast<CVAddOnsFrame*>(CVWindowsManager::GetManagedWnd(&id));
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

void CVAddOnsFrame::Display(CWnd* pParent)
{
    const unsigned id = kWindowId;
    // Keeps the window single: when the manager finds and activates one under this id, no second
    // frame is made.
    if (CVWindowsManager::ActivateManagedWindow(&id))
        return;
    CWinAppEx* app = AfxGetAppEx();
    if (!pParent && app)
        pParent = app->m_pMainWnd;
    // Made on the heap because an MFC frame deletes itself when its window is destroyed. After a
    // successful Create nobody here may delete it.
    auto* frame = new CVAddOnsFrame;
    const RECT rect = CVWindowsManager::GetDefaultFrameRect(pParent, kDefaultWidth, kDefaultHeight);
    if (!frame->Create(nullptr, kCaption, kFrameStyle, rect, pParent, nullptr, 0, nullptr)) {
        // A frame whose creation failed does not delete itself.
        delete frame;
        return;
    }
    // Runs before ShowWindow so that the window first appears in its saved place and does not jump
    // there from the default rectangle.
    kez::shell::RestoreAdminFrameState(*frame, kLayoutKey, rect, nullptr);
    frame->ShowWindow(SW_SHOW);
    // Comes last, when the panes and views exist and the layout is restored, so that whatever
    // follows from the server finds them in place.
    if (CVAddOnsToolBar* toolBar = frame->GetpToolBar())
        toolBar->OnAfterChangingServer();
}

BOOL CVAddOnsFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The frame has an owner window, which would normally keep it off the taskbar; this style
    // gives it a button of its own.
    cs.dwExStyle |= WS_EX_APPWINDOW;
    if (!CVFrameWndExWithInnerStuff::PreCreateWindow(cs))
        return FALSE;
    // Cleared after the base call, for the same reason as in CVAddOnsInfoViewFrame.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

void CVAddOnsFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // Only the smallest size the user can drag to is replaced; the other limits stay as Windows
    // filled them in.
    lpMMI->ptMinTrackSize = POINT{kMinimumWidth, kMinimumHeight};
}

// The base call has to succeed first, since the steps after it look for child windows. A result of
// -1 makes Create fail, and Display then deletes the frame.
int CVAddOnsFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CVFrameWithDockableChilds::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    // Only the built-in tree knows a host. A view from another factory fails this cast and reports
    // no selection through this frame.
    if (auto* tree = dynamic_cast<CVAddOnsViewInfo*>(GetInfoViewWnd()))
        tree->SetHost(this);
    if (CVAddOnsView* view = GetViewMain())
        view->SetFocus();
    return 0;
}

void CVAddOnsFrame::OnClose()
{
    // The state has to be saved while the panes still exist, so saving and destroying are one call
    // and the base handler is not called. Display restores from the same key.
    kez::shell::SaveAdminFrameStateAndDestroy(*this, kLayoutKey, nullptr);
}

CVAddOnsFrameInner* CVAddOnsFrame::GetpFrameInner()
{
    return GetInnerFrame();
}

CVAddOnsToolBar* CVAddOnsFrame::GetpToolBar()
{
    CVAddOnsFrameInner* inner = GetpFrameInner();
    return inner ? inner->GetAddOnsToolBar() : nullptr;
}

namespace {

// Finds a pane by key and proves its type: a missing manager, an unknown key, a pane of another
// type or one without a window all give null.
template <class Pane> Pane* PaneOf(const CVDockablePanesManagerBase* manager, unsigned key)
{
    auto* pane = manager ? dynamic_cast<Pane*>(manager->GetPane(key)) : nullptr;
    return pane && pane->GetSafeHwnd() ? pane : nullptr;
}

// Walks from the pane to its inner frame and on to the view, testing each window handle, because a
// C++ object can outlive its window during closing. The cast makes a view of an unexpected type
// count as missing.
template <class View, class Pane> View* ViewOf(Pane* pane)
{
    auto* frame = pane ? pane->GetInnerFrame() : nullptr;
    auto* view = frame && frame->GetSafeHwnd() ? dynamic_cast<View*>(frame->GetViewWnd()) : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

} // namespace

CVAddOnsPaneAddOns* CVAddOnsFrame::GetpPaneAddOns() const
{
    return PaneOf<CVAddOnsPaneAddOns>(GetPanesManager(), kPaneAddOns);
}

CVAddOnsPaneProperties* CVAddOnsFrame::GetpPaneProperties() const
{
    return PaneOf<CVAddOnsPaneProperties>(GetPanesManager(), kPaneProperties);
}

CVAddOnsPaneXML* CVAddOnsFrame::GetpPaneXML() const
{
    return PaneOf<CVAddOnsPaneXML>(GetPanesManager(), kPaneXML);
}

// Typed as a plain CWnd because the factory may supply any window class; GetInfoView asks the same
// window for the interface and gives null if it has none.
CWnd* CVAddOnsFrame::GetInfoViewWnd() const
{
    return ViewOf<CWnd>(GetpPaneAddOns());
}

IAddOnsInfoView* CVAddOnsFrame::GetInfoView() const
{
    return dynamic_cast<IAddOnsInfoView*>(GetInfoViewWnd());
}

CVAddOnsViewProperties* CVAddOnsFrame::GetViewProperties() const
{
    return ViewOf<CVAddOnsViewProperties>(GetpPaneProperties());
}

CVAddOnsViewXML* CVAddOnsFrame::GetViewXML() const
{
    return ViewOf<CVAddOnsViewXML>(GetpPaneXML());
}

CVAddOnsView* CVAddOnsFrame::GetViewMain()
{
    CVAddOnsFrameInner* inner = GetpFrameInner();
    CVAddOnsView* view = inner ? inner->GetViewTyped() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

// The attached server is handed on through the toolbar's window handle, whereas a detached one
// goes to the toolbar by direct call. Without a toolbar or a server handle nothing is done and the
// answer is false.
bool CVAddOnsFrame::OnServerAttached(const HWND* /*windowHandleLocation*/, const unsigned short* serverHandle,
                                     bool flag)
{
    CVAddOnsToolBar* toolBar = GetpToolBar();
    if (!toolBar || !serverHandle)
        return false;
    return CKezDbServerList::PostMsgAttachServer(toolBar->GetSafeHwnd(), *serverHandle, flag);
}

bool CVAddOnsFrame::OnServerDetached(const unsigned short* serverHandle, bool flag)
{
    CVAddOnsToolBar* toolBar = GetpToolBar();
    if (!toolBar || !serverHandle)
        return false;
    return toolBar->DetachServer(*serverHandle, flag);
}

// Treats template and entry as two independent halves, and a keep flag outranks its pointer. With
// keepTemplate true and no entry, the view gets two null lists; the flags tell it to leave the
// template half and to empty the entry half.
void CVAddOnsFrame::UpdateProperties(const CVQZTemplate* addOnTemplate, const CVQZTemplateEntry* entry, bool keepEntry,
                                     bool keepTemplate)
{
    CVAddOnsViewProperties* view = GetViewProperties();
    if (!view)
        return;
    CVAddOnsToolBar* toolBar = GetpToolBar();
    // Without a toolbar the template's properties are filled for server id 0.
    const std::uint16_t serverId = toolBar ? toolBar->GetCurrentServer() : 0;
    std::optional<CVAddOnsProperties> templateProperties;
    if (addOnTemplate && !keepTemplate) {
        templateProperties.emplace();
        kez::addons::FillTemplateProperties(&*templateProperties, *addOnTemplate, serverId);
    }
    std::optional<CVAddOnsPropertiesField> entryProperties;
    if (entry && !keepEntry) {
        entryProperties.emplace();
        kez::addons::FillEntryProperties(&*entryProperties, *entry);
    }
    // Lists and flags are locals or parameters of this call, so the pointers are valid only until
    // Update returns.
    view->Update(templateProperties ? &*templateProperties : nullptr, entryProperties ? &*entryProperties : nullptr,
                 &keepEntry, &keepTemplate);
}

bool CVAddOnsFrame::IsXMLReadable()
{
    CVAddOnsViewXML* view = GetViewXML();
    return !view || view->IsReadable();
}

void CVAddOnsFrame::ShowXML(const std::wstring& xml)
{
    if (CVAddOnsViewXML* view = GetViewXML())
        view->SetText(xml);
}

void CVAddOnsFrame::BuildMainView(const CVQZTemplate* addOnTemplate, std::uint16_t serverId)
{
    if (CVAddOnsView* view = GetViewMain())
        view->Build(addOnTemplate, &serverId);
}
