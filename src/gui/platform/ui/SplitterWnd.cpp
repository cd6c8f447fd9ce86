/*
 * Builds a pane grid out of nested QSplitters and keeps the wanted, minimum and measured sizes in
 * one record per column and per row. CreateStatic sizes those records and must succeed before
 * CreateView can fill a cell. Layout pushes the ideal sizes into Qt with ApplySizes and then reads
 * back what Qt granted with ReadSizes. A drag runs the other way: the bar's mouse events go
 * through StartTracking and TrackBarTo, which turn the dragged sizes into the new ideals.
 */
#include "gui/platform/ui/SplitterWnd.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSplitter>
#include <QSplitterHandle>

#include <algorithm>
#include <numeric>

namespace kez::ui {

// A splitter whose bars draw and track through the splitter window.
class SplitterWidget : public QSplitter
{
public:
    SplitterWidget(Qt::Orientation orientation, QWidget* parent, CSplitterWnd* owner, bool outer)
        : QSplitter(orientation, parent), m_owner(owner), m_outer(outer)
    {
        // A drag stops at a pane's minimum size instead of folding the pane away.
        setChildrenCollapsible(false);
        setOpaqueResize(true);
    }
    // Called when the splitter window dies before its widget; from then on the bars see a null
    // owner and fall back to Qt's behaviour or do nothing.
    void Detach() { m_owner = nullptr; }
    CSplitterWnd* Owner() const { return m_owner; }
    // moveSplitter is protected in QSplitter, so the owner reaches it through here. Bar index n is
    // the one in front of child n.
    void MoveBar(int pos, int index) { moveSplitter(pos, index); }

protected:
    QSplitterHandle* createHandle() override;

    void resizeEvent(QResizeEvent* event) override
    {
        QSplitter::resizeEvent(event);
        // Only the outer splitter starts a layout. ApplySizes resizes the row splitters itself, so
        // reacting to their resizes as well would re-enter RecalcLayout in the middle of a pass.
        if (m_owner && m_outer)
            m_owner->RecalcLayout();
    }

private:
    CSplitterWnd* m_owner;
    bool m_outer;
};

// One bar, with the state of a drag between press and release. The owner is asked for anew in each
// event, so a splitter window destroyed during a drag is noticed.
class SplitterHandle : public QSplitterHandle
{
public:
    SplitterHandle(Qt::Orientation orientation, SplitterWidget* parent) : QSplitterHandle(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        CSplitterWnd* owner = Owner();
        if (!owner) {
            QSplitterHandle::paintEvent(event);
            return;
        }
        // The painter is wrapped in a CDC so that an override of OnDrawSplitter can draw the bar.
        // The rectangle is in the bar's own coordinates, starting at 0,0.
        QPainter painter(this);
        CDC dc(&painter);
        owner->OnDrawSplitter(&dc, CSplitterWnd::splitBar, CRect(0, 0, width(), height()));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        CSplitterWnd* owner = Owner();
        if (!owner || event->button() != Qt::LeftButton) {
            QSplitterHandle::mousePressEvent(event);
            return;
        }
        // Where inside the bar the press landed, taken off again on each move so the bar does not
        // jump. Pressed 3 pixels into the bar and dragged to 253, the bar's edge goes to 250.
        m_offset = Pick(event->position().toPoint());
        m_ht = HitTest();
        owner->m_htTrack = m_ht;
        // Sets the limits that TrackBarTo clamps to, so it has to run before the first move.
        owner->StartTracking(m_ht);
        m_tracking = true;
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        CSplitterWnd* owner = Owner();
        if (!owner || !m_tracking || !(event->buttons() & Qt::LeftButton))
            return;
        QWidget* splitterWidget = owner->GetWidget();
        // The bar itself moves during the drag, so its local coordinates shift under the mouse;
        // the position is taken relative to the splitter window's widget instead.
        const QPoint inSplitter = splitterWidget->mapFromGlobal(event->globalPosition().toPoint());
        owner->TrackBarTo(m_ht, Pick(inSplitter) - m_offset);
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        CSplitterWnd* owner = Owner();
        if (!owner || !m_tracking) {
            QSplitterHandle::mouseReleaseEvent(event);
            return;
        }
        m_tracking = false;
        // Cleared first, so an override of StopTracking already finds no bar being tracked. The
        // layout comes last and applies the ideals the drag left behind.
        owner->m_htTrack = CSplitterWnd::noHit;
        owner->StopTracking(TRUE);
        owner->RecalcLayout();
        event->accept();
    }

private:
    CSplitterWnd* Owner() const { return static_cast<SplitterWidget*>(splitter())->Owner(); }
    int Pick(const QPoint& point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }
    // Qt numbers a handle like the child behind it and keeps handle 0 hidden, so the first visible
    // bar has index 1. A horizontal splitter's handle 2 gives 201 + 1 = 202, the bar right of
    // column 1.
    int HitTest() const
    {
        QSplitter* parent = splitter();
        const int index = parent->indexOf(const_cast<SplitterHandle*>(this));
        return (orientation() == Qt::Horizontal ? CSplitterWnd::hSplitterBar1 : CSplitterWnd::vSplitterBar1) +
               std::max(index - 1, 0);
    }

