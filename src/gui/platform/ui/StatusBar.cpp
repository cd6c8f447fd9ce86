/*
 * Holds a status bar as a vector of pane records and mirrors each record into a box of Qt widgets
 * inside a QStatusBar. The setters change the record first and then let SyncPane push it to the
 * widgets, so panes can be described before the window exists. Creation and SetIndicators both end
 * in RebuildWidgets, which makes the boxes anew from the records. In the idle pass the panes with
 * an id are offered to the owner through a CStatusCmdUI, whose answers come back through the same
 * setters.
 */
#include "gui/platform/ui/StatusBar.h"

#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/StringTable.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

IMPLEMENT_SERIAL(CMFCStatusBar, "CMFCStatusBar", CPane, 1)

namespace {

// The update-UI request of one status-bar pane: enabling clears SBPS_DISABLED, a check
// raises the pane (SBPS_POPOUT), a text becomes the pane's.
class CStatusCmdUI : public CCmdUI
{
public:
    explicit CStatusCmdUI(CMFCStatusBar* bar) : m_bar(bar) {}

    // m_nIndex is the pane's index, set by OnUpdateCmdUI before the request is routed. The style
    // is written back just when the bit changes, because SetPaneStyle brings the whole pane up to
    // date and this runs again in each idle pass.
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        const int index = static_cast<int>(m_nIndex);
        const UINT style = m_bar->GetPaneStyle(index);
        const UINT next = bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        if (next != style)
            m_bar->SetPaneStyle(index, next);
    }
    // Any nonzero check raises the pane, so a third, undetermined state looks the same as a
    // checked one.
    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        const int index = static_cast<int>(m_nIndex);
        const UINT style = m_bar->GetPaneStyle(index);
        const UINT next = nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
        if (next != style)
            m_bar->SetPaneStyle(index, next);
    }
    // No comparison is needed here: SetPaneText leaves the label alone when the text is the same.
    void SetText(LPCWSTR lpszText) override { m_bar->SetPaneText(static_cast<int>(m_nIndex), lpszText); }

private:
    CMFCStatusBar* m_bar;
};

// The room around a pane's text.
constexpr int kPaneMargin = 6;
// SyncPane adds 18 to the width of a pane with an icon: this size and the gap of 2 that Arrange
// leaves after it. The three places must agree.
constexpr int kPaneIconSize = 16;

// A pane: its icon, text and progress bar placed by hand rather than by a layout, and a size
// that its text does not change, as a pane's width is its record's. So a new text repaints
// the pane alone: no layout of the bar or of the windows around it runs again.
class StatusPaneBox : public QFrame
{
public:
    StatusPaneBox()
    {
        // RebuildWidgets finds the old boxes by this name, so the two strings must stay equal.
        setObjectName(QStringLiteral("kezStatusPane"));
        // Opaque, so that the windows beneath a pane are not painted with it.
        setAutoFillBackground(true);
        // The parts are children of the box and are deleted with it, which clears the QPointers to
        // them in the pane record.
        icon = new QLabel(this);
        icon->hide();
        label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        progress = new QProgressBar(this);
        progress->hide();
    }

    // The width is the minimum SyncPane has set, whatever the text. The height is that of the
    // tallest part shown: with a font height of 13, an icon and a frame of 1 it is max(13, 16) + 2
    // = 18. isVisibleTo counts a part that would show with the box, so the answer is right before
    // the bar itself is on screen.
    QSize sizeHint() const override
    {
        int height = fontMetrics().height();
        if (icon->isVisibleTo(this))
            height = std::max(height, kPaneIconSize);
        if (progress->isVisibleTo(this))
            height = std::max(height, progress->sizeHint().height());
        return {minimumWidth(), height + 2 * frameWidth()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Places the parts in the pane; call after showing or hiding one.
    void Arrange()
    {
        QRect room = contentsRect().adjusted(2, 0, -2, 0);
        if (icon->isVisibleTo(this)) {
            icon->setGeometry(room.left(), room.top(), kPaneIconSize, room.height());
            // setLeft moves the left edge and keeps the right one, so the room shrinks: an icon at
            // 3 leaves the text starting at 21.
            room.setLeft(room.left() + kPaneIconSize + 2);
        }
        // Both parts get the same room, as SyncPane shows either the label or the progress bar.
        label->setGeometry(room);
        progress->setGeometry(room);
    }

    QLabel* icon = nullptr;
    QLabel* label = nullptr;
    QProgressBar* progress = nullptr;

protected:
    // A stretching pane changes width with the bar, without a SyncPane, so the parts are placed
    // again here.
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        Arrange();
    }
};

} // namespace

