/*
 * Implements a toolbar whose button objects are mirrored as QActions in a QToolBar. The button
 * list is the master: AttachButton creates an action for a button, SyncAction copies the button's
 * state to it, and AdjustLayout recomputes sizes and visibility. Buttons may be inserted before
 * the window exists; CreateEx attaches them afterwards. Clicks go from the action to
 * OnButtonTriggered and on to the owner as WM_COMMAND, while controls hosted in buttons report
 * through OnCommand. Enabled and checked states come back through the idle update pass, which
 * writes button styles.
 */
#include "gui/platform/ui/ToolBar.h"

#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/StringTable.h"
#include "gui/platform/ui/ToolBarComboBoxButton.h"
#include "gui/platform/ui/ToolBarTemplate.h"

#include <QAction>
#include <QHelpEvent>
#include <QImage>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>

#include <algorithm>

IMPLEMENT_SERIAL(CMFCToolBar, "CMFCToolBar", CPane, 1)

BOOL CMFCToolBar::m_bCustomizeMode = FALSE;

namespace {

// The update-UI request of one toolbar button: enabling clears TBBS_DISABLED, checking
// sets TBBS_CHECKED (2: TBBS_INDETERMINATE); texts stay the button's own.
class CToolCmdUI : public CCmdUI
{
public:
    explicit CToolCmdUI(CMFCToolBar* bar) : m_bar(bar) {}

    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        // The style is read from the button again on each call, so Enable and SetCheck calls in
        // one update build on each other. An unchanged style is not written back, which spares the
        // action a sync on every idle pass.
        const UINT style = m_bar->GetButtonStyle(static_cast<int>(m_nIndex));
        const UINT next = bOn ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED);
        if (next != style)
            m_bar->SetButtonStyle(static_cast<int>(m_nIndex), next);
    }
    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        const UINT style = m_bar->GetButtonStyle(static_cast<int>(m_nIndex));
        // Both bits are cleared first, so the states exclude each other: going from 2 to 1 drops
        // TBBS_INDETERMINATE and sets TBBS_CHECKED.
        UINT next = style & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1)
            next |= TBBS_CHECKED;
        else if (nCheck == 2)
            next |= TBBS_INDETERMINATE;
        if (next != style)
            m_bar->SetButtonStyle(static_cast<int>(m_nIndex), next);
    }
    void SetText(LPCWSTR) override {}

private:
    CMFCToolBar* m_bar;
};

// The part of a "prompt\ntip" entry: 0 the prompt, 1 the tip.
std::wstring StringPart(UINT nID, int part)
{
    if (nID == 0)
        return {};
    const auto text = kez::ui::FindString(nID);
    if (!text)
        return {};
    // For "Opens a file\nOpen" part 0 gives "Opens a file" and part 1 gives "Open". Without a
    // newline the whole text is the prompt and the tip is empty.
    const size_t newline = text->find(L'\n');
    if (part == 0)
        return text->substr(0, newline);
    if (newline == std::wstring::npos)
        return {};
    // Text after a second newline belongs to neither part and is cut off.
    const size_t end = text->find(L'\n', newline + 1);
    return text->substr(newline + 1, end == std::wstring::npos ? std::wstring::npos : end - newline - 1);
}

} // namespace

namespace kez::ui {

// Watches the toolbar's widget and its buttons' widgets for tip requests. A request over
// a child of a button's widget (a combo's box) reaches the button's widget unless the
// child shows a tip of its own.
class ToolBarToolTips : public QObject
{
public:
    ToolBarToolTips(CMFCToolBar* bar, QObject* parent) : QObject(parent), m_bar(bar) {}
    // The toolbar object is going; its widget may outlive it.
    void Detach() { m_bar = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After Detach the pointer is null and tip requests take the default path. A true answer
        // from OnToolTipEvent stops the event here, so Qt doesn't show the widget's own tip as
        // well.
        if (m_bar && event->type() == QEvent::ToolTip && watched->isWidgetType())
            return m_bar->OnToolTipEvent(static_cast<QWidget*>(watched), static_cast<QHelpEvent*>(event));
        return QObject::eventFilter(watched, event);
    }

private:
    CMFCToolBar* m_bar;
};

} // namespace kez::ui

BEGIN_MESSAGE_MAP(CMFCToolBar, CPane)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMFCToolBar::OnIdleUpdateCmdUI)
ON_WM_SIZE()
END_MESSAGE_MAP()

