/*
 * Gives dialogs, property pages and sheets a layout that follows their size, track size limits, a
 * size grip and a position kept in the registry. Each of these parts reaches its window through
 * GetResizableWnd and does little or nothing while there is no widget. Controls are anchored once,
 * which records their margins, and every WM_SIZE then places them again from those margins.
 * Dialogs and sheets set their limits and grip in OnInitDialog and save their state in OnDestroy,
 * before the base class handles it.
 */
#include "gui/platform/ui/Resizable.h"

#include "base/platform/win/Registry.h"

#include <QSizeGrip>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>

namespace {

CRect WindowRectOf(const CWnd& wnd)
{
    CRect rect;
    wnd.GetWindowRect(&rect);
    return rect;
}

// The value under the state section; the section names the window.
constexpr wchar_t kStateValueName[] = L"window rect";
constexpr DWORD kStateMaximized = 1;
// Beyond any screen: a stored rectangle larger than this did not come from a window.
constexpr LONG kLargestCoordinate = 1 << 20;

// The anchor point of one axis, rounded to the nearest pixel.
LONG AnchorOffset(LONG extent, int percent)
{
    // The product is formed in 64 bits so that it cannot overflow, and half a unit is added away
    // from zero: 50 percent of 333 is 16650, plus 50 is 16700, giving 167; for -333 it gives -167.
    const long long scaled = static_cast<long long>(extent) * percent;
    return static_cast<LONG>((scaled >= 0 ? scaled + 50 : scaled - 50) / 100);
}

bool IsAnchor(const ANCHOR& anchor)
{
    return !(anchor == NOANCHOR);
}

int ClampToWidgetSize(LONG value)
{
    // Qt accepts sizes from 0 to QWIDGETSIZE_MAX only. A track size smaller than the frame would
    // come out negative and becomes 0.
    return static_cast<int>(std::clamp<LONG>(value, 0, QWIDGETSIZE_MAX));
}

// What the window rectangle adds to the widget's own size (the frame), zero before the
// window is shown with one.
QSize FrameExtra(const QWidget& widget)
{
    // QSize() is (-1, -1): a child has no frame.
    if (!widget.isWindow())
        return {0, 0};
    // frameGeometry includes the title bar and borders, geometry does not.
    const QSize extra = widget.frameGeometry().size() - widget.geometry().size();
    return {std::max(extra.width(), 0), std::max(extra.height(), 0)};
}

} // namespace

namespace kez::ui {

CRect GetRectInAncestor(const CWnd& wnd, const CWnd& ancestor)
{
    QWidget* widget = wnd.GetWidget();
    QWidget* base = ancestor.GetWidget();
    if (!widget || !base)
        return CRect();
    // pos() is relative to the direct parent, so it is mapped only when other widgets lie between
    // the control and the ancestor. The right and bottom edges are exclusive: x 10 with width 100
    // gives right 110.
    QPoint topLeft = widget->pos();
    if (QWidget* parent = widget->parentWidget(); parent && parent != base && base->isAncestorOf(widget))
        topLeft = parent->mapTo(base, topLeft);
    return CRect(topLeft.x(), topLeft.y(), topLeft.x() + widget->width(), topLeft.y() + widget->height());
}

void MoveInAncestor(CWnd& wnd, const CWnd& ancestor, const RECT& rect)
{
    QWidget* widget = wnd.GetWidget();
    QWidget* base = ancestor.GetWidget();
    if (!widget || !base)
        return;
    QPoint topLeft(rect.left, rect.top);
    // The same condition as in GetRectInAncestor, with the opposite mapping. The two must stay in
    // step, or a control would shift each time the layout is arranged.
    if (QWidget* parent = widget->parentWidget(); parent && parent != base && base->isAncestorOf(widget))
        topLeft = parent->mapFrom(base, topLeft);
    widget->setGeometry(topLeft.x(), topLeft.y(), std::max<LONG>(rect.right - rect.left, 0),
                        std::max<LONG>(rect.bottom - rect.top, 0));
}

} // namespace kez::ui

// ---- CResizableLayout ----

void CResizableLayout::AddAnchor(UINT nID, ANCHOR topLeft, ANCHOR bottomRight)
{
    if (CWnd* parent = GetResizableWnd())
        AddAnchor(parent->GetDlgItem(static_cast<int>(nID)), topLeft, bottomRight);
}