BEGIN_MESSAGE_MAP(CMFCStatusBar, CPane)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMFCStatusBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CMFCStatusBar::CMFCStatusBar() = default;

CMFCStatusBar::~CMFCStatusBar() = default;

CWnd* CMFCStatusBar::GetOwner() const
{
    if (m_pOwner)
        return m_pOwner;
    if (CFrameWnd* frame = AfxGetParentFrame(this))
        return frame;
    return GetParent();
}

BOOL CMFCStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CMFCStatusBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    if (!CBasePane::CreateEx(0, nullptr, nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // RebuildWidgets does nothing until CreateWidget has set m_bar, so indicators set before
    // creation get their boxes here.
    RebuildWidgets();
    // A frame with docking takes its status bar at once, at its bottom edge.
    if (auto* frame = dynamic_cast<CFrameWndEx*>(pParentWnd))
        frame->AddPane(this);
    return TRUE;
}

QWidget* CMFCStatusBar::CreateWidget(const CREATESTRUCT&, QWidget* parentWidget)
{
    auto* bar = new QStatusBar(parentWidget);
    bar->setSizeGripEnabled(false);
    // A QPointer, so it turns null when Qt deletes the widget, and the methods that test it then
    // leave the widgets alone.
    m_bar = bar;
    return bar;
}

// A rejected call returns before m_panes is touched, so the earlier panes stay. A count of 0 is
// valid, even with a null array, and empties the bar.
BOOL CMFCStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0 || nIDCount > kMaxPanes || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    std::vector<Pane> panes(static_cast<size_t>(nIDCount));
    for (int i = 0; i < nIDCount; ++i) {
        Pane& pane = panes[static_cast<size_t>(i)];
        pane.nID = lpIDArray[i];
        if (pane.nID != ID_SEPARATOR) {
            pane.strText = kez::ui::FindString(pane.nID).value_or(std::wstring());
            // The first width is a rough 7 per character: a text of three characters gives 21, and
            // SyncPane makes the box 27 wide with its margin. A separator, or an id without a
            // string, stays at 0 until a width is set.
            pane.cxText = static_cast<int>(pane.strText.size()) * 7;
        }
    }
    // The old records go here while their boxes are still in the bar; RebuildWidgets finds those
    // by name, not through the records.
    m_panes = std::move(panes);
    RebuildWidgets();
    return TRUE;
}

int CMFCStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].nID == nIDFind)
            return static_cast<int>(i);
    }
    return -1;
}

// An answer of 0 can mean a separator as well as an index out of range.
UINT CMFCStatusBar::GetItemID(int nIndex) const
{
    return Valid(nIndex) ? m_panes[static_cast<size_t>(nIndex)].nID : 0;
}

// The style is replaced whole, and the text stays: a new id does not load its string.
void CMFCStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (!Valid(nIndex))
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = std::max(cxWidth, 0);
    SyncPane(nIndex);
}

void CMFCStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    nID = 0;
    nStyle = 0;
    cxWidth = 0;
    if (!Valid(nIndex))
        return;
    const Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    nID = pane.nID;
    nStyle = pane.nStyle;
    cxWidth = pane.cxText;
}

UINT CMFCStatusBar::GetPaneStyle(int nIndex) const
{
    return Valid(nIndex) ? m_panes[static_cast<size_t>(nIndex)].nStyle : 0;
}

void CMFCStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (!Valid(nIndex))
        return;
    m_panes[static_cast<size_t>(nIndex)].nStyle = nStyle;
    SyncPane(nIndex);
}

int CMFCStatusBar::GetPaneWidth(int nIndex) const
{
    return Valid(nIndex) ? m_panes[static_cast<size_t>(nIndex)].cxText : 0;
}

