/*
 * Implements a scrolling tree whose rows are child windows hosting controls, and the notification
 * block that carries those controls' messages. Nesting lives in item lists under a windowless
 * root; the row windows are all direct children of the tree window. Inserting, deleting, expanding
 * and sizing change this model, then set the scroll range and place the rows from m_nTop, measured
 * from the top of the content. Messages a row does not handle go to the tree's window as
 * WM_NOTIFY, where FromNotify recovers the block. Height changes are posted to the tree's parent
 * as WM_COMMAND.
 */
#include "gui/controls/VFlexTreeCtrl.h"

#include "base/platform/win/Messages.h"
#include "gui/controls/SharedControlsGlobals.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ComboBoxEx.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/IPAddressCtrl.h"
#include "gui/platform/ui/LinkCtrl.h"
#include "gui/platform/ui/Static.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <mutex>
#include <unordered_map>

namespace {

// The wParam of WM_SIZE for a minimised window, which HandleSize ignores.
constexpr UINT kTreeSizeMinimized = 1;
// The largest row a widget can have; taller rows are refused.
constexpr std::int64_t kLargestHeight = 16777215;
// Side of the square expand button, in pixels.
constexpr int kButtonSize = 15;

// Blocks being sent, so a receiver can tell one from any other notification by address.
std::mutex g_liveBlocksMutex;
// The map is allocated once and not deleted, so a block destroyed while the process shuts down can
// still withdraw itself.
std::unordered_map<const NMHDR*, const CFTNControlCommandInfo*>& LiveBlocks()
{
    static auto* blocks = new std::unordered_map<const NMHDR*, const CFTNControlCommandInfo*>;
    return *blocks;
}

// The key is the address of hdr, while the senders pass the address of the whole block as LPARAM.
// The two match only as long as hdr sits at the very start of the block.
void Enrol(const CFTNControlCommandInfo* block)
{
    std::lock_guard lock(g_liveBlocksMutex);
    LiveBlocks()[&block->hdr] = block;
}

void Withdraw(const CFTNControlCommandInfo* block)
{
    std::lock_guard lock(g_liveBlocksMutex);
    LiveBlocks().erase(&block->hdr);
}

void ApplyFont(CWnd& wnd, CFont* font)
{
    if (font)
        wnd.SetFont(font, TRUE);
}

// Heights and tops are 64-bit but window coordinates are int. Clamping keeps a far row far away
// instead of letting it wrap into view: 3000000000 becomes 2147483647.
int ToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Edit, list box, button, dialog and static colours; the message box's and the scroll
// bar's are not passed on.
bool IsItemColorMessage(UINT message)
{
    switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

// Once per process; a class of the name made elsewhere stays as it is.
void RegisterFlexTreeClass()
{
    // The static initialiser runs once even with several threads. The second GetClassInfoW covers
    // a registration that fails because the name was taken after the first look.
    static const bool registered = [] {
        WNDCLASSW wc;
        if (::GetClassInfoW(nullptr, KezControls::kFlexTreeClassName, &wc))
            return true;
        static CBrush* background = new CBrush(GetSysColor(COLOR_BTNFACE));
        wc = WNDCLASSW{};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        // The field holds a CBrush pointer, not a GDI handle, and the tree's constructor casts it
        // back the same way. The brush must outlive the class, so it is not deleted.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(background);
        wc.lpszClassName = KezControls::kFlexTreeClassName;
        return ::RegisterClassW(&wc) != FALSE ||
               ::GetClassInfoW(nullptr, KezControls::kFlexTreeClassName, &wc) != FALSE;
    }();
    (void)registered;
}

} // namespace

// ---- CFTNControlCommandInfo ----

CFTNControlCommandInfo::CFTNControlCommandInfo(HWND hwndTree, UINT_PTR idTree, UINT uiCode, UINT uiId, CWnd* pWnd,
                                               CVFlexTreeItem* pTreeItem, NMHDR* pHeader)
    : uiControlCode(uiCode), uiControlId(uiId), pControlWnd(pWnd), pItem(pTreeItem), pControlHeader(pHeader),
      m_identity(std::make_unique<CIdentity>())
{
    hdr.hwndFrom = hwndTree;
    hdr.idFrom = idTree;
    hdr.code = FTN_CONTROLCOMMAND;
    Enrol(this);
}

// A copy lives at another address, so it needs an identity and an entry of its own; copying the
// fields alone would leave FromNotify unable to find it.
CFTNControlCommandInfo::CFTNControlCommandInfo(const CFTNControlCommandInfo& other)
    : hdr(other.hdr), uiControlCode(other.uiControlCode), uiControlId(other.uiControlId),
      pControlWnd(other.pControlWnd), pItem(other.pItem), pControlHeader(other.pControlHeader),
      m_identity(std::make_unique<CIdentity>())
{
    Enrol(this);
}

// Takes over the contents only. The entry in the live list is keyed by address and the identity
// belongs to this object, so both stay as they are.
CFTNControlCommandInfo& CFTNControlCommandInfo::operator=(const CFTNControlCommandInfo& other)
{
    hdr = other.hdr;
    uiControlCode = other.uiControlCode;
    uiControlId = other.uiControlId;
    pControlWnd = other.pControlWnd;
    pItem = other.pItem;
    pControlHeader = other.pControlHeader;
    return *this;
}

// Takes the address off the list, so an unrelated notification later built at the same stack
// address is not taken for this block.
CFTNControlCommandInfo::~CFTNControlCommandInfo()
{
    Withdraw(this);
}

// Compares the contents and leaves out the identity, so a copy equals its source.
bool CFTNControlCommandInfo::operator==(const CFTNControlCommandInfo& other) const
{
    return hdr.hwndFrom == other.hdr.hwndFrom && hdr.idFrom == other.hdr.idFrom && hdr.code == other.hdr.code &&
           uiControlCode == other.uiControlCode && uiControlId == other.uiControlId &&
           pControlWnd == other.pControlWnd && pItem == other.pItem && pControlHeader == other.pControlHeader;
}

// Turns a received header back into its block, or answers null for any other notification. The
// code is tested first, then the address is looked up, and only a listed block is read beyond its
// header. The senders here keep the block on their stack during SendMessageW, so a receiver must
// copy it to keep it after its handler returns.
const CFTNControlCommandInfo* CFTNControlCommandInfo::FromNotify(const NMHDR* pHeader)
{
    if (!pHeader || pHeader->code != FTN_CONTROLCOMMAND)
        return nullptr;
    const CFTNControlCommandInfo* block = nullptr;
    {
        std::lock_guard lock(g_liveBlocksMutex);
        const auto it = LiveBlocks().find(pHeader);
        if (it == LiveBlocks().end())
            return nullptr;
        block = it->second;
    }
    return dynamic_cast<const CIdentity*>(block->GetIdentity()) ? block : nullptr;
}

// ---- CVFlexTreeItem ----

BEGIN_MESSAGE_MAP(CVFlexTreeItem, CResizableFrame)
ON_WM_CREATE()
END_MESSAGE_MAP()

CVFlexTreeItem::CVFlexTreeItem(CVFlexTreeItem* pParent, CVFlexTreeCtrl* pOwner, std::int64_t nHeight, bool bExpanded)
    : m_pParent(pParent), m_pOwner(pOwner), m_nHeight(nHeight), m_bExpanded(bExpanded)
{
}

CVFlexTreeItem::~CVFlexTreeItem()
{
    // Destroying here runs CWnd's own end of life, which deletes nothing.
    m_bKeepObject = true;
    if (m_hWnd)
        DestroyWindow();
    DeleteHosted();
}

// Runs when the window ends and again from the destructor. Emptying the list and clearing the
// button pointer makes the second run do nothing, while an item that never had a window is still
// cleaned up by the destructor.
void CVFlexTreeItem::DeleteHosted()
{
    for (CWnd* control : m_controls)
        delete control;
    m_controls.clear();
    delete m_pExpandButton;
    m_pExpandButton = nullptr;
}

BOOL CVFlexTreeItem::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CResizableFrame::PreCreateWindow(cs))
        return FALSE;
    // Done after the base call so that styles set there are adjusted too. WS_EX_CONTROLPARENT lets
    // keyboard navigation reach the controls inside the row.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.dwExStyle |= WS_EX_CONTROLPARENT | WS_EX_COMPOSITED | WS_EX_TRANSPARENT;
    return TRUE;
}