CMFCToolBar::CMFCToolBar()
{
    m_dwControlBarStyle = AFX_CBRS_FLOAT;
}

// The event filter belongs to the widget, so it is cut loose first. The buttons are then told they
// have no parent window while the list still holds them.
CMFCToolBar::~CMFCToolBar()
{
    if (m_toolTips)
        m_toolTips->Detach();
    for (auto& button : m_Buttons)
        button->OnChangeParentWnd(nullptr);
    m_Buttons.clear();
}

// An explicitly set owner wins, then the parent frame, then the plain parent. Commands and update
// requests go to the window found here.
CWnd* CMFCToolBar::GetOwner() const
{
    if (m_pOwner)
        return m_pOwner;
    if (CFrameWnd* frame = AfxGetParentFrame(this))
        return frame;
    return GetParent();
}

// The owner may itself be the frame; otherwise the search goes up from the owner, not from the
// toolbar, which matters when the two sit under different frames.
CFrameWnd* CMFCToolBar::GetOwnerFrame() const
{
    CWnd* owner = GetOwner();
    if (auto* frame = dynamic_cast<CFrameWnd*>(owner))
        return frame;
    return owner ? AfxGetParentFrame(owner) : nullptr;
}

BOOL CMFCToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(1, 1, 1, 1), nID);
}

BOOL CMFCToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    // Stored before the window is created, because CreateWidget reads the borders.
    m_dwCtrlStyle = dwCtrlStyle;
    m_rcBorders = rcBorders;
    if (!CBasePane::CreateEx(0, nullptr, nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // Buttons inserted earlier found no widget and got no action, as AttachButton returns at once
    // without one. Going in list order puts them into the bar in that same order.
    for (int i = 0; i < GetCount(); ++i)
        AttachButton(i);
    AdjustLayout();
    return TRUE;
}

QWidget* CMFCToolBar::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* bar = new QToolBar(parentWidget);
    // The frame's saved state finds the bar again by its id.
    bar->setObjectName(QStringLiteral("ToolBar-%1").arg(static_cast<qulonglong>(cs.hMenu)));
    bar->setIconSize(QSize(kToolBarImageSize, kToolBarImageSize));
    bar->setFloatable(CanFloat() != FALSE);
    // Vertical needs the vertical bits without the horizontal ones; a style that carries both
    // starts horizontal.
    if (m_dwStyle & CBRS_ORIENT_VERT && !(m_dwStyle & CBRS_ORIENT_HORZ))
        bar->setOrientation(Qt::Vertical);
    bar->setContentsMargins(m_rcBorders.left, m_rcBorders.top, m_rcBorders.right, m_rcBorders.bottom);
    // The widget is the context object, so the connection ends with it.
    QObject::connect(bar, &QToolBar::orientationChanged, bar, [this] { AdjustLayout(); });
    // If the window is created again, the filter on the earlier widget must stop calling this
    // toolbar before the pointer is replaced.
    if (m_toolTips)
        m_toolTips->Detach();
    m_toolTips = new kez::ui::ToolBarToolTips(this, bar);
    bar->installEventFilter(m_toolTips);
    m_bar = bar;
    return bar;
}

