/*
 * Keeps a bounded history of values per series and paints it as line graphs. The host control
 * creates one child window, the graph, and keeps it at the host's size; the values go into the
 * graph object, whose series are keyed by id. Draw maps values to pixel rows and works leftwards
 * from the right edge, after the grid labels have fixed the left margin. Adding values does not
 * repaint, so the owner calls Invalidate on the host afterwards.
 */
#include "gui/controls/HistoryGraphCtrl.h"

#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/WindowDefs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace HistoryGraphCtrl {

namespace {

constexpr int kGridSpacing = 60;
constexpr int kLabelGap = 3;
// Rows are clamped this far outside the window, so every value converts to a pixel row.
constexpr double kFarOutside = 1 << 24;

void ReportFailedAssertion(int line)
{
    KezDebug::ReportError(CVSourceLoc(KEZ_WFILE, line), 1, KezDebug::eFailedAssertion, L"", false);
}

// Reports and then goes on, so the code after a check must still cope with a failed condition.
#define KEZ_GRAPH_ASSERT(condition)                                                                                    \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ReportFailedAssertion(__LINE__);                                                                           \
    } while (false)

// The row of a value on a scale of height h; values outside the scale lie outside.
int RowOf(double value, double minimum, double range, int height)
{
    // The minimum falls on the bottom row and the maximum on row 0. With height 101 and a scale of
    // 0 to 50, the value 25 gives 100 - 25 * 100 / 50 = 50, and 75 gives -50, above the window.
    const double row = (height - 1.0) - (value - minimum) * (height - 1) / range;
    // clamp would pass NaN through, and converting that to int is undefined, so it gets a row far
    // below the window.
    if (std::isnan(row))
        return height + static_cast<int>(kFarOutside);
    return static_cast<int>(std::clamp(row, -kFarOutside, height + kFarOutside));
}

bool IsWhole(double value)
{
    // Values beyond 32 bits never truncate to themselves.
    if (!(std::fabs(value) < 2147483648.0))
        return false;
    return value - static_cast<double>(static_cast<std::int32_t>(value)) == 0.0;
}

} // namespace

// ---- CHistoryDataSeries ----

CHistoryDataSeries::CHistoryDataSeries(const CDataSeries& description) : m_description(description) {}

void CHistoryDataSeries::AddValue(const CDataValue& value, const unsigned int& uiCapacity)
{
    KEZ_GRAPH_ASSERT(uiCapacity >= 2);
    m_values.push_front(std::make_unique<CDataValue>(value));
    if (m_values.size() > uiCapacity)
        m_values.pop_back();
}

void CHistoryDataSeries::SetValue(const CDataValue& value, const std::size_t& index)
{
    if (index >= m_values.size()) {
        ReportFailedAssertion(__LINE__);
        return;
    }
    // The old object is freed here, so a reference that GetValue gave for this index must not be
    // used afterwards.
    m_values[index] = std::make_unique<CDataValue>(value);
}

const CDataValue& CHistoryDataSeries::GetValue(const std::size_t& index) const
{
    KEZ_GRAPH_ASSERT(index < m_values.size());
    return *m_values.at(index);
}

// ---- CWndHistoryBase ----

BEGIN_MESSAGE_MAP(CWndHistoryBase, CWnd)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CWndHistoryBase::OnEraseBkgnd(CDC*)
{
    // TRUE tells the system that the background is done; Draw fills it together with the graph.
    return TRUE;
}

// ---- CWndHistoryGraph ----

BEGIN_MESSAGE_MAP(CWndHistoryGraph, CWndHistoryBase)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWndHistoryGraph::CWndHistoryGraph(const unsigned int& uiCapacity, const unsigned int& uiPixelsPerValue,
                                   const double& dMaximum, const double& dMinimum, const COLORREF& crBackground)
    : m_uiCapacity(uiCapacity), m_uiPixelsPerValue(uiPixelsPerValue), m_crBackground(crBackground),
      m_dMaximum(dMaximum), m_dMinimum(dMinimum)
{
    KEZ_GRAPH_ASSERT(m_dMaximum > m_dMinimum);
}