    int m_offset = 0;
    int m_ht = CSplitterWnd::noHit;
    bool m_tracking = false;
};

// QSplitter calls this for each child it takes in, which is how its bars become SplitterHandle
// objects. It is defined down here because it needs that class complete.
QSplitterHandle* SplitterWidget::createHandle()
{
    return new SplitterHandle(orientation(), this);
}

} // namespace kez::ui

IMPLEMENT_DYNAMIC(CSplitterWnd, "CSplitterWnd", CObject)

CSplitterWnd::CSplitterWnd() = default;

// The widgets may outlive this object, so each one still alive loses its pointer back; a QPointer
// whose widget is already gone reads as null and is skipped.
CSplitterWnd::~CSplitterWnd()
{
    if (auto* outer = static_cast<kez::ui::SplitterWidget*>(m_outer.data()))
        outer->Detach();
    for (const auto& row : m_rows)
        if (auto* widget = static_cast<kez::ui::SplitterWidget*>(row.data()))
            widget->Detach();
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    if (m_hWnd || !pParentWnd || nRows < 1 || nCols < 1 || nRows > kMaxPanes || nCols > kMaxPanes)
        return FALSE;
    // CreateWidget picks its arrangement of splitters from these counts, so they are set before
    // Create.
    m_nRows = nRows;
    m_nCols = nCols;
    m_colInfo.assign(static_cast<std::size_t>(nCols), Info{});
    m_rowInfo.assign(static_cast<std::size_t>(nRows), Info{});
    m_panes.assign(static_cast<std::size_t>(nRows * nCols), nullptr);
    if (!CWnd::Create(nullptr, nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID)) {
        // With both counts at zero, the range checks elsewhere reject every row and column.
        m_nRows = m_nCols = 0;
        return FALSE;
    }
    return TRUE;
}

// A single row gives one horizontal splitter, a single column one vertical splitter. A grid of 2
// rows by 3 columns gives a vertical outer splitter holding two horizontal ones; being made as its
// children in row order, they become its widgets 0 and 1.
QWidget* CSplitterWnd::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    const bool single = m_nRows == 1;
    auto* outer = new kez::ui::SplitterWidget(single ? Qt::Horizontal : Qt::Vertical, parentWidget, this, true);
    m_outer = outer;
    m_rows.clear();
    if (m_nRows > 1 && m_nCols > 1) {
        for (int row = 0; row < m_nRows; ++row)
            m_rows.emplace_back(new kez::ui::SplitterWidget(Qt::Horizontal, outer, this, false));
    }
    return outer;
}