// Gives the row the tree's background and, when the tree shows expand buttons, a button with "-"
// for expanded and "+" for collapsed. InsertItem sets the placeholder flag before creating the
// window, so it is already in place here.
int CVFlexTreeItem::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFrame::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_pOwner)
        m_pOwner->ApplyBackground(*this);
    if (!m_pOwner || !m_pOwner->m_bShowExpandButtons)
        return 0;
    auto button = std::make_unique<CButton>();
    const DWORD style = WS_CHILD | (IsExpandable() ? WS_VISIBLE : 0);
    // Id 0 cannot clash with a hosted control, because AddItemControl replaces 0 with a number
    // from 1 up. If the button cannot be made the row still stands, so other methods must test
    // m_pExpandButton for null.
    if (!button->CreateEx(0, L"Button", m_bExpanded ? L"-" : L"+", style, RECT{0, 0, kButtonSize, kButtonSize}, this,
                          0))
        return 0;
    if (!IsExpandable())
        button->ShowWindow(SW_HIDE);
    ApplyFont(*button, m_pOwner->m_pFont);
    AddAnchor(button.get(), TOP_LEFT);
    m_pExpandButton = button.release();
    return 0;
}

// Last call of the window's life, where the item deletes itself unless m_bKeepObject is set. After
// DestroyWindow on an ordinary item its pointer must not be used again.
void CVFlexTreeItem::PostNcDestroy()
{
    // The hosted controls' windows are gone with this one; their objects go now.
    DeleteHosted();
    if (!m_bKeepObject)
        delete this;
}

// A command from the row's own button toggles the item. Commands from hosted controls get the
// normal route first and, if nobody took them, go to the tree in a block without a control header.
BOOL CVFlexTreeItem::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0 && m_pExpandButton && reinterpret_cast<HWND>(lParam) == m_pExpandButton->GetSafeHwnd()) {
        if (m_pOwner)
            m_pOwner->ExpandItem(this, !m_bExpanded);
        return TRUE;
    }
    if (CResizableFrame::OnCommand(wParam, lParam))
        return TRUE;
    // Menu and accelerator commands have no sender and take the normal route only.
    if (lParam == 0 || !m_pOwner || !m_pOwner->GetSafeHwnd())
        return FALSE;
    // The block takes wParam apart: 0x03000005 gives code 0x0300 (EN_CHANGE) and control id 5.
    CFTNControlCommandInfo info(m_pOwner->GetSafeHwnd(), static_cast<UINT_PTR>(m_pOwner->GetDlgCtrlID()),
                                HIWORD(wParam), LOWORD(wParam),
                                CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)), this, nullptr);
    ::SendMessageW(m_pOwner->GetSafeHwnd(), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    return TRUE;
}

