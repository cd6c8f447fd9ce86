/*
 * Shows rows in bands, one per group name, under a single header list. OnInitialUpdate has to run
 * before the first AddRow, because new bands copy their columns from the header list, start below
 * its measured height and use the icons loaded there. AddRow then extends a band or makes one, and
 * keeps the content height equal to the header height plus each band's height less one. WindowProc
 * passes width changes of the header on to the bands. The lists all sit on one content widget
 * inside a QScrollArea, and the control, not the lists, owns the row copies.
 */
#include "gui/controls/VListGroupedCtrl.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataReferenceCounts.h"
#include "base/abstractdata/ADUShort.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Resources.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace {

// The icons of the icon bands, at indexes 0 to 4.
constexpr UINT kIconIds[] = {211, 642, 210, 647, 425};
constexpr int kIconSpacingX = 70;
constexpr int kIconSpacingY = 90;
constexpr std::uint32_t kSizeColumnWidth = 73;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr DWORD kWsExAcceptFiles = 0x00000010;
constexpr DWORD kWsClipSiblings = 0x04000000;
constexpr DWORD kWsClipChildren = 0x02000000;
// The largest extent a window can have.
constexpr std::uint64_t kMaxExtent = 16777215;

// Clamps before the cast, so a large 64-bit sum can't turn into a negative int: 20000000 becomes
// 16777215.
int ToExtent(std::uint64_t value)
{
    return static_cast<int>(std::min(value, kMaxExtent));
}

// The texter decides only how a value is shown. The order uses the plain lesser for every column,
// so a column with a special texter, such as Owner, isn't sorted by its displayed text. The one
// flags argument sets the last three constructor parameters together.
SVListCtrlColumn MakeColumn(std::int32_t id, const wchar_t* name, std::uint32_t width, std::uint32_t alignment,
                            const KezAD::ADTexterBase& texter, bool flags)
{
    const SVListCtrlColumnADInfo text(texter, KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    return SVListCtrlColumn(id, name, width, alignment, false, text, order, false, 0, false, 0, flags, flags, flags);
}

} // namespace

CVListGroupedCtrl::CVListGroupedCtrl()
{
    RegisterWindowClass();
}

bool CVListGroupedCtrl::RegisterWindowClass()
{
    // Each constructor call comes through here, so a class that is already registered counts as
    // success instead of being registered again.
    WNDCLASSW existing;
    if (GetClassInfoW(nullptr, kClassName, &existing))
        return true;
    WNDCLASSW wc;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    return RegisterClassW(&wc) != FALSE;
}

// Caches whatever it finds in m_hFont, so the search up the parents runs only while no font is
// known. A font given through WM_SETFONT replaces the cached one, and a null font given there
// clears it, which makes the next call search again.
HFONT CVListGroupedCtrl::GetControlFont()
{
    if (m_hFont)
        return m_hFont;
    for (CWnd* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent()) {
        if (const auto font = reinterpret_cast<HFONT>(ancestor->SendMessage(WM_GETFONT))) {
            m_hFont = font;
            return m_hFont;
        }
    }
    if (!m_OwnFont.IsCreated())
        m_OwnFont.CreatePointFont(80, L"Tahoma");
    m_hFont = m_OwnFont;
    return m_hFont;
}

CVListGroupedCtrl::~CVListGroupedCtrl()
{
    // Must come before the window is destroyed: it destroys the bands' lists, which are children
    // of this window, and deletes the rows they refer to.
    RemoveAllGroups();
    // The header list goes before the members it needs.
    if (m_hWnd)
        DestroyWindow();
}

QWidget* CVListGroupedCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* area = new QScrollArea(parentWidget);
    area->setFrameShape(QFrame::NoFrame);
    // The content keeps the size SetScrollSizes gives it; with a resizable widget the area would
    // stretch it to the viewport and the scroll range would no longer follow the bands.
    area->setWidgetResizable(false);
    auto* content = new QWidget();
    content->resize(0, 0);
    area->setWidget(content);
    // The scroll area owns the content widget; this pointer only refers to it and must not be
    // deleted.
    m_pContent = content;
    return area;
}

QScrollArea* CVListGroupedCtrl::ScrollArea() const
{
    return qobject_cast<QScrollArea*>(GetWidget());
}