CWndHistoryGraph::~CWndHistoryGraph() = default;

void CWndHistoryGraph::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Draw(dc, client);
}

void CWndHistoryGraph::OnDestroy()
{
    // The object outlives its window, but its series do not: after this a former id counts as
    // unknown until AddDataSeries adds it again.
    m_mapSeries.clear();
    m_strUnit.clear();
}

void CWndHistoryGraph::AddDataSeries(const CDataSeries& description, const unsigned int& uiId)
{
    auto series = std::make_unique<CHistoryDataSeries>(description);
    if (!m_mapSeries.emplace(uiId, std::move(series)).second)
        ReportFailedAssertion(__LINE__);
}

const CHistoryDataSeries* CWndHistoryGraph::FindSeries(const unsigned int& uiId) const
{
    const auto it = m_mapSeries.find(uiId);
    return it == m_mapSeries.end() ? nullptr : it->second.get();
}

// NaN fails both comparisons and is therefore reported too. The flag is not cleared when the scale
// changes, so no second warning follows.
void CWndHistoryGraph::CheckInRange(const CDataValue& value)
{
    // A measured value off the scale is a fault of the data, not of the program: it is
    // told once per graph as a warning and never closes the console.
    if (m_bRangeReported || (m_dMaximum >= value.m_dValue && value.m_dValue >= m_dMinimum))
        return;
    m_bRangeReported = true;
    KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A value lies outside the graph's scale.", true);
}

void CWndHistoryGraph::AddDataValue(const CDataValue& value, const unsigned int& uiId)
{
    CheckInRange(value);
    const auto it = m_mapSeries.find(uiId);
    if (it == m_mapSeries.end()) {
        ReportFailedAssertion(__LINE__);
        return;
    }
    it->second->AddValue(value, m_uiCapacity);
}

void CWndHistoryGraph::SetDataValue(const CDataValue& value, const std::size_t& index, const unsigned int& uiId)
{
    CheckInRange(value);
    const auto it = m_mapSeries.find(uiId);
    if (it == m_mapSeries.end()) {
        ReportFailedAssertion(__LINE__);
        return;
    }
    it->second->SetValue(value, index);
}

std::size_t CWndHistoryGraph::GetNumberOfValues(const unsigned int& uiId) const
{
    const CHistoryDataSeries* series = FindSeries(uiId);
    if (!series) {
        ReportFailedAssertion(__LINE__);
        return 0;
    }
    return series->GetNumberOfValues();
}

double CWndHistoryGraph::GetOldestValue(const unsigned int& uiId) const
{
    const CHistoryDataSeries* series = FindSeries(uiId);
    if (!series) {
        ReportFailedAssertion(__LINE__);
        return DBL_MAX;
    }
    const std::size_t count = series->GetNumberOfValues();
    return count == 0 ? DBL_MAX : series->GetValue(count - 1).m_dValue;
}

// The check is against the present minimum, so the order matters when both bounds move. Going from
// 0..10 to 20..30, set the maximum first; setting the minimum to 20 first would fail against the
// old maximum of 10.
void CWndHistoryGraph::SetMaximum(const double& dValue)
{
    KEZ_GRAPH_ASSERT(dValue > m_dMinimum);
    m_dMaximum = dValue;
}

void CWndHistoryGraph::SetMinimum(const double& dValue)
{
    KEZ_GRAPH_ASSERT(m_dMaximum > dValue);
    m_dMinimum = dValue;
}

bool CWndHistoryGraph::IsScaled() const
{
    // Two finite bounds can still differ by more than a double holds, which gives infinity. A NaN
    // bound fails the first test.
    const double range = m_dMaximum - m_dMinimum;
    return range > 0.0 && std::isfinite(range);
}

double CWndHistoryGraph::GridValue(unsigned int index) const
{
    // Index 0 is the minimum and the last index the maximum: 5 lines over 0 to 100 are 25 apart,
    // so index 3 is 75. Callers ensure at least 2 lines, which keeps the divisor above 0.
    return m_dMinimum + index * ((m_dMaximum - m_dMinimum) / (m_uiGridLines - 1));
}