void CResizableLayout::AddAnchor(HWND hWnd, ANCHOR topLeft, ANCHOR bottomRight)
{
    AddAnchor(CWnd::FromHandlePermanent(hWnd), topLeft, bottomRight);
}

void CResizableLayout::AddAnchor(CWnd* pWnd, ANCHOR topLeft, ANCHOR bottomRight)
{
    CWnd* parent = GetResizableWnd();
    // A control without a top-left anchor is not recorded, so it stays where it is.
    if (!pWnd || !parent || !pWnd->GetSafeHwnd() || !IsAnchor(topLeft))
        return;
    CRect client;
    GetTotalClientRect(&client);
    const CRect rect = kez::ui::GetRectInAncestor(*pWnd, *parent);

    // A margin is the distance from an edge to its anchor point. In a client 400 wide, a button
    // from 310 to 390 with both x anchors at 100 gets margins -90 and -10; at width 500 it is
    // placed from 410 to 490.
    Anchored entry;
    entry.hWnd = pWnd->GetSafeHwnd();
    entry.topLeft = topLeft;
    entry.bottomRight = bottomRight;
    entry.marginTopLeft = CSize(rect.left - client.left - AnchorOffset(client.Width(), topLeft.x),
                                rect.top - client.top - AnchorOffset(client.Height(), topLeft.y));
    // Without a bottom-right anchor the second field holds the control's size, not a margin.
    // ArrangeLayout makes the same test to know which of the two it reads.
    if (IsAnchor(bottomRight))
        entry.marginBottomRight = CSize(rect.right - client.left - AnchorOffset(client.Width(), bottomRight.x),
                                        rect.bottom - client.top - AnchorOffset(client.Height(), bottomRight.y));
    else
        entry.marginBottomRight = rect.Size();

    // There is one entry per window, so anchoring a control again replaces its old margins.
    const auto same =
        std::find_if(m_anchors.begin(), m_anchors.end(), [&](const Anchored& a) { return a.hWnd == entry.hWnd; });
    if (same != m_anchors.end())
        *same = entry;
    else
        m_anchors.push_back(entry);
}

void CResizableLayout::UpdateAnchor(HWND hWnd)
{
    const auto entry =
        std::find_if(m_anchors.begin(), m_anchors.end(), [&](const Anchored& a) { return a.hWnd == hWnd; });
    // Keeps the anchors but measures the margins again from where the control is now. Code that
    // moves an anchored control itself needs this, or the next ArrangeLayout puts the control
    // back.
    if (entry != m_anchors.end())
        AddAnchor(hWnd, entry->topLeft, entry->bottomRight);
}

void CResizableLayout::GetTotalClientRect(LPRECT lpRect) const
{
    *lpRect = RECT{};
    if (CWnd* parent = GetResizableWnd())
        parent->GetClientRect(lpRect);
}

BOOL CResizableLayout::RemoveAnchor(UINT nID)
{
    CWnd* parent = GetResizableWnd();
    CWnd* control = parent ? parent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    return control ? RemoveAnchor(control->GetSafeHwnd()) : FALSE;
}

BOOL CResizableLayout::RemoveAnchor(HWND hWnd)
{
    const auto removed =
        std::remove_if(m_anchors.begin(), m_anchors.end(), [&](const Anchored& a) { return a.hWnd == hWnd; });
    const bool found = removed != m_anchors.end();
    m_anchors.erase(removed, m_anchors.end());
    return found ? TRUE : FALSE;
}

