#pragma once

#include "base/platform/win/RuntimeClass.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Wnd.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A chart of the recent history of measured values: the newest value of every series at
// the right edge, each older one a fixed number of pixels further left, on a fixed scale
// between a minimum and a maximum. The owner adds values and asks for a repaint; the
// control never polls or scrolls by itself. GUI thread only.
namespace HistoryGraphCtrl {

class CDataValue
{
public:
    CDataValue() = default;
    explicit CDataValue(double dValue) : m_dValue(dValue) {}
    CDataValue(const CDataValue&) = default;
    CDataValue& operator=(const CDataValue&) = default;
    virtual ~CDataValue() = default;

    double m_dValue = 0.0;
};

// What the owner tells of a series when adding it.
class CDataSeries
{
public:
    CDataSeries() = default;
    explicit CDataSeries(COLORREF crColor) : m_crColor(crColor) {}
    CDataSeries(const CDataSeries&) = default;
    CDataSeries& operator=(const CDataSeries&) = default;
    virtual ~CDataSeries() = default;

    COLORREF m_crColor = 0;
};

// The values of one series, newest first: index 0 is the value added last.
class CHistoryDataSeries
{
public:
    explicit CHistoryDataSeries(const CDataSeries& description);
    CHistoryDataSeries(const CHistoryDataSeries&) = delete;
    CHistoryDataSeries& operator=(const CHistoryDataSeries&) = delete;
    virtual ~CHistoryDataSeries() = default;

    // A capacity below 2 is a failed check and still applied: after the new value goes
    // in front, at most one value is dropped at the back when more than the capacity are
    // held.
    void AddValue(const CDataValue& value, const unsigned int& uiCapacity);
    // An index not below the number of values is a failed check and changes nothing.
    void SetValue(const CDataValue& value, const std::size_t& index);
    // An index not below the number of values is a failed check, then std::out_of_range.
    const CDataValue& GetValue(const std::size_t& index) const;
    std::size_t GetNumberOfValues() const { return m_values.size(); }
    const CDataSeries& GetDescription() const { return m_description; }

private:
    CDataSeries m_description;
    std::deque<std::unique_ptr<CDataValue>> m_values;
};

// Paints its whole client area itself, so erasing the background does nothing.
class CWndHistoryBase : public CWnd
{
protected:
    BOOL OnEraseBkgnd(CDC* pDC);

    DECLARE_MESSAGE_MAP()
};

class CWndHistoryGraph : public CWndHistoryBase
{
public:
    // A maximum not above the minimum is a failed check; construction goes on.
    CWndHistoryGraph(const unsigned int& uiCapacity, const unsigned int& uiPixelsPerValue, const double& dMaximum,
                     const double& dMinimum, const COLORREF& crBackground);
    ~CWndHistoryGraph() override;

    // A second series under an id is a failed check; the first one stays.
    void AddDataSeries(const CDataSeries& description, const unsigned int& uiId);
    // A value outside minimum .. maximum is reported and kept; an id without a series
    // is a failed check and the value is dropped.
    void AddDataValue(const CDataValue& value, const unsigned int& uiId);
    void SetDataValue(const CDataValue& value, const std::size_t& index, const unsigned int& uiId);
    // 0 for an id without a series (a failed check).
    std::size_t GetNumberOfValues(const unsigned int& uiId) const;
    // The oldest value kept; DBL_MAX for a series without values or an unknown id.
    double GetOldestValue(const unsigned int& uiId) const;
    // Set even when the check against the other bound fails.
    void SetMaximum(const double& dValue);
    void SetMinimum(const double& dValue);
    double GetMaximum() const { return m_dMaximum; }
    double GetMinimum() const { return m_dMinimum; }
    const CHistoryDataSeries* FindSeries(const unsigned int& uiId) const;

    // The labels of the horizontal grid lines, bottom first; none below 2 lines or
    // without a positive range.
    std::vector<std::wstring> GetGridLabels() const;
    // Paints background, grids, labels and series into the client rectangle.
    void Draw(CDC& dc, const CRect& rcClient);

    unsigned int m_uiCapacity;
    unsigned int m_uiPixelsPerValue;
    // Labelled horizontal lines, bottom and top included; fewer than 2 draw none.
    unsigned int m_uiGridLines = 0;
    COLORREF m_crBackground;
    // Until the owner sets them, the console's own grid and label colours.
    COLORREF m_crGrid = RGB(101, 104, 107);
    COLORREF m_crText = RGB(172, 174, 175);
    std::wstring m_strUnit;

protected:
    void OnPaint();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // The first font of the owner chain, else the device's, with its height a tenth less.
    bool MakeLabelFont(CDC& dc, CFont& font) const;
    void CheckInRange(const CDataValue& value);
    bool IsScaled() const;
    double GridValue(unsigned int index) const;

    std::map<unsigned int, std::unique_ptr<CHistoryDataSeries>> m_mapSeries;
    double m_dMaximum;
    double m_dMinimum;
    bool m_bRangeReported = false;
};

// The host window: it holds the graph window (control id 101) over its whole client area.
class CHistoryGraphCtrl : public CWnd
{
public:
    CHistoryGraphCtrl(const unsigned int& uiCapacity, const unsigned int& uiPixelsPerValue, const double& dMaximum,
                      const double& dMinimum, const COLORREF& crBackground);
    ~CHistoryGraphCtrl() override;

    static const CRuntimeClass classCHistoryGraphCtrl;
    virtual const CRuntimeClass* GetRuntimeClass() const;

    // With the client-edge extended style, no text, at rect in the parent's client area.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Invalidates the control and the graph window with the erase flag.
    virtual void Invalidate(BOOL bErase = TRUE);

    static constexpr UINT kGraphId = 101;
    CWndHistoryGraph m_wndGraph;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    using CWnd::Create;
};

} // namespace HistoryGraphCtrl