BOOL CMFCToolBar::LoadToolBar(UINT uiResID, UINT, UINT, BOOL bLocked, UINT, UINT, UINT)
{
    // Looked up before anything is cleared, so an unknown id leaves the present buttons and
    // pictures as they are.
    const auto toolBar = kez::ui::FindToolBarTemplate(uiResID);
    if (!toolBar)
        return FALSE;
    RemoveAllButtons();
    m_uiResID = uiResID;
    m_bLocked = bLocked;

    m_Images.DeleteImageList();
    const int count = toolBar->GetImageCount();
    m_Images.Create(kToolBarImageSize, kToolBarImageSize, ILC_COLOR32 | ILC_MASK, count, 0);
    // A template that names no bitmap shares the toolbar's own id with it.
    const UINT bitmap = toolBar->nIDBitmap ? toolBar->nIDBitmap : uiResID;
    // A strip of several pictures is only ever a bitmap of the toolbar's own: a theme
    // picture is one picture, so it is drawn only for a toolbar of one.
    const QPixmap strip =
        count == 1 || kez::ui::HasBitmapResource(bitmap) ? kez::ui::LoadBitmapPixmap(bitmap) : QPixmap();
    // The strip is used only if it covers all pictures: with five of them it must be at least five
    // picture widths wide. A narrower or missing one falls through to the icons, so no button is
    // left with an index past the strip's end.
    if (count > 0 && strip.width() >= count * kToolBarImageSize && strip.height() >= kToolBarImageSize) {
        m_Images.Add(strip.copy(0, 0, count * kToolBarImageSize, kToolBarImageSize));
    } else {
        // Without a strip of its own each picture is its command's theme icon; the
        // extra pictures follow, named by the strip's id and their position.
        // They are drawn when first shown: a toolbar that stays hidden draws none.
        const auto add = [this](UINT id) {
            m_Images.AddDeferred([id] { return kez::ui::ThemePixmap(id, kToolBarImageSize, kToolBarImageSize); });
        };
        // Pictures are added in button order without the separators, because the loop that makes
        // the buttons numbers them in the same way.
        for (UINT id : toolBar->buttons) {
            if (id != 0)
                add(id);
        }
        for (int i = 0; i < toolBar->nExtraImages; ++i)
            add(bitmap + static_cast<UINT>(i));
    }

    // Separators use up no picture: for the ids 10, 0, 11 the buttons get pictures 0 and 1, with a
    // separator between them.
    int image = 0;
    for (UINT id : toolBar->buttons) {
        if (id == 0)
            InsertSeparator();
        else
            InsertButton(new CMFCToolBarButton(id, image++, nullptr, FALSE, bLocked));
    }
    // Runs with the template's buttons in place, so an override can find them by command and
    // replace them; the layout that follows takes in such changes.
    OnReset();
    AdjustLayout();
    return TRUE;
}

// Swaps buttons in place and returns how many were swapped. The caller's button serves as a
// pattern: each match gets its own copy, so the caller keeps its object.
int CMFCToolBar::ReplaceButton(UINT uiCmd, const CMFCToolBarButton& button, BOOL bAll)
{
    int replaced = 0;
    for (int i = 0; i < GetCount(); ++i) {
        if (m_Buttons[static_cast<size_t>(i)]->m_nID != uiCmd || m_Buttons[static_cast<size_t>(i)]->IsSeparator())
            continue;
        // Creating through the runtime class keeps a derived button type. If that gives no toolbar
        // button, the loop ends and the count so far is returned.
        CObject* made = button.GetRuntimeClass()->CreateObject();
        auto* copy = dynamic_cast<CMFCToolBarButton*>(made);
        if (!copy) {
            delete made;
            break;
        }
        copy->CopyFrom(button);
        // The old action has to go while its button still exists. AttachButton then finds the next
        // button's action and puts the new one in front of it, so the position in the bar is kept.
        DetachButton(m_Buttons[static_cast<size_t>(i)].get());
        m_Buttons[static_cast<size_t>(i)].reset(copy);
        AttachButton(i);
        ++replaced;
        if (!bAll)
            break;
    }
    if (replaced)
        AdjustLayout();
    return replaced;
}

// Copies the given button, which stays the caller's, and hands the copy to the overload that takes
// ownership. Returns -1 if the runtime class can't make a toolbar button.
int CMFCToolBar::InsertButton(const CMFCToolBarButton& button, INT_PTR iInsertAt)
{
    CObject* made = button.GetRuntimeClass()->CreateObject();
    auto* copy = dynamic_cast<CMFCToolBarButton*>(made);
    if (!copy) {
        delete made;
        return -1;
    }
    copy->CopyFrom(button);
    return InsertButton(copy, iInsertAt);
}

int CMFCToolBar::InsertButton(CMFCToolBarButton* pButton, INT_PTR iInsertAt)
{
    if (!pButton)
        return -1;
    // Ownership is taken before the index is checked, so a refused button is deleted and the
    // caller must not touch it again. With three buttons, -1 and 3 both append, while 4 returns
    // -1.
    std::unique_ptr<CMFCToolBarButton> owned(pButton);
    if (iInsertAt < -1 || iInsertAt > GetCount())
        return -1;
    const int index = iInsertAt == -1 ? GetCount() : static_cast<int>(iInsertAt);
    m_Buttons.insert(m_Buttons.begin() + index, std::move(owned));
    AttachButton(index);
    AdjustLayout();
    return index;
}

int CMFCToolBar::InsertSeparator(INT_PTR iInsertAt)
{
    auto* separator = new CMFCToolBarButton;
    separator->m_nStyle = TBBS_SEPARATOR;
    return InsertButton(separator, iInsertAt);
}