void CResizableLayout::ArrangeLayout()
{
    CWnd* parent = GetResizableWnd();
    if (!parent || !parent->GetWidget())
        return;
    CRect client;
    GetTotalClientRect(&client);
    // Entries of destroyed windows go first; the loop below relies on every handle still having a
    // window.
    std::erase_if(m_anchors, [](const Anchored& a) { return CWnd::FromHandlePermanent(a.hWnd) == nullptr; });
    for (const Anchored& a : m_anchors) {
        CWnd* control = CWnd::FromHandlePermanent(a.hWnd);
        CRect rect;
        // Positions come from the client size and the recorded margins, never from the control's
        // last position, so rounding does not add up over many resizes.
        rect.left = client.left + AnchorOffset(client.Width(), a.topLeft.x) + a.marginTopLeft.cx;
        rect.top = client.top + AnchorOffset(client.Height(), a.topLeft.y) + a.marginTopLeft.cy;
        if (IsAnchor(a.bottomRight)) {
            rect.right = client.left + AnchorOffset(client.Width(), a.bottomRight.x) + a.marginBottomRight.cx;
            rect.bottom = client.top + AnchorOffset(client.Height(), a.bottomRight.y) + a.marginBottomRight.cy;
        } else {
            rect.right = rect.left + a.marginBottomRight.cx;
            rect.bottom = rect.top + a.marginBottomRight.cy;
        }
        // A client narrower than the layout was made for collapses a control, never inverts it.
        rect.right = std::max(rect.right, rect.left);
        rect.bottom = std::max(rect.bottom, rect.top);
        kez::ui::MoveInAncestor(*control, *parent, rect);
    }
}

// ---- CResizableMinMax ----

void CResizableMinMax::SetMinTrackSize(const CSize& size)
{
    // The limit is remembered even without a widget; OnInitDialog applies it once there is one.
    m_minTrack = size;
    ApplyTrackSizes();
}

void CResizableMinMax::SetMaxTrackSize(const CSize& size)
{
    m_maxTrack = size;
    ApplyTrackSizes();
}

void CResizableMinMax::ResetMinTrackSize()
{
    m_minTrack.reset();
    ApplyTrackSizes();
}

void CResizableMinMax::ResetMaxTrackSize()
{
    m_maxTrack.reset();
    ApplyTrackSizes();
}

void CResizableMinMax::ApplyTrackSizes()
{
    CWnd* wnd = GetResizableWnd();
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget)
        return;
    // Track sizes cover the whole window while Qt limits the widget without its frame. With a
    // frame adding 16 by 39, a minimum of 400 by 300 becomes 384 by 261.
    const QSize extra = FrameExtra(*widget);
    if (m_minTrack)
        widget->setMinimumSize(ClampToWidgetSize(m_minTrack->cx - extra.width()),
                               ClampToWidgetSize(m_minTrack->cy - extra.height()));
    else
        widget->setMinimumSize(0, 0);
    if (m_maxTrack)
        widget->setMaximumSize(ClampToWidgetSize(m_maxTrack->cx - extra.width()),
                               ClampToWidgetSize(m_maxTrack->cy - extra.height()));
    else
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// ---- CResizableGrip ----

void CResizableGrip::ShowSizeGrip(BOOL bShow)
{
    m_showGrip = bShow != FALSE;
    CWnd* wnd = GetResizableWnd();
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget)
        return;
    // The grip is made on first use, owned by the widget, and only hidden afterwards. When there
    // was no widget yet, just the wish is recorded and a later call has to create the grip.
    if (m_showGrip && !m_grip)
        m_grip = new QSizeGrip(widget);
    if (m_grip)
        m_grip->setVisible(m_showGrip);
    UpdateSizeGrip();
}

void CResizableGrip::UpdateSizeGrip()
{
    CWnd* wnd = GetResizableWnd();
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget || !m_grip)
        return;
    const QSize size = m_grip->sizeHint();
    // The grip sits in the bottom right corner: 16 by 16 in a widget of 500 by 400 goes to 484,
    // 384. Raising it keeps controls that reach into the corner from covering it.
    m_grip->setGeometry(widget->width() - size.width(), widget->height() - size.height(), size.width(), size.height());
    m_grip->raise();
}

// ---- CResizableState ----

std::wstring CResizableState::FormatWindowState(const RECT& rect, bool maximized)
{
    // Even four numbers of 20 characters, four commas and the flag digit need only 85 characters.
    // A maximized window may read "10,20,410,320,1".
    wchar_t text[96];
    std::swprintf(text, std::size(text), L"%ld,%ld,%ld,%ld,%lu", static_cast<long>(rect.left),
                  static_cast<long>(rect.top), static_cast<long>(rect.right), static_cast<long>(rect.bottom),
                  static_cast<unsigned long>(maximized ? kStateMaximized : 0));
    return text;
}