// Intercepts notifications and colour requests ahead of the normal dispatch. A notification from
// the expand button ends here; one the item's own map does not handle is wrapped with its original
// header and sent to the tree, whose result goes back to the control.
LRESULT CVFlexTreeItem::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam != 0) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const bool fromButton = m_pExpandButton && header->hwndFrom == m_pExpandButton->GetSafeHwnd();
        LRESULT result = 0;
        if (fromButton || OnWndMsg(message, wParam, lParam, &result))
            return result;
        if (!m_pOwner || !m_pOwner->GetSafeHwnd())
            return 0;
        CFTNControlCommandInfo info(m_pOwner->GetSafeHwnd(), static_cast<UINT_PTR>(m_pOwner->GetDlgCtrlID()),
                                    header->code, static_cast<UINT>(header->idFrom),
                                    CWnd::FromHandlePermanent(header->hwndFrom), this, header);
        return ::SendMessageW(m_pOwner->GetSafeHwnd(), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    }
    if (IsItemColorMessage(message)) {
        CBrush* brush = m_pOwner ? m_pOwner->OnItemCtlColor(message, CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                            CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)))
                                 : nullptr;
        // The answer is the CBrush pointer itself, the same convention as the window class
        // background, and null when the item has no owner.
        return reinterpret_cast<LRESULT>(brush);
    }
    return CResizableFrame::WindowProc(message, wParam, lParam);
}

// ---- CVFlexTreeCtrl ----

BEGIN_MESSAGE_MAP(CVFlexTreeCtrl, CScrollView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SIZE, &CVFlexTreeCtrl::HandleSize)
ON_MESSAGE(WM_VSCROLL, &CVFlexTreeCtrl::HandleVScroll)
ON_MESSAGE(WM_SETFONT, &CVFlexTreeCtrl::HandleSetFont)
ON_MESSAGE(WM_GETFONT, &CVFlexTreeCtrl::HandleGetFont)
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CVFlexTreeCtrl::CVFlexTreeCtrl()
{
    RegisterFlexTreeClass();
    // The class's background, or the colour it would have had.
    WNDCLASSW wc;
    COLORREF color = GetSysColor(COLOR_BTNFACE);
    if (::GetClassInfoW(nullptr, KezControls::kFlexTreeClassName, &wc) && wc.hbrBackground)
        color = reinterpret_cast<const CBrush*>(wc.hbrBackground)->GetColor();
    // The tree keeps a brush of its own, so SetBkColor on one tree leaves the class brush and
    // other trees alone.
    m_background.CreateSolidBrush(color);
}

CVFlexTreeCtrl::~CVFlexTreeCtrl()
{
    // While this is still a tree, so the items go the tree's way.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CVFlexTreeCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, bool bVerticalScrolling)
{
    // Stored before the window exists, because sizing during creation can already reach
    // SetScrollRange, which reads it.
    m_bVerticalScrolling = bVerticalScrolling;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (bVerticalScrolling ? WS_VSCROLL : 0);
    return CreateEx(WS_EX_CONTROLPARENT | WS_EX_COMPOSITED, KezControls::kFlexTreeClassName, nullptr, style, rect,
                    pParentWnd, nID);
}

int CVFlexTreeCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (!CreateToolTip())
        return -2;
    // The root has no window and no height, and it counts as expanded. Top-level rows can thus be
    // treated like any other children, and the display and height walks need no special case for
    // them.
    m_pRoot = std::make_unique<CVFlexTreeItem>(nullptr, this, 0, true);
    if (!m_pRoot)
        return -3;
    m_pFont = reinterpret_cast<CFont*>(::GetStockObject(DEFAULT_GUI_FONT));
    ApplyBackground(*this);
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    return 0;
}

BOOL CVFlexTreeCtrl::CreateToolTip()
{
    m_pToolTip = std::make_unique<CToolTipCtrl>();
    if (!m_pToolTip->Create(this, TTS_BALLOON | TTS_NOPREFIX))
        return FALSE;
    // A maximum width makes the tooltip wrap long text instead of showing one long line.
    m_pToolTip->SetMaxTipWidth(300);
    m_pToolTip->SetTitle(TTI_INFO, L"Info:");
    m_pToolTip->SetDelayTime(TTDT_RESHOW, 3000);
    return TRUE;
}

void CVFlexTreeCtrl::OnDestroy()
{
    // The item windows go with this one, and their objects with them: only the model is
    // taken down here, without notifications.
    if (!m_pRoot)
        return;
    // Tells DestroyItem to detach the items but leave their windows and objects alone; those are
    // still to be destroyed together with the tree window.
    m_bDestroying = true;
    auto& children = m_pRoot->m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        DestroyItem(*it, false);
    children.clear();
    m_bDestroying = false;
}

BOOL CVFlexTreeCtrl::PreTranslateMessage(MSG* pMsg)
{
    // The tooltip control sees mouse messages only if they are relayed to it before dispatch.
    if (m_pToolTip && pMsg && pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST)
        m_pToolTip->RelayEvent(pMsg);
    return CScrollView::PreTranslateMessage(pMsg);
}

LRESULT CVFlexTreeCtrl::HandleSetFont(WPARAM wParam, LPARAM lParam)
{
    // Only the handle: controls made already keep theirs, later ones get this one.
    m_pFont = CFont::FromHandle(reinterpret_cast<HFONT>(wParam));
    if (lParam)
        Invalidate(FALSE);
    return 0;
}