// Without row splitters the outer one answers for whatever row is asked; otherwise a row out of
// range gives null.
QSplitter* CSplitterWnd::RowSplitter(int row) const
{
    if (m_rows.empty())
        return m_outer.data();
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(row)].data() : nullptr;
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                              CCreateContext* pContext)
{
    if (!m_hWnd || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || !pViewClass)
        return FALSE;
    if (GetPane(row, col))
        return FALSE;
    CObject* object = pViewClass->CreateObject();
    // A class that does not derive from CWnd gives null here, and the object it made is deleted
    // again.
    auto* pWnd = dynamic_cast<CWnd*>(object);
    if (!pWnd) {
        delete object;
        return FALSE;
    }
    CCreateContext context;
    // Copied, so that setting the view class below leaves the caller's context unchanged.
    if (pContext)
        context = *pContext;
    context.m_pNewViewClass = pViewClass;
    if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, sizeInit.cx, sizeInit.cy), this,
                      static_cast<UINT>(IdFromRowCol(row, col)), &context))
        return FALSE; // a failed view may have deleted itself: not touched again
    // Cells are stored row by row: with 3 columns, row 1 and column 2 land in slot 5. The handle
    // is kept rather than the pointer, and GetPane looks the window up each time.
    m_panes[static_cast<std::size_t>(row * m_nCols + col)] = pWnd->m_hWnd;
    // The record belongs to the whole column, so the view created last in a column decides its
    // ideal width, also over an earlier SetColumnInfo. The minimum is left as it was. Rows work
    // the same way with the height.
    m_colInfo[static_cast<std::size_t>(col)].nIdealSize = std::max<int>(sizeInit.cx, 0);
    m_rowInfo[static_cast<std::size_t>(row)].nIdealSize = std::max<int>(sizeInit.cy, 0);
    PlacePanes();
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols)
        return nullptr;
    return CWnd::FromHandlePermanent(m_panes[static_cast<std::size_t>(row * m_nCols + col)]);
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const
{
    // The test of pWnd keeps a null window from matching an empty cell. The outputs are written
    // only on a match.
    for (int row = 0; pWnd && row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            if (GetPane(row, col) == pWnd) {
                if (pRow)
                    *pRow = row;
                if (pCol)
                    *pCol = col;
                return TRUE;
            }
        }
    }
    return FALSE;
}

// Runs after each new view and inserts all existing panes again, because views may be created in
// any order; insertWidget moves a widget that is already in the splitter.
void CSplitterWnd::PlacePanes()
{
    for (int row = 0; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            CWnd* pane = GetPane(row, col);
            if (!pane || !pane->GetWidget())
                continue;
            QSplitter* splitter = m_rows.empty() ? m_outer.data() : RowSplitter(row);
            if (!splitter)
                continue;
            // Index among the panes already made before this one in its splitter.
            int index = 0;
            // With columns 0 and 2 made, column 2 sits at index 1; once column 1 exists it moves
            // to 2. Using the column number directly would be wrong while cells are still empty.
            if (m_rows.empty() && m_nRows == 1) {
                for (int c = 0; c < col; ++c)
                    index += GetPane(0, c) ? 1 : 0;
            } else if (m_rows.empty()) {
                for (int r = 0; r < row; ++r)
                    index += GetPane(r, 0) ? 1 : 0;
            } else {
                for (int c = 0; c < col; ++c)
                    index += GetPane(row, c) ? 1 : 0;
            }
            splitter->insertWidget(index, pane->GetWidget());
            splitter->setCollapsible(splitter->indexOf(pane->GetWidget()), false);
        }
    }
    RecalcLayout();
}

// Only records the sizes; they take effect at the next RecalcLayout.
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    if (col < 0 || col >= m_nCols)
        return;
    Info& info = m_colInfo[static_cast<std::size_t>(col)];
    info.nIdealSize = std::max(cxIdeal, 0);
    info.nMinSize = std::max(cxMin, 0);
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (row < 0 || row >= m_nRows)
        return;
    Info& info = m_rowInfo[static_cast<std::size_t>(row)];
    info.nIdealSize = std::max(cyIdeal, 0);
    info.nMinSize = std::max(cyMin, 0);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    if (col < 0 || col >= m_nCols) {
        cxCur = cxMin = 0;
        return;
    }
    const Info& info = m_colInfo[static_cast<std::size_t>(col)];
    // A current size of -1 means not measured yet, while 0 is a real measurement.
    cxCur = info.nCurSize >= 0 ? info.nCurSize : info.nIdealSize;
    cxMin = info.nMinSize;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    if (row < 0 || row >= m_nRows) {
        cyCur = cyMin = 0;
        return;
    }
    const Info& info = m_rowInfo[static_cast<std::size_t>(row)];
    cyCur = info.nCurSize >= 0 ? info.nCurSize : info.nIdealSize;
    cyMin = info.nMinSize;
}

