/*
 * Shows one add-on template: its name in a static text and its values in an editor below. OnCreate
 * makes the child windows; Build then swaps the contents, emptying the controls through
 * DestroyControls before CreateControlsFor fills them, while the windows themselves stay. Sizing
 * is split in two: PlaceEditor sets the editor's rectangle at first and when the width crosses the
 * threshold, and the anchors carry it in between. LayoutName reads the editor's first row, so it
 * runs after the editor was filled or placed.
 */
#include "gui/addons/VAddOnsView.h"

#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/WindowDefs.h"

#include <set>

namespace {

constexpr int kAddOnsViewMargin = 9;
constexpr int kEditorTop = 54;
constexpr int kNameTop = 9;
constexpr int kNameBottom = 27;
constexpr int kReshowDelay = 3000;
constexpr int kTipWidth = 300;
constexpr UINT kTipInfoIcon = 1;
constexpr WPARAM kAddOnsSizeMinimized = 1;
constexpr WPARAM kSizeMaximized = 2;
constexpr UINT kTTDTReshow = 1;

RECT ChildRectIn(const CWnd& parent, const CWnd& child)
{
    RECT rect{};
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

} // namespace

BEGIN_MESSAGE_MAP(CVAddOnsView, CResizableFormView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVAddOnsView::CVAddOnsView() : CResizableFormView(kTemplateId) {}

CVAddOnsView::~CVAddOnsView() = default;

BOOL CVAddOnsView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CResizableFormView::PreCreateWindow(cs);
}

int CVAddOnsView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    return CreateControls() ? 0 : -1;
}

// Each window is made when it has no handle yet, so a second call adds just what is missing. A
// failed static or editor makes OnCreate return -1; a failed tool tip does not, which is why later
// code tests its handle first.
bool CVAddOnsView::CreateControls()
{
    // A form made without a template has no font of its own: its controls keep the default one.
    CFont* font = GetFont();
    bool ok = true;
    const auto makeStatic = [&](CStatic& control, const wchar_t* text, DWORD style, RECT rect, UINT id) {
        if (control.GetSafeHwnd())
            return;
        // Create stands left of the && so that an earlier failure does not skip the remaining
        // windows.
        ok = control.Create(L"Static", text, WS_CHILD | WS_VISIBLE | style, rect, this, id) != FALSE && ok;
        if (font && control.GetSafeHwnd())
            control.SetFont(font);
    };
    makeStatic(m_stLabel, L"Name:", SS_WORDELLIPSIS, RECT{9, 9, 128, 27}, kIdLabel);
    makeStatic(m_stName, L"", SS_WORDELLIPSIS | SS_NOTIFY, RECT{128, 9, 245, 27}, kIdName);
    makeStatic(m_stSeparator, L"", WS_BORDER, RECT{0, 45, 10000, 46}, kIdSeparator);
    // The editor starts with an empty rectangle and gets its real one from PlaceEditor, called by
    // OnSize.
    if (!m_ctrlAddOns.GetSafeHwnd())
        ok = m_ctrlAddOns.Create(RECT{0, 0, 0, 0}, this, kIdEditor, true) != FALSE && ok;
    if (!m_toolTip) {
        m_toolTip = std::make_unique<CToolTipCtrl>();
        if (m_toolTip->Create(this)) {
            m_toolTip->SetMaxTipWidth(kTipWidth);
            m_toolTip->SetTitle(kTipInfoIcon, L"Info:");
            m_toolTip->SetDelayTime(kTTDTReshow, kReshowDelay);
            m_toolTip->Activate(TRUE);
        }
    }
    return ok;
}

void CVAddOnsView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    // The name and the editor get their anchors in LayoutName and PlaceEditor, which compute their
    // rectangles.
    AddAnchor(kIdLabel, TOP_LEFT, TOP_LEFT);
    AddAnchor(kIdSeparator, TOP_LEFT, TOP_RIGHT);
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    const CSize total = GetTotalSize();
    SetScaleToFitSize(total);
}

BOOL CVAddOnsView::PreTranslateMessage(MSG* pMsg)
{
    if (m_toolTip && pMsg && pMsg->message >= 0x200 && pMsg->message <= 0x20E)
        m_toolTip->RelayEvent(pMsg);
    return CResizableFormView::PreTranslateMessage(pMsg);
}

void CVAddOnsView::Build(const CVQZTemplate* addOnTemplate, const std::uint16_t* serverId)
{
    DestroyControls();
    if (addOnTemplate)
        CreateControlsFor(*addOnTemplate, serverId ? *serverId : 0);
}