LRESULT CVFlexTreeCtrl::HandleGetFont(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_pFont ? static_cast<HFONT>(*m_pFont) : nullptr);
}

// Keeps a click in the tree from activating it. The two non-activating answers pass through
// unchanged, and anything else becomes MA_NOACTIVATE, so that click is still delivered.
int CVFlexTreeCtrl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    const int answer = static_cast<int>(Default());
    return answer == MA_NOACTIVATE || answer == MA_NOACTIVATEANDEAT ? answer : MA_NOACTIVATE;
}

void CVFlexTreeCtrl::ApplyBackground(CWnd& wnd) const
{
    QWidget* widget = wnd.GetWidget();
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(m_background.GetColor()));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

BOOL CVFlexTreeCtrl::EraseViewBackground(CDC* pDC, const CRect& rect)
{
    pDC->FillSolidRect(&rect, m_background.GetColor());
    return TRUE;
}

void CVFlexTreeCtrl::SetBkColor(COLORREF color, bool bRedraw)
{
    // The old brush has to be released before the same object can hold a new one. The object's
    // address stays the same, which matters because OnItemCtlColor hands it out.
    m_background.DeleteObject();
    m_background.CreateSolidBrush(color);
    ApplyBackground(*this);
    // Visits collapsed branches as well, so that their rows already have the new colour when they
    // are expanded.
    std::vector<CVFlexTreeItem*> stack;
    if (m_pRoot)
        stack.assign(m_pRoot->m_children.begin(), m_pRoot->m_children.end());
    while (!stack.empty()) {
        CVFlexTreeItem* item = stack.back();
        stack.pop_back();
        ApplyBackground(*item);
        stack.insert(stack.end(), item->m_children.begin(), item->m_children.end());
    }
    if (bRedraw)
        Invalidate(TRUE);
}

// Answers the same brush for each kind of control. The tree keeps ownership, so a caller must not
// delete it.
CBrush* CVFlexTreeCtrl::OnItemCtlColor(UINT message, CDC* pDC, CWnd* pControl)
{
    return &m_background;
}

// Reads the item, so the pointer must be null or point to an object that still exists. DestroyItem
// clears the owner, which makes a detached item fail this test. The root passes, and callers that
// cannot work on it test for it separately.
bool CVFlexTreeCtrl::IsInTree(const CVFlexTreeItem* pItem) const
{
    return pItem && pItem->m_pOwner == this && m_pRoot;
}

// Tells whether the item takes up room in the layout: every ancestor must be expanded. Its own
// expansion does not count, nor does whether it is scrolled into view.
bool CVFlexTreeCtrl::IsDisplayed(const CVFlexTreeItem& item)
{
    for (const CVFlexTreeItem* parent = item.m_pParent; parent; parent = parent->m_pParent) {
        if (!parent->m_bExpanded)
            return false;
    }
    return true;
}

// Sums the rows shown below the item as if it were expanded, leaving out its own height and
// ignoring its own state. With children of 20 and 30, the second expanded over a child of 25, the
// result is 75 whether the item is open or closed. ExpandItem depends on this for both directions.
std::int64_t CVFlexTreeCtrl::ExpandedSubtreeHeight(const CVFlexTreeItem& item)
{
    std::int64_t height = 0;
    for (const CVFlexTreeItem* child : item.m_children) {
        height += child->m_nHeight;
        if (child->m_bExpanded)
            height += ExpandedSubtreeHeight(*child);
    }
    return height;
}

std::int64_t CVFlexTreeCtrl::GetTotalHeight() const
{
    return m_pRoot ? ExpandedSubtreeHeight(*m_pRoot) : 0;
}

// Recomputes the top of every row and places the windows in one batch. The walk is depth first
// over an explicit stack, with children pushed in reverse so that they come off in display order.
// A hidden row gets the current top but adds nothing: with A (20, collapsed) over A1 (15), then B
// (30), the tops are 0, 20 and 20.
void CVFlexTreeCtrl::ArrangeItems()
{
    QWidget* tree = GetWidget();
    if (!tree || !m_pRoot)
        return;
    ++m_nLayoutPasses;
    CRect client;
    GetViewClientRect(&client);
    const CPoint scroll = GetScrollPosition();
    std::int64_t top = 0;
    struct Pending
    {
        CVFlexTreeItem* item;
        int level;
        bool shown;
    };
    std::vector<Pending> stack;
    for (auto it = m_pRoot->m_children.rbegin(); it != m_pRoot->m_children.rend(); ++it)
        stack.push_back({*it, 1, true});
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(std::min<std::uint32_t>(m_nItemCount, INT_MAX)));
    HWND previous = nullptr;
    while (!stack.empty()) {
        const Pending next = stack.back();
        stack.pop_back();
        CVFlexTreeItem* item = next.item;
        item->m_nTop = top;
        if (QWidget* row = item->GetWidget(); row && batch) {
            // Top-level rows are level 1 and start at the left edge. Deeper rows start further
            // right and get narrower by the same amount, so the right edges line up.
            const int left = kIndent * (next.level - 1) - scroll.x;
            // Hidden explicitly: a child not yet hidden would show with a parent shown later.
            UINT flags = SWP_NOACTIVATE | (next.shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
            // Restacking is costly: only a row not yet right after the one before it.
            const CWnd* before = item->GetWindow(GW_HWNDPREV);
            if (!previous || (before && before->GetSafeHwnd() == previous))
                flags |= SWP_NOZORDER;
            // A failed call returns null and ends the batch. The walk still goes on, because the
            // tops of the remaining rows are needed by later insertions.
            batch = ::DeferWindowPos(batch, item->GetSafeHwnd(), previous, left, ToInt(top - scroll.y),
                                     std::max<LONG>(client.Width() - left, 0), ToInt(item->m_nHeight), flags);
            previous = item->GetSafeHwnd();
        }
        if (next.shown)
            top += item->m_nHeight;
        const bool childrenShown = next.shown && item->m_bExpanded;
        for (auto it = item->m_children.rbegin(); it != item->m_children.rend(); ++it)
            stack.push_back({*it, next.level + 1, childrenShown});
    }
    if (batch)
        ::EndDeferWindowPos(batch);
    OnViewChildAdded();
}