bool CResizableState::ParseWindowState(const std::wstring& text, RECT& rect, bool& maximized)
{
    // Fields are collected here first, so rect and maximized keep their values when the text is
    // refused.
    long values[5];
    const wchar_t* cursor = text.c_str();
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            if (*cursor != L',')
                return false;
            ++cursor;
        }
        // Each field is an optional minus and digits; wcstol alone would take spaces and '+'.
        if (!(*cursor == L'-' || (*cursor >= L'0' && *cursor <= L'9')))
            return false;
        wchar_t* end = nullptr;
        errno = 0;
        values[i] = std::wcstol(cursor, &end, 10);
        // A lone minus leaves end at cursor, and a number too long for a long sets errno, which is
        // why it is cleared before the call.
        if (end == cursor || errno != 0 || values[i] < -kLargestCoordinate || values[i] > kLargestCoordinate)
            return false;
        cursor = end;
    }
    // Refuses trailing text, an empty or inverted rectangle and unknown flags: "10,20,10,320,0"
    // has no width, and a flag of 2 is not one this code writes.
    if (*cursor != L'\0' || values[2] <= values[0] || values[3] <= values[1] || values[4] < 0 ||
        (values[4] & ~static_cast<long>(kStateMaximized)) != 0)
        return false;
    rect = RECT{static_cast<LONG>(values[0]), static_cast<LONG>(values[1]), static_cast<LONG>(values[2]),
                static_cast<LONG>(values[3])};
    maximized = (values[4] & kStateMaximized) != 0;
    return true;
}

BOOL CResizableState::EnableSaveRestore(LPCWSTR pszSection, BOOL bRectOnly)
{
    m_section = pszSection ? pszSection : L"";
    m_rectOnly = bRectOnly != FALSE;
    m_enabled = !m_section.empty();
    // A FALSE here can simply mean that nothing has been stored yet. Saving on destroy stays
    // enabled all the same; only a null or empty section turns it off.
    return m_enabled ? LoadWindowRect(m_section.c_str(), bRectOnly) : FALSE;
}

BOOL CResizableState::SaveWindowRect(LPCWSTR pszSection, BOOL bRectOnly)
{
    CWnd* wnd = GetResizableWnd();
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget || !pszSection || !*pszSection)
        return FALSE;
    const bool maximized = widget->isWindow() && widget->isMaximized();
    // The widget's own geometry, not the frame's: restoring sets it back, so a frame the
    // window manager adds never accumulates over save and restore.
    const QRect geometry = maximized ? widget->normalGeometry() : widget->geometry();
    // The edges are computed from the width and height because QRect::right() and bottom() are one
    // less than the exclusive edges a RECT holds.
    const RECT rect{geometry.left(), geometry.top(), geometry.left() + geometry.width(),
                    geometry.top() + geometry.height()};
    const std::wstring text = FormatWindowState(rect, maximized && !bRectOnly);

    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, pszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // The byte count includes the terminating null, as REG_SZ data should.
    const LSTATUS status = RegSetValueExW(key, kStateValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL CResizableState::LoadWindowRect(LPCWSTR pszSection, BOOL bRectOnly)
{
    CWnd* wnd = GetResizableWnd();
    QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
    if (!widget || !pszSection || !*pszSection)
        return FALSE;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, pszSection, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return FALSE;
    // The size passed to the query is one character short of the zeroed buffer, so the text is
    // terminated even if the stored value is not. A longer value makes the query fail.
    wchar_t buffer[96] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    const LSTATUS status =
        RegQueryValueExW(key, kStateValueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return FALSE;

    RECT rect{};
    bool maximized = false;
    if (!ParseWindowState(buffer, rect, maximized))
        return FALSE;
    // The rectangle is set before the state, so a window restored as maximized has a normal size
    // to return to.
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (widget->isWindow() && !bRectOnly) {
        const Qt::WindowStates state = widget->windowState();
        // Only the maximized bit changes; other state bits stay as they are.
        widget->setWindowState(maximized ? (state | Qt::WindowMaximized) : (state & ~Qt::WindowMaximized));
    }
    return TRUE;
}

void CResizableState::SaveStateOnDestroy()
{
    if (m_enabled)
        SaveWindowRect(m_section.c_str(), m_rectOnly ? TRUE : FALSE);
}

// ---- CResizableDialog ----

BEGIN_MESSAGE_MAP(CResizableDialog, CDialog)
ON_MESSAGE(WM_SIZE, &CResizableDialog::HandleSize)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CResizableDialog::CResizableDialog()
{
    // OnInitDialog reads this style back and shows the grip only if it is still set and the dialog
    // is not a child.
    m_dwStyle |= WS_THICKFRAME;
}

CResizableDialog::CResizableDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd)
{
    m_dwStyle |= WS_THICKFRAME;
}

BOOL CResizableDialog::OnInitDialog()
{
    const BOOL focus = CDialog::OnInitDialog();
    // Without an explicit minimum, the size the dialog opens with becomes the smallest one. A
    // minimum set earlier is applied again, because the widget and its frame may not have existed
    // then.
    if (!HasMinTrackSize())
        SetMinTrackSize(WindowRectOf(*this).Size());
    else
        ApplyTrackSizes();
    ShowSizeGrip((GetStyle() & WS_THICKFRAME) != 0 && (GetStyle() & WS_CHILD) == 0);
    return focus;
}

LRESULT CResizableDialog::HandleSize(WPARAM wParam, LPARAM lParam)
{
    // WM_SIZE packs the new client width into the low word of lParam and the height into the high
    // word.
    OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
    return 0;
}

void CResizableDialog::OnSize(UINT nType, int cx, int cy)
{
    // The arguments are not used: ArrangeLayout and UpdateSizeGrip read the current size
    // themselves.
    ArrangeLayout();
    UpdateSizeGrip();
}

void CResizableDialog::OnDestroy()
{
    // The state is read from the widget, so it is saved before the base class goes on with the
    // destruction.
    SaveStateOnDestroy();
    CDialog::OnDestroy();
}

// ---- CResizablePage ----

BEGIN_MESSAGE_MAP(CResizablePage, CPropertyPage)
ON_MESSAGE(WM_SIZE, &CResizablePage::HandleSize)
END_MESSAGE_MAP()

CResizablePage::CResizablePage() = default;

CResizablePage::CResizablePage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption) {}