std::vector<std::wstring> CWndHistoryGraph::GetGridLabels() const
{
    std::vector<std::wstring> labels;
    if (m_uiGridLines < 2 || !IsScaled())
        return labels;
    // All labels share one number of decimals. Four lines over 0 to 10 include 3.33, so even the
    // labels for 0 and 10 get 2 decimals.
    bool whole = true;
    for (unsigned int i = 0; i < m_uiGridLines && whole; ++i)
        whole = IsWhole(GridValue(i));
    const unsigned int decimals = whole ? 0 : 2;
    labels.reserve(m_uiGridLines);
    for (unsigned int i = 0; i < m_uiGridLines; ++i)
        labels.push_back(L" " + KezUtilities::FormatNumber(GridValue(i), decimals) + m_strUnit);
    return labels;
}

bool CWndHistoryGraph::MakeLabelFont(CDC& dc, CFont& font) const
{
    LOGFONTW logFont;
    bool found = false;
    for (const CWnd* wnd = GetParent(); wnd && !found; wnd = wnd->GetParent()) {
        if (const auto hFont = reinterpret_cast<HFONT>(wnd->SendMessage(WM_GETFONT))) {
            found = CFont::FromHandle(hFont)->GetLogFont(&logFont) != 0;
        }
    }
    if (!found) {
        const CFont* current = dc.GetCurrentFont();
        if (!current || current->GetLogFont(&logFont) == 0)
            return false;
    }
    // Font heights may be negative, and this shrinks either sign towards 0: -20 becomes -18 and 20
    // becomes 18. Sizes below 10 stay, since the integer quotient is 0.
    logFont.lfHeight += logFont.lfHeight / -10;
    return font.CreateFontIndirect(&logFont) != FALSE;
}