// Follows the last child downwards, through collapsed items too, since hidden rows also have a
// place in the order. Null means the root has no children.
CVFlexTreeItem* CVFlexTreeCtrl::LastRowOf(CVFlexTreeItem& item) const
{
    CVFlexTreeItem* last = &item;
    while (!last->m_children.empty())
        last = last->m_children.back();
    return last == m_pRoot.get() ? nullptr : last;
}

// Shifts the rows that follow the item's subtree in display order by delta, without visiting those
// before it. The item and its descendants stay put. Hidden rows move as well, which keeps their
// tops right for later insertions.
void CVFlexTreeCtrl::MoveRowsAfter(CVFlexTreeItem& item, std::int64_t delta)
{
    // For the item and each ancestor, the later siblings with everything below them.
    std::vector<CVFlexTreeItem*> rows;
    for (CVFlexTreeItem* child = &item; child->m_pParent; child = child->m_pParent) {
        const auto& siblings = child->m_pParent->m_children;
        // From the back: a fill adds to the last rows.
        const auto found = std::find(siblings.rbegin(), siblings.rend(), child);
        // Converts the reverse position into the first later sibling: for B in A, B, C the
        // distance is 1, so the loop starts at C. For the last sibling the distance is 0 and there
        // is nothing to move.
        for (auto it = siblings.end() - (found - siblings.rbegin()); it != siblings.end(); ++it) {
            std::vector<CVFlexTreeItem*> stack{*it};
            while (!stack.empty()) {
                CVFlexTreeItem* row = stack.back();
                stack.pop_back();
                rows.push_back(row);
                stack.insert(stack.end(), row->m_children.rbegin(), row->m_children.rend());
            }
        }
    }
    if (rows.empty() || delta == 0)
        return;
    const CPoint scroll = GetScrollPosition();
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(std::min<std::size_t>(rows.size(), INT_MAX)));
    for (CVFlexTreeItem* row : rows) {
        row->m_nTop += delta;
        if (row->GetSafeHwnd() && batch)
            batch = ::DeferWindowPos(batch, row->GetSafeHwnd(), nullptr, kIndent * (GetItemLevel(row) - 1) - scroll.x,
                                     ToInt(row->m_nTop - scroll.y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch)
        ::EndDeferWindowPos(batch);
}

// Sets the range and answers whether the width available to the rows changed, in which case the
// caller has to place them again. Without vertical scrolling the range is just the client area.
bool CVFlexTreeCtrl::SetScrollRange(std::int64_t displayedHeight)
{
    if (m_bVerticalScrolling) {
        SetScrollSizes(MM_TEXT, CSize(0, ToInt(displayedHeight)));
    } else {
        CRect client;
        GetClientRect(&client);
        SetScrollSizes(MM_TEXT, client.Size());
    }
    // Measured after the range is set, because a scroll bar that appears or goes changes the
    // client width.
    CRect client;
    GetViewClientRect(&client);
    const bool changed = client.Width() != m_nLastWidth;
    m_nLastWidth = client.Width();
    return changed;
}

void CVFlexTreeCtrl::UpdateScrollRange()
{
    if (!GetWidget())
        return;
    // The range comes first: ArrangeItems reads the scroll position and client width that result
    // from it. The answer can be ignored, since the rows are placed in either case.
    SetScrollRange(GetTotalHeight());
    ArrangeItems();
}

LRESULT CVFlexTreeCtrl::HandleSize(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kTreeSizeMinimized)
        return 0;
    CRect client;
    GetViewClientRect(&client);
    if (client.Width() > 0 && client.Width() != m_nLastWidth) {
        m_nLastWidth = client.Width();
        ArrangeItems();
    }
    UpdateScrollRange();
    return 0;
}

LRESULT CVFlexTreeCtrl::HandleVScroll(WPARAM wParam, LPARAM lParam)
{
    CScrollView::HandleVScroll(wParam, lParam);
    // Repaints at once after the scroll instead of waiting for the next paint message.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 0;
}

BOOL CVFlexTreeCtrl::OnViewWheel(UINT nFlags, short zDelta, CPoint pt)
{
    const BOOL scrolled = CScrollView::OnViewWheel(nFlags, zDelta, pt);
    if (scrolled)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return scrolled;
}

