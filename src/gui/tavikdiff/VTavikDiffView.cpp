/*
 * Ties the records of a tab together by a tab id: the strip item carries the id as its item data,
 * m_tabMap finds it by table and mode, and m_tabWindows leads from it to the frame's window.
 * Indexes shift when a tab closes, so they are looked up from the id at each use and not stored.
 * Adding a tab makes the frame, then the strip item, then the map entries; closing removes the
 * strip item first and the frame last. Changes of selection, size or tab set end in
 * PlaceTabWindows, which matches the frames to the strip's selection.
 */
#include "gui/tavikdiff/VTavikDiffView.h"

#include "gui/platform/ui/FrameWnd.h"
#include "gui/tavikdiff/VTavikDiffDifferencesFrame.h"

#include <QTabBar>

#include <array>
#include <new>

using namespace kez::tavikdiff;

namespace {

constexpr UINT kSizeMinimized = 1;
// Buffer size of GetTabLabel in characters, the terminating zero included, which leaves 511 for
// the label.
constexpr std::size_t kLabelMax = 512;

} // namespace

IMPLEMENT_DYNCREATE(CVTavikDiffView, "CVTavikDiffView", CView)

BEGIN_MESSAGE_MAP(CVTavikDiffView, CResizableFormView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_NOTIFY(TCN_SELCHANGE, kIdTabs, &CVTavikDiffView::OnSelChangeTabs)
END_MESSAGE_MAP()

CVTavikDiffView::CVTavikDiffView() : CResizableFormView(kIddDiffView) {}

CVTavikDiffView::~CVTavikDiffView() = default;

BOOL CVTavikDiffView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS;
    cs.style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
    return CResizableFormView::PreCreateWindow(cs);
}

int CVTavikDiffView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    RECT client{};
    GetClientRect(&client);
    if (!m_tabs.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, client, this, kIdTabs))
        return -1;
    // Each tab's close button closes its differences frame, after the strip's signal.
    if (QTabBar* bar = m_tabs.TabBar()) {
        bar->setTabsClosable(true);
        // The index is turned into a frame at the moment of the click, so it fits the strip as it
        // is then, whatever closed before. The bar is also the context object, so the connection
        // ends with it.
        QObject::connect(bar, &QTabBar::tabCloseRequested, bar, [this](int index) {
            if (CVTavikDiffDifferencesFrame* frame = GetDifferencesFrameAt(index))
                frame->PostMessage(WM_CLOSE);
        });
    }
    return 0;
}

void CVTavikDiffView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    PlaceTabWindows();
}

void CVTavikDiffView::OnSize(UINT nType, int cx, int cy)
{
    HandleSize(nType, MAKELPARAM(cx, cy));
    // A size can arrive before OnCreate has made the strip, and a minimized or empty view has no
    // area to share out; the frames then keep their last place.
    if (!m_tabs.GetSafeHwnd() || nType == kSizeMinimized || cx == 0 || cy == 0)
        return;
    m_tabs.MoveWindow(0, 0, cx, cy, TRUE);
    PlaceTabWindows();
}

// TRUE reports the background as erased, so nothing is painted beneath the strip and the frame
// that cover the view, which would flicker while sizing.
BOOL CVTavikDiffView::OnEraseBkgnd(CDC* /*pDC*/)
{
    return TRUE;
}

void CVTavikDiffView::OnSelChangeTabs(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    OnChangeActiveTab(static_cast<WPARAM>(m_tabs.GetCurSel()), 0);
    if (pResult)
        *pResult = 0;
}

// The parameters are not read: PlaceTabWindows asks the strip for its selection, so that must have
// changed before this is called.
LRESULT CVTavikDiffView::OnChangeActiveTab(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    PlaceTabWindows();
    return 0;
}

// The frames are children of the view and not of the strip, so the strip's geometry is converted
// to view coordinates. AdjustRect reduces the strip's rectangle to its display area, whose top is
// the height of the tab row. With the strip at the view's top (0) and a row of 24, the active
// frame gets everything from y = 24 to the bottom of the client area.
void CVTavikDiffView::PlaceTabWindows()
{
    if (!m_tabs.GetSafeHwnd())
        return;
    RECT client{};
    GetClientRect(&client);
    RECT strip{};
    m_tabs.GetClientRect(&strip);
    m_tabs.AdjustRect(FALSE, &strip);
    RECT window{};
    m_tabs.GetWindowRect(&window);
    ScreenToClient(&window);
    client.top = window.top + strip.top;
    const int active = m_tabs.GetCurSel();
    for (int index = 0; index < m_tabs.GetItemCount(); ++index) {
        CVTavikDiffDifferencesFrame* frame = FrameOfTab(TabIdAt(index));
        if (!frame)
            continue;
        if (index != active) {
            frame->ShowWindow(SW_HIDE);
            continue;
        }
        // An empty area skips the placing but not the showing; the next usable OnSize places the
        // frame.
        if (client.right > client.left && client.bottom > client.top)
            frame->SetWindowPos(&CWnd::wndTop, client.left, client.top, client.right - client.left,
                                client.bottom - client.top, SWP_SHOWWINDOW);
        frame->ShowWindow(SW_SHOW);
    }
}