void CWndHistoryGraph::Draw(CDC& dc, const CRect& rcClient)
{
    KEZ_GRAPH_ASSERT(m_dMaximum > m_dMinimum);
    const int width = rcClient.right;
    const int height = rcClient.bottom;
    dc.FillSolidRect(CRect(0, 0, width, height), m_crBackground);
    const double range = m_dMaximum - m_dMinimum;
    // Without a positive, finite range no value has a row: grid and series are left out.
    const bool scaled = IsScaled();

    CPen gridPen(PS_SOLID, 1, m_crGrid);
    const COLORREF previousText = dc.SetTextColor(m_crText);
    const int previousBkMode = dc.SetBkMode(TRANSPARENT);
    CFont labelFont;
    CFont* previousFont = MakeLabelFont(dc, labelFont) ? dc.SelectObject(&labelFont) : nullptr;
    CPen* previousPen = dc.SelectObject(&gridPen);

    int margin = 0;
    const unsigned int lines = m_uiGridLines;
    const std::vector<std::wstring> labels = GetGridLabels();
    if (!labels.empty()) {
        std::vector<CRect> boxes(lines);
        int widest = 0;
        for (unsigned int i = 0; i < lines; ++i) {
            boxes[i] = CRect(0, 0, 0, 0);
            // DT_CALCRECT only measures. All labels are measured before any is drawn, because the
            // widest one sets the margin where the lines begin.
            dc.DrawText(labels[i], &boxes[i], DT_CALCRECT | DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            widest = std::max(widest, boxes[i].Width());
        }
        margin = widest + kLabelGap;
        for (unsigned int i = 0; i < lines; ++i) {
            // Rounding in GridValue could move an end line off the window, hence the clamp. The
            // inner max keeps the upper bound from falling below 0 when the height is 0.
            const int y = std::clamp(RowOf(GridValue(i), m_dMinimum, range, height), 0, std::max(height - 1, 0));
            dc.MoveTo(margin, y);
            dc.LineTo(width, y);
            CRect box = boxes[i];
            box.right = widest;
            const int labelHeight = box.Height();
            // The bottom label stands wholly above its line and the top one wholly below, so both
            // stay beside the graph's ends. With 3 lines and a label height of 16 the lift is 16,
            // 8 and 0.
            const auto lift = static_cast<int>(static_cast<std::int64_t>(lines - 1 - i) * labelHeight / (lines - 1));
            box.OffsetRect(0, y - lift);
            dc.DrawText(labels[i], &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        }
    }

    const std::uint64_t total = static_cast<std::uint64_t>(m_uiPixelsPerValue) * m_uiCapacity;
    for (std::uint64_t k = 1; kGridSpacing * k <= total; ++k) {
        const std::int64_t x = width - 1 - static_cast<std::int64_t>(kGridSpacing * k);
        if (x < margin)
            break;
        dc.MoveTo(static_cast<int>(x), 0);
        dc.LineTo(static_cast<int>(x), height);
    }

    if (previousFont)
        dc.SelectObject(previousFont);

    std::vector<CPen> seriesPens;
    // Reserved in full so that adding a pen does not move the one now selected into the device.
    seriesPens.reserve(m_mapSeries.size());
    const CHistoryDataSeries* previousSeries = nullptr;
    for (const auto& [id, series] : m_mapSeries) {
        KEZ_GRAPH_ASSERT(!previousSeries || previousSeries->GetNumberOfValues() == series->GetNumberOfValues());
        previousSeries = series.get();
        if (!scaled)
            continue;
        seriesPens.emplace_back(PS_SOLID, 1, series->GetDescription().m_crColor);
        dc.SelectObject(&seriesPens.back());
        const std::size_t count = series->GetNumberOfValues();
        for (std::size_t j = 0; j < count; ++j) {
            std::int64_t x = width - static_cast<std::int64_t>(m_uiPixelsPerValue) * static_cast<std::int64_t>(j) - 1;
            // The first point left of the margin is pulled onto it with its own row, so the line
            // ends there and not over the labels; the loop then stops.
            x = std::max<std::int64_t>(x, margin);
            const int y = RowOf(series->GetValue(j).m_dValue, m_dMinimum, range, height);
            if (j == 0)
                dc.MoveTo(static_cast<int>(x), y);
            else
                dc.LineTo(static_cast<int>(x), y);
            if (x == margin)
                break;
        }
    }

    // Needed before seriesPens and gridPen go out of scope, since one of their pens is still
    // selected.
    dc.SelectObject(previousPen);
    dc.SetBkMode(previousBkMode);
    dc.SetTextColor(previousText);
}

// ---- CHistoryGraphCtrl ----

const CRuntimeClass CHistoryGraphCtrl::classCHistoryGraphCtrl = {
    "CHistoryGraphCtrl", static_cast<int>(sizeof(CHistoryGraphCtrl)), 0xFFFF, nullptr, nullptr};

const CRuntimeClass* CHistoryGraphCtrl::GetRuntimeClass() const
{
    return &classCHistoryGraphCtrl;
}

BEGIN_MESSAGE_MAP(CHistoryGraphCtrl, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CHistoryGraphCtrl::CHistoryGraphCtrl(const unsigned int& uiCapacity, const unsigned int& uiPixelsPerValue,
                                     const double& dMaximum, const double& dMinimum, const COLORREF& crBackground)
    : m_wndGraph(uiCapacity, uiPixelsPerValue, dMaximum, dMinimum, crBackground)
{
}

CHistoryGraphCtrl::~CHistoryGraphCtrl()
{
    // Done in the body while m_wndGraph is still whole, so its OnDestroy can run on a complete
    // object.
    m_wndGraph.DestroyWindow();
}

BOOL CHistoryGraphCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CHistoryGraphCtrl::OnCreate(LPCREATESTRUCT)
{
    CRect client;
    GetClientRect(&client);
    if (!m_wndGraph.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, kGraphId))
        ReportFailedAssertion(__LINE__);
    // Returning 0 keeps the host even without a graph window; series and values can still be
    // added, as they live in the object. OnSize and Invalidate test the handle for this reason.
    return 0;
}

void CHistoryGraphCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (m_wndGraph.GetSafeHwnd())
        m_wndGraph.MoveWindow(0, 0, cx, cy, TRUE);
}

void CHistoryGraphCtrl::Invalidate(BOOL bErase)
{
    CWnd::Invalidate(bErase);
    if (m_wndGraph.GetSafeHwnd())
        m_wndGraph.Invalidate(bErase);
}

} // namespace HistoryGraphCtrl