// Appends a row as the last child of the parent, with null standing for the root. It answers null
// for a height outside 0 to 16777215, a parent from another tree or a window that cannot be
// created. With bExpandable the row is marked as a placeholder until its first child arrives. Data
// already held by another item is not attached, yet the row is still inserted.
CVFlexTreeItem* CVFlexTreeCtrl::InsertItem(CVFlexTreeItem* pParent, bool bExpandable, bool bExpanded,
                                           std::uint64_t nData, std::int64_t nHeight)
{
    if (!m_pRoot || !m_hWnd || nHeight < 0 || nHeight > kLargestHeight)
        return nullptr;
    CVFlexTreeItem* parent = pParent ? pParent : m_pRoot.get();
    if (!IsInTree(parent))
        return nullptr;

    auto* item = new CVFlexTreeItem(parent, this, nHeight, bExpanded);
    item->m_bPlaceholder = bExpandable;
    const int level = GetItemLevel(parent) + 1;
    const bool shown = parent->m_bExpanded && IsDisplayed(*parent);
    // In display order the row follows the last row of its parent's subtree.
    CVFlexTreeItem* previous = LastRowOf(*parent);
    // Has to be looked up before the new item joins the list. A hidden row's top already equals
    // the end of the shown rows before it, so its height must not be added.
    if (previous)
        item->m_nTop = previous->m_nTop + (IsDisplayed(*previous) ? previous->m_nHeight : 0);
    CRect client;
    GetViewClientRect(&client);
    const CPoint scroll = GetScrollPosition();
    const int left = kIndent * (level - 1) - scroll.x;
    const int top = ToInt(item->m_nTop - scroll.y);
    // A failed creation may end the window, whose end of life would delete the object.
    item->m_bKeepObject = true;
    // The parent window is the tree, not the parent row, whatever the level. Collapsing therefore
    // has to hide descendant rows one by one, and deleting has to destroy them one by one.
    const BOOL created = item->CreateEx(
        0, nullptr, nullptr, WS_CHILD | (shown ? WS_VISIBLE : 0),
        RECT{left, top, left + std::max<LONG>(client.Width() - left, 0), top + ToInt(nHeight)}, this, m_nItemCount + 1);
    item->m_bKeepObject = false;
    if (!created) {
        delete item;
        return nullptr;
    }
    if (parent->m_bPlaceholder)
        parent->m_bPlaceholder = false;
    parent->m_children.push_back(item);
    if (nData != 0)
        SetItemData(item, nData);
    if (parent != m_pRoot.get() && parent->m_pExpandButton)
        parent->m_pExpandButton->ShowWindow(SW_SHOWNOACTIVATE);
    ++m_nItemCount;
    // Only the new row and the rows after it move; every row is placed again only when
    // the rows' width changed with the scroll range. A new window is the last in z-order,
    // which is its place when it is the last row.
    const CVFlexTreeItem* last = LastRowOf(*m_pRoot);
    if (previous && last != item)
        item->SetWindowPos(previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A row under a collapsed ancestor takes no room, so nothing after it moves.
    if (shown)
        MoveRowsAfter(*item, nHeight);
    // The end of the last row is the total height, found without summing the tree: a shown last
    // row at 120 with height 20 gives 140, and a hidden one has its top at the end already.
    const std::int64_t displayed = last ? last->m_nTop + (IsDisplayed(*last) ? last->m_nHeight : 0) : 0;
    if (SetScrollRange(displayed))
        ArrangeItems();
    else
        OnViewChildAdded();
    return item;
}

// Creates a control in a row, anchors it and gives it the tree's font. The item owns the result
// and deletes it with itself. The rectangle is relative to the space right of the expand button,
// so it is shifted when the row has one.
CWnd* CVFlexTreeCtrl::AddItemControl(CVFlexTreeItem* pItem, const SFTNControlInfo& info)
{
    if (!IsInTree(pItem) || pItem == m_pRoot.get() || !pItem->GetSafeHwnd())
        return nullptr;
    SFTNControlInfo made = info;
    if (pItem->m_pExpandButton) {
        made.rect.left += kIndent;
        made.rect.right += kIndent;
    }
    // Drops the top two style bits, where WS_POPUP and WS_CHILD lie, then sets WS_CHILD again, so
    // a hosted control cannot be created as a popup.
    made.dwStyle = (info.dwStyle & 0x3FFFFFFF) | WS_CHILD;
    // Static controls report clicks to their parent only with SS_NOTIFY.
    if (info.uiKind == FTN_KIND_STATIC)
        made.dwStyle |= SS_NOTIFY;
    // Id 0 asks for the number of controls plus one. If that id is already used in the row the
    // call fails, as with a given id: after two controls, one of them numbered 3, the automatic 3
    // is refused.
    made.uiControlId = info.uiControlId != 0 ? info.uiControlId : static_cast<UINT>(pItem->m_controls.size() + 1);
    // Commands carry 16 bits of the id; a larger one would reach the tree as another.
    if (made.uiControlId > 0xFFFF || pItem->GetDlgItem(static_cast<int>(made.uiControlId)))
        return nullptr;
    CWnd* control = CreateItemControl(pItem, made.rect, made.uiControlId, made);
    if (!control)
        return nullptr;
    pItem->AddAnchor(control, info.anchorTopLeft, info.anchorBottomRight);
    ApplyFont(*control, m_pFont);
    pItem->m_controls.push_back(control);
    return control;
}

// Makes the control for a kind and passes ownership to the caller. It uses the style exactly as
// given, so the adjustments made in AddItemControl must come first. An unknown kind answers null
// before anything is allocated.
CWnd* CVFlexTreeCtrl::CreateItemControl(CWnd* pItemWnd, const RECT& rect, UINT nID, const SFTNControlInfo& info)
{
    CWnd* control = nullptr;
    LPCWSTR className = nullptr;
    switch (info.uiKind) {
    case FTN_KIND_STATIC:
        control = new CStatic;
        className = L"Static";
        break;
    case FTN_KIND_EDIT:
        control = new CEdit;
        className = L"Edit";
        break;
    case FTN_KIND_BUTTON:
        control = new CButton;
        className = L"Button";
        break;
    case FTN_KIND_COMBOBOX:
        control = new CComboBox;
        className = L"ComboBox";
        break;
    case FTN_KIND_COMBOBOXEX:
        control = new CComboBoxEx;
        className = L"ComboBoxEx32";
        break;
    case FTN_KIND_LINK:
        control = new CLinkCtrl;
        className = L"SysLink";
        break;
    case FTN_KIND_IPADDRESS:
        control = new CIPAddressCtrl;
        className = L"SysIPAddress32";
        break;
    default:
        return nullptr;
    }
    if (!control->CreateEx(info.dwExStyle, className, info.strText.c_str(), info.dwStyle, rect, pItemWnd, nID)) {
        delete control;
        return nullptr;
    }
    return control;
}

// Posted rather than sent, so the parent's handler runs after the current change to the tree is
// finished. The low word is the tree's control id, the high word the code, and lParam the tree's
// window, as for any control notification.
void CVFlexTreeCtrl::PostSizeChanged()
{
    CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd() || !m_hWnd)
        return;
    // The command's 32 bits sign-extended, as the platform widens them.
    const auto command = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), FTN_SIZECHANGED)));
    ::PostMessageW(parent->GetSafeHwnd(), WM_COMMAND, static_cast<WPARAM>(static_cast<std::int64_t>(command)),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

// Takes down an item and its subtree, children from last to first. It does not touch the parent's
// list, so the caller must remove the item from there. OnItemDeleting runs first, while the item
// still has its children, data and owner.
void CVFlexTreeCtrl::DestroyItem(CVFlexTreeItem* pItem, bool bNotify)
{
    OnItemDeleting(pItem);
    auto& children = pItem->m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        DestroyItem(*it, bNotify);
    children.clear();
    // Must come before the owner is cleared, because SetItemData refuses an item that is no longer
    // in the tree and its entries would stay in both maps.
    SetItemData(pItem, 0);
    --m_nItemCount;
    if (bNotify && pItem->m_nHeight != 0) {
        m_nLastHeightChange = -ToInt(pItem->m_nHeight);
        PostSizeChanged();
    }
    // Detached before the window goes, so messages from hosted controls during destruction find no
    // owner and are not forwarded.
    pItem->m_pParent = nullptr;
    pItem->m_pOwner = nullptr;
    // While the tree's own window goes, the pass that destroys it deletes the items.
    if (m_bDestroying)
        return;
    // Destroying the window also deletes the object through PostNcDestroy; an item without a
    // window has to be deleted directly.
    if (pItem->GetSafeHwnd())
        pItem->DestroyWindow();
    else
        delete pItem;
}

// Given the root, it empties the tree and keeps the root itself.
void CVFlexTreeCtrl::DeleteItem(CVFlexTreeItem* pItem)
{
    if (!IsInTree(pItem))
        return;
    if (pItem == m_pRoot.get()) {
        DeleteAllItems();
        return;
    }
    auto& siblings = pItem->m_pParent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), pItem), siblings.end());
    DestroyItem(pItem, true);
    m_nLastHeightChange = 0;
    UpdateScrollRange();
}