int CVTavikDiffView::IndexOfTab(int tabId) const
{
    for (int index = 0; index < m_tabs.GetItemCount(); ++index) {
        if (TabIdAt(index) == tabId)
            return index;
    }
    return -1;
}

// Gives -1 for a bad index. Ids start at 1, so -1 has no entry in m_tabWindows, and
// GetDifferencesFrameAt can pass the result straight on and get null.
int CVTavikDiffView::TabIdAt(int index) const
{
    TCITEMW item;
    item.mask = TCIF_PARAM;
    return index >= 0 && m_tabs.GetItem(index, &item) ? static_cast<int>(item.lParam) : -1;
}

// Goes from the stored window handle to the object at each call and keeps no frame pointer, so a
// frame that has been destroyed in the meantime comes out as null instead of a dangling pointer.
CVTavikDiffDifferencesFrame* CVTavikDiffView::FrameOfTab(int tabId) const
{
    const auto found = m_tabWindows.find(tabId);
    if (found == m_tabWindows.end() || !found->second)
        return nullptr;
    auto* frame = dynamic_cast<CVTavikDiffDifferencesFrame*>(CWnd::FromHandlePermanent(found->second));
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

std::wstring CVTavikDiffView::GetTabLabel(int index) const
{
    std::array<wchar_t, kLabelMax> buffer{};
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    return index >= 0 && m_tabs.GetItem(index, &item) ? std::wstring(buffer.data()) : std::wstring();
}

bool CVTavikDiffView::SetTabLabel(int index, const std::wstring& label)
{
    TCITEMW item;
    item.mask = TCIF_TEXT;
    // The cast is only for the structure's shared read and write field; setting an item reads the
    // text.
    item.pszText = const_cast<LPWSTR>(label.c_str());
    return m_tabs.SetItem(index, &item) != FALSE;
}

int CVTavikDiffView::GetActiveTab() const
{
    return m_tabs.GetSafeHwnd() ? m_tabs.GetCurSel() : -1;
}

int CVTavikDiffView::GetTabCount() const
{
    return m_tabs.GetSafeHwnd() ? m_tabs.GetItemCount() : 0;
}

void CVTavikDiffView::ActivateTab(int index)
{
    if (index < 0 || index >= m_tabs.GetItemCount())
        return;
    // A tab control sends no TCN_SELCHANGE for a selection made by code, so the frames are placed
    // explicitly.
    m_tabs.SetCurSel(index);
    PlaceTabWindows();
}

// An open tab is replaced, not reused. With ids 3 and 4 open and 5 next, asking again for the
// table of tab 3 closes index 0 and adds id 5 at index 1, not outdated.
CVTavikDiffDifferencesFrame* CVTavikDiffView::GetOrCreateDifferencesFrame(const CUUID& tableId, bool differencesOnly,
                                                                          const std::wstring& tableName)
{
    if (FindDifferencesTab(tableId, differencesOnly, /*activate=*/true, /*skipOutdated=*/false))
        CloseDifferencesTab(tableId, differencesOnly);
    return AddDifferencesTab(tableId, differencesOnly, tableName);
}

// The key must have no tab yet: the map assignment below overwrites its entry, and an older strip
// item could then no longer be found by table and mode.
CVTavikDiffDifferencesFrame* CVTavikDiffView::AddDifferencesTab(const CUUID& tableId, bool differencesOnly,
                                                                const std::wstring& tableName)
{
    if (!m_tabs.GetSafeHwnd())
        return nullptr;
    auto* frame = new (std::nothrow) CVTavikDiffDifferencesFrame(tableId, differencesOnly);
    if (!frame)
        return nullptr;
    // The frame stays a child of this view: its views reach this view as its parent.
    // A frame whose WM_CREATE fails is destroyed and deletes itself.
    if (!frame->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rectDefault, this, 0))
        return nullptr;
    const std::wstring label = tableName + (differencesOnly ? kLabelDifferencesOnly : kLabelAllEntries);
    const int tabId = m_nextTabId++;
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPWSTR>(label.c_str());
    item.lParam = tabId;
    const int count = m_tabs.GetItemCount();
    const int hadActive = m_tabs.GetCurSel();
    // The item has to land at the end, because that index is selected below. Nothing is in the
    // maps yet, so destroying the frame is all there is to undo; the id stays used up.
    if (m_tabs.InsertItem(count, &item) != count) {
        frame->DestroyWindow();
        return nullptr;
    }
    // Must come before PlaceTabWindows, which finds the new frame through this entry.
    m_tabWindows[tabId] = frame->GetSafeHwnd();
    m_tabMap[SKey{tableId, differencesOnly}] = STab{false, tabId};
    if (hadActive != -1)
        m_tabs.SetCurSel(count);
    PlaceTabWindows();
    return frame;
}