// The action is removed before the button is erased, since DetachButton needs the button to reach
// it. Later buttons move down by one index.
BOOL CMFCToolBar::RemoveButton(int iIndex)
{
    if (iIndex < 0 || iIndex >= GetCount())
        return FALSE;
    DetachButton(m_Buttons[static_cast<size_t>(iIndex)].get());
    m_Buttons.erase(m_Buttons.begin() + iIndex);
    AdjustLayout();
    return TRUE;
}

// Does no layout of its own; LoadToolBar runs one once the new buttons are in.
void CMFCToolBar::RemoveAllButtons()
{
    for (auto& button : m_Buttons)
        DetachButton(button.get());
    m_Buttons.clear();
}

// The range check on which the other index-based methods rely: null for an index outside the list.
// The pointer stays owned by the toolbar and ends when the button is removed or replaced.
CMFCToolBarButton* CMFCToolBar::GetButton(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetCount())
        return nullptr;
    return m_Buttons[static_cast<size_t>(iIndex)].get();
}

int CMFCToolBar::CommandToIndex(UINT nIDFind, int iIndexFirst) const
{
    // A negative start counts as 0. To find the next button with the same command, pass the
    // previous result plus one; separators never match, even for id 0.
    for (int i = std::max(iIndexFirst, 0); i < GetCount(); ++i) {
        const CMFCToolBarButton* button = m_Buttons[static_cast<size_t>(i)].get();
        if (button->m_nID == nIDFind && !button->IsSeparator())
            return i;
    }
    return -1;
}

UINT CMFCToolBar::GetItemID(int nIndex) const
{
    const CMFCToolBarButton* button = GetButton(nIndex);
    return button ? button->m_nID : 0;
}

// The pointers are borrowed: removing or replacing a button leaves a list taken earlier with a
// dangling entry.
std::vector<CMFCToolBarButton*> CMFCToolBar::GetAllButtons() const
{
    std::vector<CMFCToolBarButton*> buttons;
    buttons.reserve(m_Buttons.size());
    for (const auto& button : m_Buttons)
        buttons.push_back(button.get());
    return buttons;
}

// Replaces the whole style, so a caller that changes one bit must start from GetButtonStyle, as
// the update-UI code does. An index out of range is ignored.
void CMFCToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    CMFCToolBarButton* button = GetButton(nIndex);
    if (!button)
        return;
    button->m_nStyle = nStyle;
    SyncAction(button);
}

UINT CMFCToolBar::GetButtonStyle(int nIndex) const
{
    const CMFCToolBarButton* button = GetButton(nIndex);
    return button ? button->m_nStyle : 0;
}

void CMFCToolBar::InvalidateButton(int nIndex)
{
    if (CMFCToolBarButton* button = GetButton(nIndex)) {
        SyncAction(button);
        // A plain button is refreshed through its action; a hosted widget draws itself and needs
        // its own repaint.
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(button->GetAction())) {
            if (QWidget* widget = widgetAction->defaultWidget())
                widget->update();
        }
    }
}

BOOL CMFCToolBar::SetToolBarBtnText(UINT nBtnIndex, LPCWSTR szText, BOOL bShowText, BOOL bShowImage)
{
    CMFCToolBarButton* button = GetButton(static_cast<int>(nBtnIndex));
    if (!button || button->IsSeparator())
        return FALSE;
    // A null text keeps the present label, so the call can switch just the text or picture
    // display.
    if (szText)
        button->m_strText = szText;
    button->m_bText = bShowText;
    // The picture can't be switched on for a button without one; SyncAction then falls back to the
    // text.
    button->m_bImage = bShowImage && button->GetImage() >= 0;
    SyncAction(button);
    AdjustLayout();
    return TRUE;
}

std::wstring CMFCToolBar::GetButtonText(int nIndex) const
{
    const CMFCToolBarButton* button = GetButton(nIndex);
    return button ? button->m_strText : std::wstring();
}

void CMFCToolBar::GetButtonText(int nIndex, std::wstring& rString) const
{
    rString = GetButtonText(nIndex);
}

BOOL CMFCToolBar::CanFloat() const
{
    return CPane::CanFloat();
}

void CMFCToolBar::OnSize(UINT nType, int cx, int cy)
{
    CPane::OnSize(nType, cx, cy);
    AdjustLayout();
}