void CVFlexTreeCtrl::DeleteAllItems()
{
    if (!m_pRoot)
        return;
    std::vector<CVFlexTreeItem*> children;
    // The root's list is emptied before the first item is destroyed, so code called during the
    // deletion does not find half-removed rows there.
    children.swap(m_pRoot->m_children);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        DestroyItem(*it, true);
    m_nLastHeightChange = 0;
    UpdateScrollRange();
}

// Keeps two maps in step so that a value belongs to at most one item; 0 means no data and just
// removes the old entry. Removing first lets an item be given its own value again. If another item
// holds the new value the answer is false, and the item is left without data because its old value
// is already gone.
bool CVFlexTreeCtrl::SetItemData(CVFlexTreeItem* pItem, std::uint64_t nData)
{
    if (!IsInTree(pItem))
        return false;
    if (auto it = m_itemToData.find(pItem); it != m_itemToData.end()) {
        m_dataToItem.erase(it->second);
        m_itemToData.erase(it);
    }
    if (nData == 0)
        return true;
    if (!m_dataToItem.emplace(nData, pItem).second)
        return false;
    m_itemToData.emplace(pItem, nData);
    return true;
}

// Looks up the pointer without reading the item; 0 covers both an item without data and an unknown
// pointer.
std::uint64_t CVFlexTreeCtrl::GetItemData(CVFlexTreeItem* pItem) const
{
    const auto it = m_itemToData.find(pItem);
    return it == m_itemToData.end() ? 0 : it->second;
}

// Answers false when the item is already in the wanted state. With shown children of 20 and 30 the
// recorded change is 50 on expanding and -50 on collapsing; a change of 0 posts nothing to the
// parent.
bool CVFlexTreeCtrl::ExpandItem(CVFlexTreeItem* pItem, bool bExpand)
{
    if (!IsInTree(pItem) || pItem == m_pRoot.get() || pItem->m_bExpanded == bExpand)
        return false;
    // Called before the state and height are touched, so children added in this hook are included
    // in the height computed below.
    OnItemExpanding(pItem, bExpand);
    pItem->m_bExpanded = bExpand;
    const std::int64_t change = ExpandedSubtreeHeight(*pItem);
    if (pItem->m_pExpandButton)
        pItem->m_pExpandButton->SetWindowTextW(bExpand ? L"-" : L"+");
    m_nLastHeightChange = ToInt(bExpand ? change : -change);
    UpdateScrollRange();
    if (m_nLastHeightChange != 0)
        PostSizeChanged();
    return true;
}