// The outdated test comes before the activation, so a tab skipped for being outdated is not
// brought to the front either.
CVTavikDiffDifferencesFrame* CVTavikDiffView::FindDifferencesTab(const CUUID& tableId, bool differencesOnly,
                                                                 bool activate, bool skipOutdated)
{
    const auto found = m_tabMap.find(SKey{tableId, differencesOnly});
    if (found == m_tabMap.end())
        return nullptr;
    const int index = IndexOfTab(found->second.tabId);
    if (index < 0)
        return nullptr;
    if (skipOutdated && found->second.outdated)
        return nullptr;
    if (activate)
        ActivateTab(index);
    return FrameOfTab(found->second.tabId);
}

bool CVTavikDiffView::CloseDifferencesTab(const CUUID& tableId, bool differencesOnly)
{
    const auto found = m_tabMap.find(SKey{tableId, differencesOnly});
    if (found == m_tabMap.end())
        return false;
    // Copied because erasing the map entry below invalidates the iterator, while the id is still
    // needed to find the frame.
    const int tabId = found->second.tabId;
    const int index = IndexOfTab(tabId);
    if (index < 0 || !m_tabs.DeleteItem(index))
        return false;
    m_tabMap.erase(found);
    // Looked up before its m_tabWindows entry goes, and destroyed only when neither map nor strip
    // refers to it any more.
    CVTavikDiffDifferencesFrame* frame = FrameOfTab(tabId);
    m_tabWindows.erase(tabId);
    if (frame)
        frame->DestroyWindow();
    PlaceTabWindows();
    return true;
}

// The flag is set even if the strip has no item for the tab. No method here clears it on an open
// tab; it goes when the tab is closed or replaced.
void CVTavikDiffView::MarkOutdated(const CUUID& tableId)
{
    // Pointers into the map stay valid here, since the loop below neither adds nor erases entries.
    std::vector<STab*> tabs;
    if (tableId == CUUID()) {
        for (auto& [key, tab] : m_tabMap)
            tabs.push_back(&tab);
    } else {
        for (const bool differencesOnly : {true, false}) {
            if (const auto found = m_tabMap.find(SKey{tableId, differencesOnly}); found != m_tabMap.end())
                tabs.push_back(&found->second);
        }
    }
    for (STab* tab : tabs) {
        tab->outdated = true;
        const int index = IndexOfTab(tab->tabId);
        if (index < 0)
            continue;
        const std::wstring label = GetTabLabel(index);
        // Keeps repeated calls from adding the suffix twice: "Orders (All entries)" becomes
        // "Orders (All entries) (outdated!)" once and then stays.
        if (label.find(kLabelOutdated) == std::wstring::npos)
            SetTabLabel(index, label + kLabelOutdated);
    }
}

// The null UUID is no wildcard here, unlike in MarkOutdated; it is looked up like any other id.
bool CVTavikDiffView::IsTableOutdated(const CUUID& tableId) const
{
    for (const bool differencesOnly : {true, false}) {
        const auto found = m_tabMap.find(SKey{tableId, differencesOnly});
        if (found != m_tabMap.end() && found->second.outdated)
            return true;
    }
    return false;
}

// Appends to the caller's vector without clearing it, and the result tells whether the vector
// holds anything, earlier entries included. All-entries tabs come first, following the key order.
bool CVTavikDiffView::CollectOutdatedTabs(std::vector<SOutdatedTab>& tabs)
{
    for (const auto& [key, tab] : m_tabMap) {
        if (!tab.outdated)
            continue;
        std::wstring label = GetTabLabel(IndexOfTab(tab.tabId));
        // Cut before the first bracket after the first character; the name keeps its blank.
        if (const std::size_t bracket = label.find(L'(', 1); bracket != std::wstring::npos)
            label.resize(bracket);
        tabs.push_back(SOutdatedTab{key.tableId, label, key.differencesOnly});
    }
    return !tabs.empty();
}

CVTavikDiffDifferencesFrame* CVTavikDiffView::GetDifferencesFrameAt(int index)
{
    return FrameOfTab(TabIdAt(index));
}
