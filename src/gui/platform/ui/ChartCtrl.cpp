/*
 * Shows a pie chart in a window whose drawing comes from a library loaded at run time. Creating
 * the widget loads that library once for the whole process and asks its entry point for a view; if
 * that yields no entry point, a label with the reason stands in the chart's place. The setters and
 * the point and text lists only change members, so a change reaches the screen at the next
 * Refresh, which copies the state into a drawing and hands it to the view. Pop-up texts go the
 * other way, from the view through a callback to the parent window.
 */
#include "gui/platform/ui/ChartCtrl.h"

#include "base/platform/win/SharedLibrary.h"
#include "gui/platform/ui/ChartModule.h"
#include "gui/platform/ui/Gdi.h"

#include <QLabel>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if !defined(KEZ_CHART_MODULE_BUILT) || !defined(KEZ_CHART_MODULE_INSTALLED)
#error "KEZ_CHART_MODULE_BUILT names the chart module in the build tree, KEZ_CHART_MODULE_INSTALLED below the prefix"
#endif

namespace {

// The result of the one load attempt, shared by the chart controls. The library object stays here
// because make points into its code.
struct SChartModule
{
    kez::ui::MakeChartViewFunction make = nullptr;
    std::unique_ptr<kez::win::CSharedLibrary> library;
    QString problem;
};

// The chart module, loaded once and kept: from the installation the program is part of (the
// program in <prefix>/bin), else where the build made it.
const SChartModule& ChartModule()
{
    static SChartModule module;
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<std::filesystem::path> candidates;
        std::error_code error;
        // With the program at /opt/kez/bin/app, taking the parent path twice gives /opt/kez, to
        // which the installed module's path is added. If the link cannot be read, only the build
        // path is tried.
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error)
            candidates.push_back(program.parent_path().parent_path() / KEZ_CHART_MODULE_INSTALLED);
        candidates.emplace_back(KEZ_CHART_MODULE_BUILT);
        std::string problem = "the chart module is not at " + candidates.front().string();
        if (candidates.size() > 1)
            problem += " nor at " + candidates.back().string();
        for (const std::filesystem::path& file : candidates) {
            if (!std::filesystem::exists(file, error))
                continue;
            auto library = std::make_unique<kez::win::CSharedLibrary>(file.string());
            std::string message;
            // A file that exists but does not load replaces the "not at" text with the loader's
            // message, and the next candidate still gets its turn.
            if (!library->Load(message)) {
                problem = message;
                continue;
            }
            module.make = reinterpret_cast<kez::ui::MakeChartViewFunction>(library->Entry(kez::ui::kChartModuleEntry));
            module.library = std::move(library);
            return;
        }
        module.problem = QString::fromStdString(problem);
    });
    return module;
}

} // namespace

CChartCtrl::~CChartCtrl()
{
    // Done here, while virtual calls still reach this class, rather than left to the base
    // destructor.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CChartCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"ChartCtrl", L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

QWidget* CChartCtrl::CreateWidget(const CREATESTRUCT&, QWidget* parentWidget)
{
    const SChartModule& module = ChartModule();
    if (!module.make) {
        auto* label = new QLabel(QStringLiteral("The chart cannot be drawn: ") + module.problem, parentWidget);
        label->setWordWrap(true);
        m_widget = label;
        m_view = nullptr;
        return label;
    }
    m_view = module.make(parentWidget);
    m_widget = m_view->Widget();
    Refresh();
    return m_widget;
}

bool CChartCtrl::SetChartType(int nType)
{
    if (nType != eChartPie && nType != eChart3DPie)
        return false;
    m_nType = nType;
    return true;
}

// The depth counts only for eChart3DPie: a depth of 28 gives a border of 1.0 + 28 / 14 = 3.0.
void CChartCtrl::Set3DPieParams(double dAngle, double dDepth)
{
    m_dPieAngle = dAngle;
    m_dPieDepth = dDepth;
}

void CChartCtrl::SetBackgroundColor(COLORREF color)
{
    m_background = color;
}

void CChartCtrl::SetBackgroundBrush(HBRUSH hBrush)
{
    if (!hBrush)
        return;
    // The handle is kept for any brush that is not null, but a hollow one has no colour to give,
    // so m_background stays.
    m_hBackgroundBrush = hBrush;
    if (const CBrush* brush = CBrush::FromHandle(hBrush); brush && !brush->IsHollow())
        m_background = brush->GetColor();
}

const CChartCtrl::SChartPoint* CChartCtrl::GetPoint(std::size_t index) const
{
    return index < m_points.size() ? &m_points[index] : nullptr;
}

QChart* CChartCtrl::GetChart() const
{
    // m_widget turns null when Qt deletes the widget, and the view goes with it, so m_widget is
    // tested before m_view is used.
    return m_widget && m_view ? m_view->Chart() : nullptr;
}

std::wstring CChartCtrl::GetPopupText(std::size_t index) const
{
    std::wstring text;
    const SChartPoint* point = GetPoint(index);
    CWnd* parent = GetParent();
    // SendMessage returns after the parent has answered, so lending it the address of the local
    // string and of the stored point is enough.
    if (point && parent && parent->GetSafeHwnd())
        parent->SendMessage(kMsgGetPopupText, reinterpret_cast<WPARAM>(point), reinterpret_cast<LPARAM>(&text));
    return text;
}

void CChartCtrl::Refresh()
{
    if (!m_widget || !m_view)
        return;
    kez::ui::SChartDrawing drawing;
    drawing.background = ToQColor(m_background);
    drawing.legend = m_bLegend;
    QStringList lines;
    if (m_bTexts) {
        for (const std::wstring& text : m_texts)
            lines << QString::fromStdWString(text);
    }
    drawing.title = lines.join(QLatin1Char('\n'));
    drawing.labels = m_bLabels;
    // A pie with depth is drawn flat: its depth shows as a thicker slice border.
    drawing.border = m_nType == eChart3DPie ? 1.0 + m_dPieDepth / 14.0 : 1.0;
    drawing.slices.reserve(m_points.size());
    for (const SChartPoint& point : m_points)
        drawing.slices.push_back({QString::fromStdWString(point.strLabel), point.dValue, ToQColor(point.color)});
    // The view calls this later, on hovering, so it captures the control and looks the point up by
    // index then.
    drawing.popupText = [this](std::size_t index) { return QString::fromStdWString(GetPopupText(index)); };
    m_view->Draw(drawing);
}