namespace {

// The ideal sizes with the last pane taking what is left of the total.
QList<int> LaidOut(const std::vector<int>& ideals, const std::vector<int>& mins, int total)
{
    QList<int> sizes;
    int used = 0;
    // The last ideal is never used. Ideals 100, 50, 80 with minimums 20, 60, 30 and a total of 300
    // give 100, 60 and 140. With a total of 170 the last gets its minimum of 30, and Qt shrinks
    // the sum of 190 to fit.
    for (std::size_t i = 0; i + 1 < ideals.size(); ++i) {
        const int size = std::max(ideals[i], mins[i]);
        sizes.append(size);
        used += size;
    }
    if (!ideals.empty())
        sizes.append(std::max(total - used, mins.back()));
    return sizes;
}

} // namespace

void CSplitterWnd::ApplySizes()
{
    // infos and panes run in parallel by index; cells without a window are left out of both size
    // lists.
    const auto layoutOne = [](QSplitter* splitter, const std::vector<Info>& infos, const std::vector<CWnd*>& panes) {
        if (!splitter)
            return;
        std::vector<int> ideals;
        std::vector<int> mins;
        for (std::size_t i = 0; i < panes.size(); ++i) {
            if (!panes[i] || !panes[i]->GetWidget())
                continue;
            ideals.push_back(infos[i].nIdealSize);
            mins.push_back(infos[i].nMinSize);
            // Handed to Qt as well, so that dragging and window resizing respect the minimum
            // between layouts.
            if (splitter->orientation() == Qt::Horizontal)
                panes[i]->GetWidget()->setMinimumWidth(infos[i].nMinSize);
            else
                panes[i]->GetWidget()->setMinimumHeight(infos[i].nMinSize);
        }
        // If the splitter's children do not match the panes found, the sizes would go to the wrong
        // widgets, so nothing is set.
        if (ideals.empty() || static_cast<int>(ideals.size()) != splitter->count())
            return;
        const int extent = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
        const int handles = splitter->handleWidth() * (splitter->count() - 1);
        // The bars take part of the extent: 614 pixels with three panes and bars of 7 leave 600
        // for the panes.
        const int total = extent - handles;
        if (total <= 0)
            return;
        splitter->setSizes(LaidOut(ideals, mins, total));
    };
    if (m_nRows == 1) {
        std::vector<CWnd*> panes;
        for (int col = 0; col < m_nCols; ++col)
            panes.push_back(GetPane(0, col));
        layoutOne(m_outer.data(), m_colInfo, panes);
        return;
    }
    std::vector<CWnd*> rowPanes;
    for (int row = 0; row < m_nRows; ++row)
        rowPanes.push_back(m_rows.empty() ? GetPane(row, 0) : nullptr);
    if (m_rows.empty()) {
        layoutOne(m_outer.data(), m_rowInfo, rowPanes);
        return;
    }
    // Rows of the outer splitter are the row splitters themselves.
    {
        std::vector<int> ideals;
        std::vector<int> mins;
        for (const Info& info : m_rowInfo) {
            ideals.push_back(info.nIdealSize);
            mins.push_back(info.nMinSize);
        }
        // m_outer is used without a check because RecalcLayout returns early when it is null.
        const int total = m_outer->height() - m_outer->handleWidth() * (m_outer->count() - 1);
        if (total > 0 && m_outer->count() == m_nRows)
            m_outer->setSizes(LaidOut(ideals, mins, total));
    }
    for (int row = 0; row < m_nRows; ++row) {
        std::vector<CWnd*> panes;
        for (int col = 0; col < m_nCols; ++col)
            panes.push_back(GetPane(row, col));
        // Each row gets the same column records, which keeps the columns aligned from row to row.
        layoutOne(RowSplitter(row), m_colInfo, panes);
    }
}