void CVListGroupedCtrl::Adopt(CWnd& list)
{
    QWidget* widget = list.GetWidget();
    if (!widget || !m_pContent)
        return;
    // Qt hides a widget when its parent changes, so the visibility is read first and applied again
    // afterwards. The change also moves the widget to the parent's origin, which is why callers
    // position a list after adopting it.
    const bool visible = (list.GetStyle() & WS_VISIBLE) != 0;
    widget->setParent(m_pContent);
    widget->setVisible(visible);
}

void CVListGroupedCtrl::SetGeometry(CWnd& list, int x, int y, int cx, int cy)
{
    list.SetWindowPos(nullptr, x, y, std::max(cx, 0), std::max(cy, 0), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CVListGroupedCtrl::SetScrollSizes()
{
    if (m_pContent)
        m_pContent->resize(ToExtent(m_ui64ContentWidth), ToExtent(m_ui64ContentHeight));
}

void CVListGroupedCtrl::DefineHeaderColumns()
{
    // Static, because the columns are built from references to these texters and are copied into
    // the header list and each band, so the texters have to outlive this call.
    static const ADTexter<unsigned short, ADTexterDataUserNameFromId> s_owner(ADTexterDataUserNameFromId(0));
    static const ADTexter<unsigned int, ADTexterDataReferencedBy> s_referencedBy;
    static const ADTexter<unsigned int, ADTexterDataLinksInto> s_linksInto;
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    constexpr std::uint32_t left = SVListCtrlColumn::kAlignLeft;
    constexpr std::uint32_t centre = SVListCtrlColumn::kAlignCenter;
    CVListCtrl::ColumnDefinitions columns;
    // Info has to stay first: CreateBand leaves out the first header column, whose place is taken
    // by the icon list, and OnHeaderColumnWidthChanged relies on that shift by one.
    columns.emplace_back(eColInfo, MakeColumn(eColInfo, L"Info", 72, left, plain, false));
    columns.emplace_back(eColName, MakeColumn(eColName, L"Name", 200, left, plain, true));
    columns.emplace_back(eColOwner, MakeColumn(eColOwner, L"Owner", 80, left, s_owner, true));
    columns.emplace_back(eColReferencedBy,
                         MakeColumn(eColReferencedBy, L"Referenced by", 85, centre, s_referencedBy, true));
    columns.emplace_back(eColLinksInto, MakeColumn(eColLinksInto, L"Links into", 85, centre, s_linksInto, true));
    columns.emplace_back(eColPath, MakeColumn(eColPath, L"Path", 500, left, plain, true));
    m_HeaderList.SetColumns(columns);
    m_HeaderList.DisplayAllColumns();
}

void CVListGroupedCtrl::LoadIcons()
{
    int depth = 32;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        depth = screen->depth();
    const UINT colour = depth > 16 ? ILC_COLOR32 : ILC_COLOR24;
    if (!m_Icons.Create(kIconSize, kIconSize, colour | ILC_MASK, 5, 50))
        return;
    // The order of kIconIds fixes each image's index in the list, so a new icon belongs at the end
    // of the array.
    for (const UINT id : kIconIds)
        m_Icons.Add(kez::ui::LoadIconPixmap(id, kIconSize, kIconSize));
}

void CVListGroupedCtrl::OnInitialUpdate()
{
    // The header reaches kListOverhang beyond the content: with the initial width of 1023 it is
    // 21023 wide.
    const int headerWidth = ToExtent(m_ui64ContentWidth + kListOverhang);
    if (m_bInitialized) {
        if (m_HeaderList.GetSafeHwnd()) {
            SetGeometry(m_HeaderList, 0, 0, headerWidth, s_iHeaderHeight);
            m_HeaderList.ModifyStyle(0, LVS_NOSCROLL);
        }
        return;
    }
    m_bInitialized = true;
    if (m_hWnd && !m_HeaderList.GetSafeHwnd()) {
        // Created with an empty rectangle, since the height is known only once the header view
        // exists and can be asked for its size hint. Later controls in the process reuse the
        // height measured first.
        const RECT none{0, 0, 0, 0};
        const DWORD style =
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_ALIGNLEFT | LVS_SHOWSELALWAYS;
        if (m_HeaderList.CreateEx(kWsExAcceptFiles, L"SysListView32", nullptr, style, none, this, kHeaderListId)) {
            Adopt(m_HeaderList);
            m_HeaderList.SetFont(CFont::FromHandle(GetControlFont()));
            // The bands take the header's widths as they are made; it holds no rows to fit.
            m_HeaderList.SetFitColumnsToFirstRows(false);
            DefineHeaderColumns();
            m_HeaderList.SetNotifyColumnWidthChanged(kNotifyColumnWidthChanged);
            if (s_iHeaderHeight == 0) {
                if (const QTableView* view = m_HeaderList.View())
                    s_iHeaderHeight = view->horizontalHeader()->sizeHint().height();
            }
            SetGeometry(m_HeaderList, 0, 0, headerWidth, s_iHeaderHeight);
            // The content starts as the header alone; AddRow adds to this figure and
            // RemoveAllGroups returns to it.
            m_ui64ContentHeight = static_cast<std::uint64_t>(s_iHeaderHeight);
            SetScrollSizes();
            m_HeaderList.ModifyStyle(0, LVS_NOSCROLL);
        }
    }
    LoadIcons();
}

CVListCtrl* CVListGroupedCtrl::GetIconList(const std::wstring& group) const
{
    const auto found = m_mapGroups.find(group);
    return found != m_mapGroups.end() ? found->second.m_pIconList.get() : nullptr;
}

CVListCtrl* CVListGroupedCtrl::GetReportList(const std::wstring& group) const
{
    const auto found = m_mapGroups.find(group);
    return found != m_mapGroups.end() ? found->second.m_pReportList.get() : nullptr;
}

std::uint64_t CVListGroupedCtrl::GetGroupHeight(const std::wstring& group) const
{
    const auto found = m_mapGroups.find(group);
    return found != m_mapGroups.end() ? found->second.m_ui64Height : 0;
}

// Makes both lists of a band at the given top, in the content's coordinates. It doesn't touch the
// map or the content height; AddRow does that after success. On failure the band is reset to empty
// and an icon list already created is destroyed first, so the caller has nothing to undo.
bool CVListGroupedCtrl::CreateBand(SGroup& band, int top, UINT iconId, UINT reportId)
{
    // The bands' lists refer to the control's rows; none of them deletes a row.
    band.m_pIconList = std::make_unique<CVListCtrl>(false);
    band.m_pReportList = std::make_unique<CVListCtrl>(false);
    CVListCtrl& icons = *band.m_pIconList;
    CVListCtrl& report = *band.m_pReportList;
    const int height = static_cast<int>(kNewGroupHeight);

    const RECT iconRect{0, top, kIconListWidth, top + height};
    const DWORD iconStyle = WS_CHILD | WS_VISIBLE | kWsClipSiblings | kWsClipChildren | WS_BORDER | WS_TABSTOP |
                            LVS_ICON | LVS_OWNERDATA | LVS_NOSCROLL | LVS_ALIGNLEFT | LVS_SHOWSELALWAYS;
    if (!icons.Create(L"SysListView32", nullptr, iconStyle, iconRect, this, iconId)) {
        band = SGroup();
        return false;
    }
    Adopt(icons);
    // Placed again because adopting moved the widget. Going to the top of the z-order lets a new
    // band cover the one-pixel overlap with the band above.
    icons.SetWindowPos(&CWnd::wndTop, 0, top, kIconListWidth, height, SWP_NOACTIVATE);
    icons.SetIconSpacing(kIconSpacingX, kIconSpacingY);
    icons.SetBkColor(kWhite);
    icons.SetTextBkColor(kWhite);
    CVListCtrl::ColumnDefinitions sizeColumn;
    sizeColumn.emplace_back(kColSize, MakeColumn(kColSize, L"Size", kSizeColumnWidth, SVListCtrlColumn::kAlignLeft,
                                                 KezAD::GetPlainTexter(), true));
    icons.SetColumns(sizeColumn);
    icons.DisplayAllColumns();
    icons.SetImageList(&m_Icons, LVSIL_NORMAL);

    // Chosen so that the right edge matches the header list's: 1023 + 20000 - 72 = 20951, and
    // starting at 72 it ends at 21023.
    const int reportWidth = ToExtent(m_ui64ContentWidth + kListOverhang - kReportListLeft);
    const RECT reportRect{kReportListLeft, top, kReportListLeft + reportWidth, top + height};
    const DWORD reportStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER |
                              LVS_OWNERDATA | LVS_NOSCROLL | LVS_ALIGNLEFT | LVS_SHOWSELALWAYS;
    if (!report.Create(L"SysListView32", nullptr, reportStyle, reportRect, this, reportId)) {
        icons.DestroyWindow();
        band = SGroup();
        return false;
    }
    Adopt(report);
    report.SetWindowPos(&CWnd::wndTop, kReportListLeft, top, reportWidth, height, SWP_NOACTIVATE);
    report.SetExtendedStyle(report.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    // The band's columns follow the header list's.
    report.SetFitColumnsToFirstRows(false);
    const CVListCtrl::ColumnDefinitions& header = m_HeaderList.GetColumnDefinitions();
    if (header.size() > 1) {
        // Drops the Info column, so header column i is column i - 1 in the band.
        report.SetColumns(CVListCtrl::ColumnDefinitions(header.begin() + 1, header.end()));
        report.DisplayAllColumns();
    }
    if (CKezDbManagerApp* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        report.SetImageList(app->GetCImageListOfTreeIcons(), LVSIL_SMALL);
    CFont* font = CFont::FromHandle(GetControlFont());
    icons.SetFont(font);
    report.SetFont(font);
    return true;
}

// For a known group the row goes to the report list alone, and the band grows when its rows no
// longer fit. For a new group a band is made first, and the row goes into both lists. The copy is
// recorded in m_dequeRows, which is what gets it deleted later.
bool CVListGroupedCtrl::AddRow(const CRow& row, const std::wstring& group)
{
    if (!m_hWnd)
        return false;
    const auto found = m_mapGroups.find(group);
    if (found != m_mapGroups.end()) {
        SGroup& band = found->second;
        if (CRowForVListCtrl* copy = band.m_pReportList->AddRowCopy(row))
            m_dequeRows.push_back(copy);
        const std::uint64_t height =
            static_cast<std::uint64_t>(band.m_pReportList->GetRowHeight()) * band.m_pReportList->GetRowCount();
        // A band never gets lower than kNewGroupHeight. With rows 20 high, four need 80 and change
        // nothing; the fifth needs 100, so the band grows by 15 and those below move down by 15.
        if (height <= kNewGroupHeight || height == band.m_ui64Height)
            return true;
        // The icon widget is a child of the content, so its y is the band's top there and doesn't
        // depend on the scroll position.
        const QWidget* iconWidget = band.m_pIconList->GetWidget();
        const int top = iconWidget ? iconWidget->y() : 0;
        const auto growth = static_cast<std::int64_t>(height) - static_cast<std::int64_t>(band.m_ui64Height);
        const int reportWidth = ToExtent(m_ui64ContentWidth + kListOverhang - kReportListLeft);
        constexpr UINT kMoveOnly = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE;
        constexpr UINT kSizeOnly = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE;
        // Two windows for each group is the upper bound: this band is resized and at most all the
        // others are moved. DeferWindowPos may return a different handle, so each result replaces
        // batch.
        HDWP batch = BeginDeferWindowPos(2 * static_cast<int>(m_mapGroups.size()));
        batch = DeferWindowPos(batch, *band.m_pIconList, nullptr, 0, 0, kIconListWidth, ToExtent(height), kSizeOnly);
        batch = DeferWindowPos(batch, *band.m_pReportList, nullptr, 0, 0, reportWidth, ToExtent(height), kSizeOnly);
        band.m_ui64Height = height;
        m_ui64ContentHeight = static_cast<std::uint64_t>(static_cast<std::int64_t>(m_ui64ContentHeight) + growth);
        // The bands that follow in name order move below it, each overlapping the one above.
        std::int64_t y = static_cast<std::int64_t>(top) + static_cast<std::int64_t>(height) - 1;
        for (auto next = std::next(found); next != m_mapGroups.end(); ++next) {
            const int at = ToExtent(static_cast<std::uint64_t>(std::max<std::int64_t>(y, 0)));
            batch = DeferWindowPos(batch, *next->second.m_pIconList, nullptr, 0, at, 0, 0, kMoveOnly);
            batch = DeferWindowPos(batch, *next->second.m_pReportList, nullptr, kReportListLeft, at, 0, 0, kMoveOnly);
            y += static_cast<std::int64_t>(next->second.m_ui64Height) - 1;
        }
        EndDeferWindowPos(batch);
        SetScrollSizes();
        return true;
    }

    std::uint64_t top = static_cast<std::uint64_t>(s_iHeaderHeight);
    // Each band starts on the last pixel row of the one above. With a header 25 high and two bands
    // of 85, the third starts at 25 + 84 + 84 = 193.
    for (const auto& [name, band] : m_mapGroups)
        top += band.m_ui64Height - 1;
    // Two ids per band, so no two lists share one.
    const auto bandIndex = static_cast<UINT>(m_mapGroups.size());
    // Band ids start at 1001 and 1002, then 1003 and 1004, which keeps them clear of kHeaderListId
    // (1000). They stay unique because groups are only ever removed all together.
    SGroup band;
    if (!CreateBand(band, ToExtent(top), 1001 + 2 * bandIndex, 1002 + 2 * bandIndex))
        return false;
    if (CRowForVListCtrl* copy = band.m_pReportList->AddRowCopy(row)) {
        m_dequeRows.push_back(copy);
        // The icon list gets the same copy, not a second one, and only here, so it keeps showing
        // the group's first row.
        band.m_pIconList->AddRow(copy);
    }
    // The map orders bands by name, while a new one is placed below all the others. When a band
    // grows, AddRow moves the bands that follow it in map order.
    m_mapGroups.emplace(group, std::move(band));
    m_ui64ContentHeight += kNewGroupHeight - 1;
    SetScrollSizes();
    return true;
}

void CVListGroupedCtrl::RemoveAllGroups()
{
    while (!m_mapGroups.empty()) {
        auto last = std::prev(m_mapGroups.end());
        for (CVListCtrl* list : {last->second.m_pIconList.get(), last->second.m_pReportList.get()}) {
            if (!list)
                continue;
            if (list->GetSafeHwnd()) {
                // The lists let go of their rows before their windows go, and the rows are deleted
                // only after the last list is gone, so no list is left pointing at a deleted row.
                list->SetRows(CVListCtrl::Rows(), false, false);
                list->DestroyWindow();
            }
        }
        m_mapGroups.erase(last);
    }
    for (CRow* row : m_dequeRows)
        delete row;
    m_dequeRows.clear();
    m_ui64ContentHeight = static_cast<std::uint64_t>(s_iHeaderHeight);
    SetScrollSizes();
}

// Adds up the header's column widths to get the new content width and gives the changed width to
// the bands. With the defined widths the sum is 1022; widening Name from 200 to 250 makes it 1072
// and sets column 0 of each report list to 250. A change of Info alters only the content width, as
// the bands have no such column.
LRESULT CVListGroupedCtrl::OnHeaderColumnWidthChanged(const NMHEADER& header)
{
    if (!header.pitem || !(header.pitem->mask & HDI_WIDTH) || !m_HeaderList.GetSafeHwnd())
        return 0;
    const int count = m_HeaderList.GetColumnCount();
    if (count == -1 || header.iItem < 0 || header.iItem >= count)
        return 0;
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        // The changed column's width comes from the notification, so the sum doesn't depend on
        // whether the list has already applied it.
        const int width = i == header.iItem ? header.pitem->cxy : m_HeaderList.GetColumnWidth(i);
        total += static_cast<std::uint64_t>(std::max(width, 0));
    }
    if (total == m_ui64ContentWidth)
        return 0;
    if (header.iItem != 0) {
        for (auto& [name, band] : m_mapGroups)
            band.m_pReportList->SetColumnWidth(header.iItem - 1, std::max(header.pitem->cxy, 0));
    }
    m_ui64ContentWidth = total;
    SetScrollSizes();
    return 0;
}

LRESULT CVListGroupedCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The base class handles creation first; returning -1 makes the window's creation fail.
        const LRESULT created = CWnd::WindowProc(message, wParam, lParam);
        if (created == -1 || !RegisterWindowClass())
            return -1;
        return 0;
    }
    case WM_SETFONT: {
        const auto font = reinterpret_cast<HFONT>(wParam);
        // The same font again is ignored. The header list is told of a new one directly, and bands
        // made later get it from GetControlFont.
        if (font != m_hFont) {
            m_hFont = font;
            CWnd::WindowProc(message, wParam, lParam);
            if (m_HeaderList.GetSafeHwnd())
                m_HeaderList.SendMessage(WM_SETFONT, wParam, lParam);
        }
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(GetControlFont());
    default:
        break;
    }
    if (message == WM_NOTIFY && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // The header list passes its header's record on, whose identifier is the header's; the
        // sender tells that it came from the header list.
        const bool fromHeaderList =
            hdr->idFrom == kHeaderListId || (hdr->hwndFrom && hdr->hwndFrom == m_HeaderList.GetSafeHwnd());
        // The record is read as an NMHEADER only once sender and code match, since other
        // notifications carry different structures after the NMHDR.
        if (fromHeaderList && hdr->code == kNotifyColumnWidthChanged)
            return OnHeaderColumnWidthChanged(*reinterpret_cast<const NMHEADER*>(lParam));
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