// Places the buttons one after another along the bar, syncs their actions, and sizes and shows or
// hides the widgets hosted in them.
void CMFCToolBar::AdjustLayout()
{
    // Changing a widget's size or visibility below can resize the bar and come back through
    // OnSize; the flag ends such a nested call at once.
    if (m_bInLayout)
        return;
    m_bInLayout = true;
    // Before the widget exists the layout is taken as horizontal.
    const BOOL horizontal = !m_bar || m_bar->orientation() == Qt::Horizontal;
    // A one-pixel image is enough to give the buttons a device context for measuring; nothing
    // drawn on it is used.
    QImage measure(1, 1, QImage::Format_ARGB32);
    CDC dc(&measure);
    const CSize sizeDefault = GetButtonSize();
    int offset = 0;
    for (auto& owned : m_Buttons) {
        CMFCToolBarButton* button = owned.get();
        const CSize size = button->OnCalculateSize(&dc, sizeDefault, horizontal);
        const CRect rect =
            horizontal ? CRect(offset, 0, offset + size.cx, size.cy) : CRect(0, offset, size.cx, offset + size.cy);
        // The next button starts where this one ends: widths of 20, 8 and 20 give left edges of 0,
        // 20 and 28. In a vertical bar the heights add up instead.
        offset += horizontal ? size.cx : size.cy;
        button->SetRect(rect);
        SyncAction(button);
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(button->GetAction())) {
            if (QWidget* widget = widgetAction->defaultWidget()) {
                // Negative sizes are raised to 0 here; the visibility test below uses the
                // unclamped size and hides a widget with no area.
                widget->setFixedSize(std::max<int>(size.cx, 0), std::max<int>(size.cy, 0));
                // A combo whose sizing hid all its windows (a vertical toolbar) takes no room.
                bool windowShown = true;
                // Only combo buttons are asked for their windows: either the box or the edit
                // control must exist and carry WS_VISIBLE. Other hosted widgets keep the default
                // of true.
                if (auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(button)) {
                    const auto shown = [](const CWnd* wnd) {
                        return wnd && wnd->GetSafeHwnd() && (wnd->GetStyle() & WS_VISIBLE);
                    };
                    windowShown = shown(combo->GetComboBox()) || shown(combo->GetEditCtrl());
                }
                // SyncAction sets the visibility of plain actions only, so a change to a hosted
                // button's visibility needs a layout pass to show.
                widgetAction->setVisible(button->IsVisible() && !button->IsHidden() && size.cx > 0 && size.cy > 0 &&
                                         windowShown);
            }
        }
    }
    m_bInLayout = false;
}

CSize CMFCToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // Sizes are refreshed first, so the base class measures the bar with its current contents.
    AdjustLayout();
    return CPane::CalcFixedLayout(bStretch, bHorz);
}

void CMFCToolBar::EnableDocking(DWORD dwAlignment)
{
    CPane::EnableDocking(dwAlignment);
    if (!m_bar)
        return;
    // Starts empty and gains one area per alignment bit: left and top together allow those two
    // sides and no other.
    Qt::ToolBarAreas areas;
    if (dwAlignment & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (dwAlignment & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    if (dwAlignment & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (dwAlignment & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    m_bar->setAllowedAreas(areas);
}

void CMFCToolBar::SetControlBarStyle(DWORD dwNewStyle)
{
    CPane::SetControlBarStyle(dwNewStyle);
    // The answer of CanFloat may change with the style, so the widget is told again after the base
    // class has taken the new one.
    if (m_bar)
        m_bar->setFloatable(CanFloat() != FALSE);
}

CCmdTarget* CMFCToolBar::GetCommandTarget() const
{
    return GetOwner();
}

void CMFCToolBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return;
    CToolCmdUI state(this);
    state.m_pOther = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        const CMFCToolBarButton* button = m_Buttons[static_cast<size_t>(i)].get();
        // Separators and buttons without a command have nothing to ask the target about.
        if (button->IsSeparator() || button->m_nID == 0)
            continue;
        state.m_nID = button->m_nID;
        // CToolCmdUI finds the button to change through this index, so it must match the list
        // while the handler runs.
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(GetCount());
        state.DoUpdate(pTarget, bDisableIfNoHndler);
        // A handler may add or remove buttons. Once the count differs, the indexes no longer fit
        // and the pass stops; the rest wait for a later pass.
        if (GetCount() != static_cast<int>(state.m_nIndexMax))
            break;
    }
}

LRESULT CMFCToolBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // A nonzero wParam asks for commands that have no handler to be disabled.
    OnUpdateCmdUI(GetCommandTarget(), wParam != 0 ? TRUE : FALSE);
    return 0;
}

BOOL CMFCToolBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A zero lParam means the command doesn't come from a control, so there is no button's control
    // to look for.
    if (lParam == 0)
        return CPane::OnCommand(wParam, lParam);
    const auto hWndControl = reinterpret_cast<HWND>(lParam);
    for (auto& owned : m_Buttons) {
        CMFCToolBarButton* button = owned.get();
        if (button->m_nID != LOWORD(wParam))
            continue;
        CWnd* control = CWnd::FromHandlePermanent(hWndControl);
        // Several buttons may share a command, so the id alone isn't enough: the control must be
        // the button's own window or a direct child of this toolbar. On a mismatch the search goes
        // on.
        const bool mine = button->GetHwnd() == hWndControl || (control && control->GetParent() == this);
        if (!mine)
            continue;
        // The button sees the notification code first and decides whether the owner hears of it.
        // Either way the message counts as handled and isn't passed to the base class.
        if (button->NotifyCommand(HIWORD(wParam))) {
            if (CWnd* owner = GetOwner(); owner && owner->GetSafeHwnd())
                owner->SendMessage(WM_COMMAND, wParam, lParam);
        }
        return TRUE;
    }
    return CPane::OnCommand(wParam, lParam);
}