void CSplitterWnd::ReadSizes()
{
    const auto readOne = [](QSplitter* splitter, std::vector<Info>& infos) {
        if (!splitter)
            return;
        const int extent = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
        // Before the splitter has an extent or all of its panes, its sizes mean nothing, and the
        // earlier measurements stay.
        if (extent <= 0 || splitter->count() != static_cast<int>(infos.size()))
            return;
        const QList<int> sizes = splitter->sizes();
        for (std::size_t i = 0; i < infos.size() && i < static_cast<std::size_t>(sizes.size()); ++i)
            infos[i].nCurSize = sizes[static_cast<qsizetype>(i)];
    };
    if (m_nRows == 1) {
        readOne(m_outer.data(), m_colInfo);
    } else {
        readOne(m_outer.data(), m_rowInfo);
        // The rows share one set of column records, so row 0 stands for all of them.
        if (!m_rows.empty())
            readOne(RowSplitter(0), m_colInfo);
    }
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_outer)
        return;
    // Applied before reading, since Qt may grant other sizes than those asked for.
    ApplySizes();
    ReadSizes();
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    if (!pDC) {
        InvalidateRect(&rect, FALSE);
        return;
    }
    switch (nType) {
    case splitBorder:
        pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
    case splitBox:
    case splitBar:
    case splitIntersection:
        pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
        break;
    }
}

// Finds the splitter and Qt bar index for a hit code. Code 202 with 3 columns means column 1 and
// index 2, the child behind the bar. A code past the last inner bar gives null and leaves index
// alone. In a grid, row 0 answers for the column bars.
QSplitter* CSplitterWnd::SplitterOfBar(int ht, int* index) const
{
    if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        const int col = ht - hSplitterBar1;
        if (col + 1 >= m_nCols)
            return nullptr;
        *index = col + 1;
        return m_nRows == 1 ? m_outer.data() : RowSplitter(0);
    }
    if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        const int row = ht - vSplitterBar1;
        if (row + 1 >= m_nRows)
            return nullptr;
        *index = row + 1;
        return m_outer.data();
    }
    return nullptr;
}

void CSplitterWnd::StartTracking(int ht)
{
    CRect client;
    GetClientRect(&client);
    m_rectLimit = client;
    int index = 0;
    QSplitter* splitter = SplitterOfBar(ht, &index);
    if (!splitter)
        return;
    // The bar stays between the far edges of the two panes it separates.
    QWidget* before = splitter->widget(index - 1);
    QWidget* after = splitter->widget(index);
    if (splitter->orientation() == Qt::Horizontal) {
        if (before)
            m_rectLimit.left = before->geometry().left();
        // right() is the last pixel inside the pane, hence the + 1, and the position is the bar's
        // leading edge, hence the bar width taken off. A pane ending at pixel 399 with a bar of 7
        // gives a limit of 393.
        if (after)
            m_rectLimit.right = after->geometry().right() + 1 - splitter->handleWidth();
    } else {
        if (before)
            m_rectLimit.top = before->geometry().top();
        if (after)
            m_rectLimit.bottom = after->geometry().bottom() + 1 - splitter->handleWidth();
    }
}

// Uses the limits of the latest StartTracking, which must have been called for the same bar.
void CSplitterWnd::TrackBarTo(int ht, int pos)
{
    int index = 0;
    QSplitter* splitter = SplitterOfBar(ht, &index);
    if (!splitter)
        return;
    const bool columns = splitter->orientation() == Qt::Horizontal;
    const int low = columns ? m_rectLimit.left : m_rectLimit.top;
    const int high = columns ? m_rectLimit.right : m_rectLimit.bottom;
    // std::clamp requires low not to exceed high, which can happen when the panes are narrower
    // than the bar.
    if (high >= low)
        pos = std::clamp(pos, low, high);
    const auto move = [pos, index](QSplitter* target) {
        if (target)
            static_cast<kez::ui::SplitterWidget*>(target)->MoveBar(pos, index);
    };
    // A column bar in a grid runs through all the rows, so each row splitter moves by the same
    // amount; otherwise the columns would drift apart.
    if (columns && !m_rows.empty()) {
        for (const auto& row : m_rows)
            move(row.data());
    } else {
        move(splitter);
    }
    // The dragged sizes become the ideal ones, as the next layout keeps them.
    ReadSizes();
    // Only the dragged direction changes its ideals; sizes not measured yet keep theirs.
    std::vector<Info>& infos = columns ? m_colInfo : m_rowInfo;
    for (Info& info : infos)
        if (info.nCurSize >= 0)
            info.nIdealSize = info.nCurSize;
}