void CMFCStatusBar::SetPaneWidth(int nIndex, int cx)
{
    if (!Valid(nIndex))
        return;
    m_panes[static_cast<size_t>(nIndex)].cxText = std::max(cx, 0);
    SyncPane(nIndex);
}

// A null text counts as empty. The text of a disabled pane is stored but not shown; the SyncPane
// that follows enabling brings it up. The width does not follow the text, so a longer one may be
// cut.
BOOL CMFCStatusBar::SetPaneText(int nIndex, LPCWSTR lpszNewText, BOOL)
{
    if (!Valid(nIndex))
        return FALSE;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    const std::wstring text = lpszNewText ? lpszNewText : L"";
    if (pane.strText != text) {
        pane.strText = text;
        // Only the label changes: its frame, icon and width stay as they are.
        if (pane.label && (pane.nStyle & SBPS_DISABLED) == 0)
            pane.label->setText(QString::fromStdWString(pane.strText));
    }
    return TRUE;
}

std::wstring CMFCStatusBar::GetPaneText(int nIndex) const
{
    return Valid(nIndex) ? m_panes[static_cast<size_t>(nIndex)].strText : std::wstring();
}

void CMFCStatusBar::GetPaneText(int nIndex, std::wstring& rString) const
{
    rString = GetPaneText(nIndex);
}

void CMFCStatusBar::SetPaneIcon(int nIndex, HICON hIcon, BOOL)
{
    if (!Valid(nIndex))
        return;
    // Just the handle is kept, and SyncPane makes a pixmap from it again at each call, so the icon
    // must stay valid until it is replaced or removed.
    m_panes[static_cast<size_t>(nIndex)].hImage = hIcon;
    SyncPane(nIndex);
}

HICON CMFCStatusBar::GetPaneIcon(int nIndex) const
{
    return Valid(nIndex) ? m_panes[static_cast<size_t>(nIndex)].hImage : nullptr;
}

// Any negative total switches the bar off and brings the label back. A total of 0 leaves it on
// with the range 0 to 0, which QProgressBar shows as a busy indicator. Each call starts again from
// position 0.
void CMFCStatusBar::EnablePaneProgressBar(int nIndex, long nTotal, BOOL bDisplayText, COLORREF, COLORREF, COLORREF)
{
    if (!Valid(nIndex))
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    pane.bProgress = nTotal >= 0;
    pane.nTotal = std::max(nTotal, 0L);
    pane.nCurr = 0;
    pane.bProgressText = bDisplayText != FALSE;
    SyncPane(nIndex);
}

void CMFCStatusBar::SetPaneProgress(int nIndex, long nCurr, BOOL)
{
    if (!Valid(nIndex))
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    if (!pane.bProgress)
        return;
    // nTotal is kept at 0 or above by EnablePaneProgressBar, so the bounds are in order as
    // std::clamp requires. With a total of 50, a position of 80 becomes 50.
    pane.nCurr = std::clamp(nCurr, 0L, pane.nTotal);
    SyncPane(nIndex);
}

long CMFCStatusBar::GetPaneProgress(int nIndex) const
{
    return Valid(nIndex) ? m_panes[static_cast<size_t>(nIndex)].nCurr : 0;
}

BOOL CMFCStatusBar::IsPaneProgressBarEnabled(int nIndex) const
{
    return Valid(nIndex) && m_panes[static_cast<size_t>(nIndex)].bProgress ? TRUE : FALSE;
}

void CMFCStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    if (!Valid(nIndex) || !m_bar)
        return;
    const QWidget* box = m_panes[static_cast<size_t>(nIndex)].box;
    if (!box)
        return;
    // mapTo needs the bar to be an ancestor of the box, which holds as the boxes are inserted into
    // it.
    const QPoint topLeft = box->mapTo(m_bar.data(), QPoint(0, 0));
    *lpRect = CRect(topLeft.x(), topLeft.y(), topLeft.x() + box->width(), topLeft.y() + box->height());
}

QLabel* CMFCStatusBar::GetPaneLabel(int nIndex) const
{
    return Valid(nIndex) ? m_panes[static_cast<size_t>(nIndex)].label.data() : nullptr;
}

void CMFCStatusBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return;
    CStatusCmdUI state(this);
    const auto count = static_cast<UINT>(m_panes.size());
    // A handler may call SetIndicators and shorten the row during the pass, so the current size is
    // tested as well as the count taken at the start.
    for (UINT i = 0; i < count && i < m_panes.size(); ++i) {
        const UINT id = m_panes[i].nID;
        if (id == ID_SEPARATOR)
            continue;
        state.m_nID = id;
        state.m_nIndex = i;
        state.m_nIndexMax = count;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

LRESULT CMFCStatusBar::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Indicators are no commands: a pane without a handler keeps its state.
    OnUpdateCmdUI(GetOwner(), FALSE);
    return 0;
}

void CMFCStatusBar::RebuildWidgets()
{
    if (!m_bar)
        return;
    for (QWidget* child : m_bar->findChildren<QWidget*>(QStringLiteral("kezStatusPane"), Qt::FindDirectChildrenOnly)) {
        m_bar->removeWidget(child);
        delete child;
    }
    for (size_t i = 0; i < m_panes.size(); ++i) {
        Pane& pane = m_panes[i];
        auto* box = new StatusPaneBox;
        pane.icon = box->icon;
        pane.label = box->label;
        pane.progress = box->progress;
        pane.box = box;
        // Matches neither 0 nor 1, so the first SyncPane inserts the box with the stretch its
        // style asks for.
        pane.appliedStretch = -1;
        m_bar->addPermanentWidget(box, 0);
        SyncPane(static_cast<int>(i));
    }
}

void CMFCStatusBar::SyncPane(int nIndex)
{
    if (!Valid(nIndex) || !m_bar)
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    auto* box = dynamic_cast<StatusPaneBox*>(pane.box.data());
    if (!box || !pane.label)
        return;
    const bool stretch = (pane.nStyle & SBPS_STRETCH) != 0;
    if (pane.nStyle & SBPS_NOBORDERS)
        box->setFrameStyle(QFrame::NoFrame);
    else
        box->setFrameStyle(QFrame::Panel | ((pane.nStyle & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken));
    const bool hasIcon = pane.hImage != nullptr;
    if (hasIcon)
        pane.icon->setPixmap(kez::ui::IconFromHandle(pane.hImage).pixmap(16, 16));
    pane.icon->setVisible(hasIcon);
    const bool disabled = (pane.nStyle & SBPS_DISABLED) != 0;
    // Disabling blanks the label alone; the record keeps the text for when the pane is enabled
    // again.
    pane.label->setText(disabled ? QString() : QString::fromStdWString(pane.strText));
    pane.label->setVisible(!pane.bProgress);
    if (pane.progress) {
        pane.progress->setVisible(pane.bProgress);
        // Qt takes int while long may be wider, hence the caps. The range goes first, because
        // QProgressBar ignores a value outside its current range.
        pane.progress->setRange(0, static_cast<int>(std::min(pane.nTotal, 0x7FFFFFFFL)));
        pane.progress->setValue(static_cast<int>(std::min(pane.nCurr, 0x7FFFFFFFL)));
        pane.progress->setTextVisible(pane.bProgressText);
    }
    // A text width of 21 with an icon gives 21 + 6 + 18 = 45.
    const int width = pane.cxText + kPaneMargin + (hasIcon ? 18 : 0);
    if (stretch) {
        box->setMinimumWidth(width);
        // Lifts the maximum that setFixedWidth leaves on a pane that did not stretch before.
        box->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        box->setFixedWidth(width);
    }
    if (pane.appliedStretch != (stretch ? 1 : 0)) {
        // A stretch factor is given on insertion only; the pane keeps its place.
        pane.appliedStretch = stretch ? 1 : 0;
        m_bar->removeWidget(box);
        m_bar->insertPermanentWidget(nIndex, box, pane.appliedStretch);
    }
    // Showing or hiding a part need not resize the box, so no resize event can be relied on to
    // place the parts.
    box->Arrange();
    box->updateGeometry();
    // QStatusBar::removeWidget hides the widget it takes out, so the box must be shown again after
    // a new insertion.
    box->show();
}