// Affects the hosted controls of this row only; its expand button and its child rows keep their
// state.
void CVFlexTreeCtrl::EnableItem(CVFlexTreeItem* pItem, bool bEnable)
{
    if (!IsInTree(pItem))
        return;
    for (CWnd* control : pItem->m_controls)
        control->EnableWindow(bEnable ? TRUE : FALSE);
}

// Answers null for a top-level item, so the internal root is not handed out as a parent.
CVFlexTreeItem* CVFlexTreeCtrl::GetParentItem(CVFlexTreeItem* pItem) const
{
    if (!IsInTree(pItem) || pItem->m_pParent == m_pRoot.get())
        return nullptr;
    return pItem->m_pParent;
}

// A null item is not taken for the root here, unlike in InsertItem.
CVFlexTreeItem* CVFlexTreeCtrl::GetChildItem(CVFlexTreeItem* pItem, std::size_t nPosition) const
{
    if (!IsInTree(pItem) || nPosition >= pItem->m_children.size())
        return nullptr;
    return pItem->m_children[nPosition];
}

// Searches the parent's list from the front, so walking a long list of siblings this way costs
// quadratic time; GetChildItems gets them in one pass.
CVFlexTreeItem* CVFlexTreeCtrl::GetNextSiblingItem(CVFlexTreeItem* pItem) const
{
    if (!IsInTree(pItem) || !pItem->m_pParent)
        return nullptr;
    const auto& siblings = pItem->m_pParent->m_children;
    const auto it = std::find(siblings.begin(), siblings.end(), pItem);
    return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
}

CVFlexTreeItem* CVFlexTreeCtrl::GetPrevSiblingItem(CVFlexTreeItem* pItem) const
{
    if (!IsInTree(pItem) || !pItem->m_pParent)
        return nullptr;
    const auto& siblings = pItem->m_pParent->m_children;
    const auto it = std::find(siblings.begin(), siblings.end(), pItem);
    return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
}

// Replaces the contents of the list and answers false when nothing is left after leaving out
// pSkip; a null pSkip leaves out nothing.
bool CVFlexTreeCtrl::GetChildItems(CVFlexTreeItem* pItem, std::vector<CVFlexTreeItem*>& items,
                                   CVFlexTreeItem* pSkip) const
{
    items.clear();
    if (!IsInTree(pItem))
        return false;
    for (CVFlexTreeItem* child : pItem->m_children) {
        if (child != pSkip)
            items.push_back(child);
    }
    return !items.empty();
}

// The item itself is part of the result unless it is also passed as pSkip.
bool CVFlexTreeCtrl::GetSiblingItems(CVFlexTreeItem* pItem, std::vector<CVFlexTreeItem*>& items,
                                     CVFlexTreeItem* pSkip) const
{
    items.clear();
    if (!IsInTree(pItem) || !pItem->m_pParent)
        return false;
    return GetChildItems(pItem->m_pParent, items, pSkip);
}

bool CVFlexTreeCtrl::ItemHasChildren(CVFlexTreeItem* pItem) const
{
    return IsInTree(pItem) && !pItem->m_children.empty();
}

// Answers true for a button that exists but is hidden because the item has no children yet.
bool CVFlexTreeCtrl::ItemHasButton(CVFlexTreeItem* pItem) const
{
    return IsInTree(pItem) && pItem->m_pExpandButton != nullptr;
}

bool CVFlexTreeCtrl::IsItemExpanded(CVFlexTreeItem* pItem) const
{
    return IsInTree(pItem) && pItem->m_bExpanded;
}

// The root is level 0 and its children level 1, which is why the indent uses the level minus one.
// An item outside the tree also gives 0.
int CVFlexTreeCtrl::GetItemLevel(CVFlexTreeItem* pItem) const
{
    if (!IsInTree(pItem))
        return 0;
    int level = 0;
    for (const CVFlexTreeItem* parent = pItem->m_pParent; parent; parent = parent->m_pParent)
        ++level;
    return level;
}

bool CVFlexTreeCtrl::GetItemClientRect(CVFlexTreeItem* pItem, LPRECT lpRect) const
{
    if (!lpRect || !IsInTree(pItem) || !pItem->GetSafeHwnd())
        return false;
    pItem->GetClientRect(lpRect);
    // Leaves out the strip of the expand button, matching the shift AddItemControl applies to
    // control rectangles.
    if (pItem->m_pExpandButton)
        lpRect->left += kIndent;
    return true;
}

// Searches the hosted controls only, so the expand button is not found under its id 0.
CWnd* CVFlexTreeCtrl::GetItemControl(CVFlexTreeItem* pItem, UINT nID) const
{
    if (!IsInTree(pItem))
        return nullptr;
    for (CWnd* control : pItem->m_controls) {
        if (static_cast<UINT>(control->GetDlgCtrlID()) == nID)
            return control;
    }
    return nullptr;
}

// Matches the handle of the control itself; a window nested inside a control, such as a combo
// box's edit part, gives null.
CWnd* CVFlexTreeCtrl::GetItemControlFromHandle(CVFlexTreeItem* pItem, HWND hWnd) const
{
    if (!IsInTree(pItem) || !hWnd)
        return nullptr;
    for (CWnd* control : pItem->m_controls) {
        if (control->GetSafeHwnd() == hWnd)
            return control;
    }
    return nullptr;
}