std::wstring CMFCToolBar::GetToolTipText(UINT nID)
{
    return StringPart(nID, 1);
}

std::wstring CMFCToolBar::GetPromptText(UINT nID)
{
    return StringPart(nID, 0);
}

std::wstring CMFCToolBar::GetButtonToolTipText(CMFCToolBarButton* pButton) const
{
    if (!pButton || pButton->IsSeparator())
        return {};
    // Asked anew each time: the frame's texts follow the state of its panes and bars.
    if (CFrameWnd* frame = GetOwnerFrame(); frame && frame->GetSafeHwnd()) {
        std::wstring text;
        // The frame's text wins over the command's string; if the frame declines, the string's tip
        // part is used.
        if (frame->GetToolbarButtonToolTipText(pButton, text))
            return text;
    }
    return GetToolTipText(pButton->m_nID);
}

CMFCToolBarButton* CMFCToolBar::ButtonAt(const QWidget* widget, const QPoint& pos) const
{
    if (!m_bar || !widget)
        return nullptr;
    // Two kinds of request arrive here. Over the bar itself the position picks the action; over a
    // button's widget the position is relative to that widget and is ignored, and the widget is
    // matched instead.
    const QAction* hit = widget == m_bar ? m_bar->actionAt(pos) : nullptr;
    if (widget == m_bar && !hit)
        return nullptr;
    for (const auto& owned : m_Buttons) {
        QAction* action = owned->GetAction();
        if (!action || owned->IsSeparator())
            continue;
        if (hit ? action == hit : m_bar->widgetForAction(action) == widget)
            return owned.get();
    }
    return nullptr;
}

bool CMFCToolBar::OnToolTipEvent(QWidget* widget, QHelpEvent* event)
{
    // Without a button the answer is false, and the request goes on to the widget's normal
    // handling.
    CMFCToolBarButton* button = ButtonAt(widget, event->pos());
    if (!button)
        return false;
    m_strShownToolTip = GetButtonToolTipText(button);
    // An empty text takes down a tip still showing from another button. The request is consumed
    // all the same, so the fixed tip set by SyncAction doesn't appear instead.
    if (m_strShownToolTip.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), QString::fromStdWString(m_strShownToolTip), widget);
    return true;
}

void CMFCToolBar::AttachButton(int iIndex)
{
    CMFCToolBarButton* button = GetButton(iIndex);
    if (!button || !m_bar)
        return;
    QAction* action = button->CreateAction(m_bar);
    QAction* before = nullptr;
    // Looks for the next later button that already has an action, to insert in front of it. If
    // there is none, the pointer stays null and Qt appends. For a button put between A and C this
    // finds C's action.
    for (int i = iIndex + 1; i < GetCount() && !before; ++i)
        before = m_Buttons[static_cast<size_t>(i)]->GetAction();
    m_bar->insertAction(before, action);
    // Requests over a button go to its own widget and not to the bar, so the filter must be
    // installed there too.
    if (QWidget* widget = m_bar->widgetForAction(action); widget && m_toolTips && !button->IsSeparator())
        widget->installEventFilter(m_toolTips);
    // Actions that host a widget are left out, as their controls report through OnCommand. The
    // lambda holds a bare button pointer, so the action must be deleted before its button, which
    // DetachButton sees to.
    if (!button->IsSeparator() && !qobject_cast<QWidgetAction*>(action))
        QObject::connect(action, &QAction::triggered, m_bar, [this, button] { OnButtonTriggered(button); });
    button->OnChangeParentWnd(this);
    SyncAction(button);
}