LRESULT CResizablePage::HandleSize(WPARAM wParam, LPARAM lParam)
{
    OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
    return 0;
}

void CResizablePage::OnSize(UINT nType, int cx, int cy)
{
    // A page only moves its anchored controls; the grip and the saved state belong to the dialog
    // and sheet classes.
    ArrangeLayout();
}

// ---- CResizableSheet ----

BEGIN_MESSAGE_MAP(CResizableSheet, CPropertySheet)
ON_MESSAGE(WM_SIZE, &CResizableSheet::HandleSize)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CResizableSheet::CResizableSheet()
{
    m_dwStyle |= WS_THICKFRAME;
}

CResizableSheet::CResizableSheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
    m_dwStyle |= WS_THICKFRAME;
}

BOOL CResizableSheet::OnInitDialog()
{
    const BOOL focus = CPropertySheet::OnInitDialog();
    // An explicit minimum replaces the one the sheet's own layout would keep, so the
    // default is never smaller than what the page area and buttons need.
    if (QWidget* widget = GetWidget()) {
        // Each direction grows on its own: a sheet of 300 by 200 whose hint is 350 by 180 becomes
        // 350 by 200. It never shrinks here.
        const QSize needed = widget->size().expandedTo(widget->minimumSizeHint());
        if (needed != widget->size())
            widget->resize(needed);
    }
    // Must follow the resize above, because the default minimum is taken from the window's size at
    // this point.
    if (!HasMinTrackSize())
        SetMinTrackSize(WindowRectOf(*this).Size());
    else
        ApplyTrackSizes();
    ShowSizeGrip((GetStyle() & WS_THICKFRAME) != 0 && (GetStyle() & WS_CHILD) == 0);
    return focus;
}

LRESULT CResizableSheet::HandleSize(WPARAM wParam, LPARAM lParam)
{
    OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
    return 0;
}

void CResizableSheet::OnSize(UINT nType, int cx, int cy)
{
    // The controls are placed first and the grip is raised after them.
    ArrangeLayout();
    UpdateSizeGrip();
}

void CResizableSheet::OnDestroy()
{
    // As in the dialog, saving needs the widget and so comes before the base class.
    SaveStateOnDestroy();
    CPropertySheet::OnDestroy();
}