void CVAddOnsView::DestroyControls()
{
    if (m_stLabel.GetSafeHwnd())
        m_stLabel.SetWindowTextW(L"");
    if (m_stName.GetSafeHwnd())
        m_stName.SetWindowTextW(L"");
    // The tool is removed before its text is cleared, so the next Build can register the name
    // window afresh with another text.
    if (m_toolTip && m_toolTip->GetSafeHwnd() && m_stName.GetSafeHwnd())
        m_toolTip->DelTool(&m_stName);
    m_nameTip.clear();
    if (m_ctrlAddOns.GetSafeHwnd()) {
        const std::set<CVQZTemplateGroup> noGroups;
        const std::set<CVQZTemplate> noTemplates;
        m_ctrlAddOns.Fill(noGroups, noTemplates, 0, nullptr, true, false, false);
    }
}

void CVAddOnsView::CreateControlsFor(const CVQZTemplate& addOnTemplate, std::uint16_t serverId)
{
    if (m_stLabel.GetSafeHwnd())
        m_stLabel.SetWindowTextW(L"Name:");
    if (m_stName.GetSafeHwnd())
        m_stName.SetWindowTextW(kez::utils::Utf8ToWide(addOnTemplate.GetName()).c_str());
    m_nameTip = kez::utils::Utf8ToWide(addOnTemplate.GetValues().GetComment());
    if (m_toolTip && m_toolTip->GetSafeHwnd() && m_stName.GetSafeHwnd() && !m_nameTip.empty())
        m_toolTip->AddTool(&m_stName, m_nameTip.c_str());
    if (!m_ctrlAddOns.GetSafeHwnd())
        return;
    const std::set<CVQZTemplateGroup> noGroups;
    const std::set<CVQZTemplate> templates{addOnTemplate};
    m_ctrlAddOns.Fill(noGroups, templates, serverId, nullptr, true, false, false);
    RECT client{};
    GetClientRect(&client);
    LayoutName(client.right - client.left);
}

// At 900 pixels the editor is 682 wide and keeps that width; at 600 it gets 600 - 18 = 582 and its
// right edge follows the view. At exactly 700 the narrow formula also yields 682, so the editor
// does not jump at the threshold.
void CVAddOnsView::PlaceEditor(int cx, int cy)
{
    const bool wide = cx > kWideThreshold;
    m_lastLayoutWidth = cx;
    RemoveAnchor(kIdEditor);
    m_ctrlAddOns.MoveWindow(kAddOnsViewMargin, kEditorTop, wide ? kWideEditorWidth : cx - 2 * kAddOnsViewMargin,
                            cy - kEditorTop - kAddOnsViewMargin);
    AddAnchor(kIdEditor, TOP_LEFT, wide ? BOTTOM_LEFT : BOTTOM_RIGHT);
    LayoutName(cx);
}

void CVAddOnsView::OnSize(UINT nType, int cx, int cy)
{
    if (nType != kAddOnsSizeMinimized && nType != kSizeMaximized && (cx != 0 || cy != 0) &&
        m_ctrlAddOns.GetSafeHwnd()) {
        const bool wide = cx > kWideThreshold;
        // From 690 to 710 the mode flips and the editor is placed anew; from 710 to 900 HandleSize
        // alone moves the anchored controls.
        if (!m_lastLayoutWidth || wide != (*m_lastLayoutWidth > kWideThreshold))
            PlaceEditor(cx, cy);
    }
    HandleSize(nType, MAKELPARAM(cx, cy));
}

// Lines the name up with the value column of the editor's first row: in a width of 600 with the
// column starting at 200 it becomes 600 - 9 - 200 = 391 wide. Without a row the name stays where
// it is.
void CVAddOnsView::LayoutName(int width)
{
    CVFlexTreeItem* row = m_ctrlAddOns.GetSafeHwnd() ? m_ctrlAddOns.GetFirstChildItem(nullptr) : nullptr;
    CWnd* value = row ? m_ctrlAddOns.GetItemControl(row, CVAddOnsCtrl::eIdEntryValue) : nullptr;
    if (!value || !value->GetSafeHwnd() || !m_stName.GetSafeHwnd())
        return;
    const RECT valueRect = ChildRectIn(*this, *value);
    RemoveAnchor(kIdName);
    m_stName.MoveWindow(valueRect.left, kNameTop, width - kAddOnsViewMargin - valueRect.left, kNameBottom - kNameTop);
    AddAnchor(kIdName, width > kWideThreshold ? TOP_LEFT : ANCHOR(40, 0), ANCHOR(100, 0));
}

void CVAddOnsView::OnDestroy()
{
    ShowWindow(SW_HIDE);
    if (m_toolTip && m_toolTip->GetSafeHwnd())
        m_toolTip->DestroyWindow();
    CResizableFormView::OnDestroy();
}