void CMFCToolBar::DetachButton(CMFCToolBarButton* pButton)
{
    if (!pButton)
        return;
    // The button is told while its action still exists. Deleting the action then takes it out of
    // the bar and ends its click connection.
    pButton->OnChangeParentWnd(nullptr);
    delete pButton->GetAction();
}

// Copies one way, from the button to its action; AdjustLayout, SetButtonStyle and others call it
// after a change. Separators and buttons without an action are skipped.
void CMFCToolBar::SyncAction(CMFCToolBarButton* pButton)
{
    QAction* action = pButton ? pButton->GetAction() : nullptr;
    if (!action || pButton->IsSeparator())
        return;
    const UINT style = pButton->m_nStyle;
    action->setEnabled(!(style & TBBS_DISABLED));
    if (!qobject_cast<QWidgetAction*>(action)) {
        // A checked plain button shows pressed too.
        action->setCheckable((style & (TBBS_CHECKBOX | TBBS_CHECKED)) != 0);
        // Comes after the action is made checkable, since Qt ignores a check on an action that
        // isn't.
        action->setChecked((style & TBBS_CHECKED) != 0);
        const bool showImage = pButton->m_bImage && pButton->GetImage() >= 0;
        action->setIcon(showImage ? m_Images.GetIcon(pButton->GetImage()) : QIcon());
        QString text = QString::fromStdWString(pButton->m_strText);
        // The label is dropped only when a picture stands in for it; a button without a picture
        // keeps its text even with m_bText off.
        if (!pButton->m_bText && showImage)
            text.clear();
        action->setIconText(text);
        // An action without a label takes the command's tip as its text, so it still has a name
        // where Qt shows the action's text; the icon text for the button face stays empty.
        action->setText(text.isEmpty() ? QString::fromStdWString(GetToolTipText(pButton->m_nID)) : text);
        action->setVisible(pButton->IsVisible() && !pButton->IsHidden());
    }
    const QString tip = QString::fromStdWString(GetToolTipText(pButton->m_nID));
    action->setToolTip(tip);
    action->setStatusTip(QString::fromStdWString(GetPromptText(pButton->m_nID)));
    // A widget action's widget shows its own tip.
    if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
        if (QWidget* widget = widgetAction->defaultWidget())
            widget->setToolTip(tip);
    }
    if (m_bar && !qobject_cast<QWidgetAction*>(action)) {
        if (auto* widget = m_bar->widgetForAction(action)) {
            if (auto* toolButton = qobject_cast<QToolButton*>(widget)) {
                const bool showImage = pButton->m_bImage && pButton->GetImage() >= 0;
                // With text and picture, m_bTextBelow chooses the arrangement. With a picture but
                // no text it is icon only, and without a picture it is text only, whatever m_bText
                // says.
                toolButton->setToolButtonStyle(
                    pButton->m_bText && showImage
                        ? (pButton->m_bTextBelow ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon)
                        : (showImage ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly));
            }
        }
    }
}

// Qt flips a checkable action before it signals the click, so the action is first set back to the
// button's style. The command is then offered to the button and, if not taken there, to the owner.
void CMFCToolBar::OnButtonTriggered(CMFCToolBarButton* pButton)
{
    // The check state follows the update-UI pass, not the click.
    SyncAction(pButton);
    if (pButton->m_nStyle & TBBS_DISABLED)
        return;
    // A nonzero answer means the button dealt with the click itself, and no command is sent.
    if (pButton->OnClick(this, FALSE))
        return;
    // Posted rather than sent, so the handler runs after this signal has returned and may remove
    // or replace the button. The zero lParam marks a command that comes from no control; the id is
    // cut to 16 bits.
    if (CWnd* owner = GetOwner(); owner && owner->GetSafeHwnd())
        owner->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(pButton->m_nID), 0), 0);
}
