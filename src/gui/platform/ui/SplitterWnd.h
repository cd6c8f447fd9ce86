#pragma once

#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/Gdi.h"

#include <QPointer>

#include <vector>

class QSplitter;

namespace kez::ui {
class SplitterHandle;
} // namespace kez::ui

// A static splitter: a grid of panes (rows by columns, at most 16 each) over splitters
// whose bars the user drags. Each pane is a window made from a run-time class, with the
// id IdFromRowCol; a pane's ideal and minimum sizes come from SetColumnInfo/SetRowInfo
// and RecalcLayout applies them (the last column and row take what is left). Dragging a
// bar starts with StartTracking, which sets the limits the bar stays in; the bars are
// drawn by OnDrawSplitter.
class CSplitterWnd : public CWnd, public CObject
{
    DECLARE_DYNAMIC(CSplitterWnd)

public:
    enum ESplitType
    {
        splitBox,
        splitBar,
        splitIntersection,
        splitBorder
    };
    // Hit-test codes of the bars: vSplitterBar1 + n is the bar below row n, hSplitterBar1
    // + n the bar right of column n.
    enum HitTestValue
    {
        noHit = 0,
        vSplitterBox = 1,
        hSplitterBox = 2,
        bothSplitterBox = 3,
        vSplitterBar1 = 101,
        vSplitterBar15 = 115,
        hSplitterBar1 = 201,
        hSplitterBar15 = 215,
        splitterIntersection1 = 301,
        splitterIntersection225 = 525
    };
    static constexpr int kMaxPanes = 16;

    CSplitterWnd();
    ~CSplitterWnd() override;

    // FALSE for a count outside 1..16, no parent, or a splitter that exists already.
    virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                              UINT nID = AFX_IDW_PANE_FIRST);
    // The pane at (row, col), made from the class; sizeInit is its ideal width and height.
    // FALSE for a position outside the grid, a pane already there, or a class that gives
    // no window.
    virtual BOOL CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    // Null outside the grid or where no pane was made.
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;

    // Out-of-range columns and rows are ignored; negative sizes count as 0.
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    // The current size (the ideal one until the splitter is laid out) and the minimum.
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    virtual void RecalcLayout();

    // The bar's drawing; without a device context the rectangle is invalidated.
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
    // Before a bar moves: the limits (client coordinates) its position stays in.
    virtual void StartTracking(int ht);
    // After a bar was moved by the user.
    virtual void StopTracking(BOOL bAccept) {}

    // For the layer and tests: moves a bar as a drag to the position (client coordinates
    // of the splitter along the bar's axis) would, within the tracking limits.
    void TrackBarTo(int ht, int pos);

    // The bar and gap widths of the platform.
    int m_cxSplitter = 7;
    int m_cySplitter = 7;
    int m_cxSplitterGap = 7;
    int m_cySplitterGap = 7;

protected:
    friend class kez::ui::SplitterHandle;

    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"AfxSplitter"; }

    // The limits of the bar being dragged, set by StartTracking.
    CRect m_rectLimit;
    int m_htTrack = noHit;

private:
    struct Info
    {
        int nIdealSize = 0;
        int nMinSize = 0;
        int nCurSize = -1;
    };
    QSplitter* RowSplitter(int row) const;
    QSplitter* SplitterOfBar(int ht, int* index) const;
    void PlacePanes();
    void ApplySizes();
    void ReadSizes();

    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<Info> m_colInfo;
    std::vector<Info> m_rowInfo;
    std::vector<HWND> m_panes;
    QPointer<QSplitter> m_outer;
    std::vector<QPointer<QSplitter>> m_rows;
};

// The splitter of the resizable kit: panes keep their minimum sizes as the window resizes.
class CResizableSplitterWnd : public CSplitterWnd
{
public:
    CResizableSplitterWnd() = default;
};
