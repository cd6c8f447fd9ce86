/*
 * Column handling, painting answers and parent notifications of an owner-data list. Definitions
 * live in m_vecColumns; two maps point into it, one for the defined columns and one for those that
 * have a list column, and each list column carries its definition's id as its sub-item. Widths are
 * written both to the list and to the definition, so a column that is hidden or removed can come
 * back as it was. Automatic fits are queued, run once the view is visible, and stop when the user
 * drags a column edge. Cell text and images are made on request from the row store.
 */
#include "gui/controls/VListCtrl.h"

#include "gui/platform/ui/HeaderView.h"

#include "gui/controls/RowFilesImages.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/win/Messages.h"
#include "base/utilities/KezDebug.h"
#include "gui/platform/ui/ListIconView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMetaObject>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <functional>
#include <utility>

namespace {

// Room the header leaves around its text, and the width of a column without a name.
constexpr int kHeaderTextMargin = 10;
constexpr int kEmptyNameWidth = 60;
// Room for the sort mark right of a sort key's header text.
constexpr int kSortMarkWidth = 24;
// A renamed sort key's header text gets at most this many further characters.
constexpr std::size_t kSortSuffixMax = 20;
// The size type of WM_SIZE for a minimised window.
constexpr WPARAM kListSizeMinimized = 1;

// An alignment other than centre or right, unknown values included, gives left.
int ColumnFormat(std::uint32_t alignment)
{
    switch (alignment) {
    case SVListCtrlColumn::kAlignCenter:
        return LVCFMT_CENTER;
    case SVListCtrlColumn::kAlignRight:
        return LVCFMT_RIGHT;
    default:
        return LVCFMT_LEFT;
    }
}

// Widths past INT_MAX would read as the list's automatic-size codes.
int ToListWidth(std::uint32_t width)
{
    // Without the bound 0xFFFFFFFF would turn into -1, which is LVSCW_AUTOSIZE; with it the list
    // gets 2147483647.
    return static_cast<int>(std::min<std::uint32_t>(width, INT_MAX));
}

// Tells of the view's being shown.
class CShowWatcher : public QObject
{
public:
    explicit CShowWatcher(std::function<void()> onShow) : m_onShow(std::move(onShow)) {}

    // Runs the callback before the view has handled its own show event, so the callback should
    // queue work instead of measuring at once. The event is passed on, not consumed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_onShow();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onShow;
};

// bufferSize counts the terminator: a buffer of 5 given "Columns" receives "Colu" and the closing
// null. A null or empty buffer is left alone.
void CopyTruncated(const std::wstring& text, LPWSTR buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return;
    const auto count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(bufferSize - 1));
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = L'\0';
}

} // namespace

CVListCtrl::CVListCtrl(bool ownsRows) : m_bOwnsRows(ownsRows)
{
    // The maps and the sort keys hold pointers into this vector. Reserving the full capacity here
    // means that adding up to kMaxColumns definitions never reallocates and never leaves those
    // pointers dangling.
    m_vecColumns.reserve(kMaxColumns);
    kez::controls::InstallRowFileImages();
}

CVListCtrl::~CVListCtrl()
{
    // The background sort ends first, its thread waited for, before the rows it was started for
    // are deleted.
    CancelBackgroundSort();
    DeleteAllRows(false, false);
    m_pToolTipText.reset();
    if (m_pHeaderMenu)
        m_pHeaderMenu->DestroyMenu();
}

// Builds the view, then hooks up what needs it: the show watcher that starts a waiting fit, and
// the scroll bars of both the report and the icon view.
QWidget* CVListCtrl::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    QWidget* widget = CListCtrl::CreateWidget(cs, parentWidget);
    if (QTableView* view = View()) {
        // Rows given while the list was hidden are measured once it shows.
        m_pFitContext = std::make_unique<CShowWatcher>([this] {
            if (m_bFitColumnsPending && m_bFitDue)
                QueueColumnFits();
        });
        view->installEventFilter(m_pFitContext.get());
        // Replacing the context drops any fit still queued on the old one. Left set, the flag
        // would make QueueColumnFits believe that one is still coming and refuse all later ones.
        m_bFitQueued = false;
        // The parent hears of a scroll after the view has moved, as after WM_HSCROLL and
        // WM_VSCROLL; programmatic scrolls are not the user's and are not reported.
        auto connectBar = [this, view](QScrollBar* bar, bool horizontal) {
            QObject::connect(bar, &QScrollBar::actionTriggered, view, [this, view, horizontal](int) {
                // actionTriggered fires before the bar takes its new value, so the report is
                // queued to reach the parent after the move.
                QMetaObject::invokeMethod(
                    view, [this, horizontal] { OnViewScrolled(horizontal); }, Qt::QueuedConnection);
            });
        };
        connectBar(view->horizontalScrollBar(), true);
        connectBar(view->verticalScrollBar(), false);
        if (QAbstractItemView* icons = IconView()) {
            connectBar(icons->horizontalScrollBar(), true);
            connectBar(icons->verticalScrollBar(), false);
        }
    }
    return widget;
}

// The base class goes first, so the appearance is set on a window that already exists. A WM_CREATE
// answered with -1 means the creation failed and gets no appearance.
LRESULT CVListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
    if (message == WM_CREATE && result != -1)
        InitializeAppearance();
    else if (message == WM_SIZE && wParam != kListSizeMinimized && (!m_setFillColumns.empty() || m_bFitColumnsPending))
        QueueColumnFits();
    return result;
}

// Horizontal scrolls are reported only while synchronised scrolling is on; vertical ones depend on
// their notification code alone.
void CVListCtrl::OnViewScrolled(bool horizontal)
{
    if (horizontal) {
        if (m_bSyncHorizontalScrolling)
            NotifyParent(m_uiNotifyHScroll, 0);
    } else {
        NotifyParent(m_uiNotifyVScroll, 0);
    }
}

// ---- Column definitions ----

void CVListCtrl::RebuildDefinedColumns()
{
    m_mapDefinedColumns.clear();
    // emplace keeps the first entry, so of two definitions with the same id the earlier one is
    // found by GetColumn.
    for (auto& [id, column] : m_vecColumns)
        m_mapDefinedColumns.emplace(id, &column);
}

void CVListCtrl::SetColumns(const ColumnDefinitions& columns)
{
    // Passing the list's own definitions must be refused, because ResetColumns would empty the
    // very vector the loop reads.
    if (columns.size() > kMaxColumns || &columns == &m_vecColumns)
        return;
    ResetColumns();
    for (const auto& definition : columns) {
        m_vecColumns.push_back(definition);
        if (definition.second.m_uiWidth == SVListCtrlColumn::kWidthFill)
            m_setFillColumns.insert(definition.first);
    }
    RebuildDefinedColumns();
}

void CVListCtrl::AddColumn(std::int32_t id, const SVListCtrlColumn& column)
{
    if (m_vecColumns.size() >= kMaxColumns) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidResult,
                         L"The internal VListCtrlHeader already contains the maximum number of columns supported by "
                         L"VListCtrl!",
                         false);
        return;
    }
    m_vecColumns.emplace_back(id, column);
    m_mapDefinedColumns.emplace(id, &m_vecColumns.back().second);
    if (column.m_uiWidth == SVListCtrlColumn::kWidthFill)
        m_setFillColumns.insert(id);
}

// Drops the definitions, the list columns and the sort keys but leaves the column sets, which
// ClearColumns removes as well. Whatever points into m_vecColumns is cleared before the vector
// itself.
void CVListCtrl::ResetColumns()
{
    m_mapDisplayedColumns.clear();
    m_setFillColumns.clear();
    m_mapDefinedColumns.clear();
    m_vecSortKeys.clear();
    m_vecColumns.clear();
    // From the last column to the first, so that the remaining indices stay valid after each
    // deletion.
    for (int count = GetColumnCount(); count > 0; --count)
        DeleteColumn(count - 1);
    // New columns take their template widths until rows show.
    m_bColumnsFitted = false;
}

void CVListCtrl::ClearColumns()
{
    ResetColumns();
    m_setColumnSet.clear();
    m_vecColumnSets.clear();
}

void CVListCtrl::AddToColumnSet(std::int32_t id)
{
    m_setColumnSet.insert(id);
}

void CVListCtrl::AddColumnSet(const ColumnSet& columnSet)
{
    m_vecColumnSets.push_back(columnSet);
}

SVListCtrlColumn* CVListCtrl::GetColumn(std::int32_t id) const
{
    const auto found = m_mapDefinedColumns.find(id);
    return found != m_mapDefinedColumns.end() ? found->second : nullptr;
}

// ---- Displayed columns ----

int CVListCtrl::TextWidth(const std::wstring& text) const
{
    const QTableView* view = View();
    return view ? view->fontMetrics().horizontalAdvance(QString::fromStdWString(text)) : 0;
}

int CVListCtrl::ClientWidth() const
{
    const QTableView* view = View();
    return view ? view->viewport()->width() : 0;
}

// Sets the width in the list and records it in the definition, with negative values stored as 0.
// For a fill column this overwrites kWidthFill, so m_setFillColumns is the lasting record of which
// columns fill.
void CVListCtrl::SetListColumnWidth(int index, int width, SVListCtrlColumn* definition)
{
    SetColumnWidth(index, width);
    if (definition)
        definition->m_uiWidth = static_cast<std::uint32_t>(std::max(width, 0));
}

// With a client width of 500 and 380 taken by the other columns the result is 120. If the others
// take 470 and the name needs 60, it is 60 and the list scrolls.
int CVListCtrl::FillWidth(int index, const SVListCtrlColumn& definition) const
{
    int others = 0;
    for (int i = 0, count = GetColumnCount(); i < count; ++i)
        if (i != index)
            others += GetColumnWidth(i);
    // Other columns leaving less room than the name needs: the name still fits, with the room
    // the header's own layout gives it.
    int name = NameWidth(definition);
    if (const QTableView* view = View())
        if (const auto* header = dynamic_cast<const kez::ui::HeaderView*>(view->horizontalHeader()))
            name = std::max(name, header->FittingWidth(index));
    return std::max(ClientWidth() - others, name);
}

// Each column is sized against the current widths of the others, in id order. Two fill columns of
// 200 alone in a client width of 500 thus become 300 and 200, provided their names fit.
void CVListCtrl::FitFillColumns()
{
    for (const std::int32_t id : m_setFillColumns) {
        const std::uint32_t index = GetColumnIndexById(id);
        SVListCtrlColumn* definition = GetColumn(id);
        // A hidden column stays hidden.
        if (index == kColumnNotDisplayed || !definition || GetColumnWidth(static_cast<int>(index)) == 0)
            continue;
        SetListColumnWidth(static_cast<int>(index), FillWidth(static_cast<int>(index), *definition), definition);
    }
}

int CVListCtrl::NameWidth(const SVListCtrlColumn& definition) const
{
    return definition.m_strName.empty() ? kEmptyNameWidth : TextWidth(definition.m_strName) + kHeaderTextMargin;
}

// Many requests in one round of events collapse into a single fit: the flag is set here and
// cleared when the queued call runs. The call belongs to m_pFitContext and is dropped with it.
void CVListCtrl::QueueColumnFits()
{
    if (m_bFitQueued)
        return;
    if (!m_pFitContext)
        m_pFitContext = std::make_unique<QObject>();
    m_bFitQueued = true;
    // Once the view has laid out its client area, and with every row the events at hand add.
    QMetaObject::invokeMethod(
        m_pFitContext.get(),
        [this] {
            // Cleared before the window check, so that an early return doesn't block later
            // requests.
            m_bFitQueued = false;
            if (!GetSafeHwnd())
                return;
            FitColumnsToFirstRows();
            // After the other columns have their widths, since a fill column takes what they
            // leave.
            FitFillColumns();
        },
        Qt::QueuedConnection);
}

// m_bFitColumnsPending says that fits are still wanted at all, m_bFitDue that the present fill has
// not yet been measured in full. With 20 rows to a page, 5 rows leave the fit due and 21 end it.
// If the view is hidden or has no width, both flags stay and a later show or resize tries again.
void CVListCtrl::FitColumnsToFirstRows()
{
    const QTableView* view = View();
    if (!m_bFitColumnsPending || !m_bFitDue || !IsReportView() || !view || !view->isVisible() || ClientWidth() <= 0 ||
        GetColumnCount() == 0)
        return;
    // Neither m_bFitDue nor m_bColumnsFitted changes here, so the first real rows still get an
    // exact fit.
    if (GetItemCount() == 0) {
        // An empty list shows its headers whole; the rows it is given fit it later.
        FitColumns(0, GetColumnCount() - 1, true, true, ClientWidth() / 2, true);
        return;
    }
    // Rows that come in a few at a time (a search) are measured until they fill the page;
    // a later fill (another folder) widens what its texts need and narrows nothing.
    m_bFitDue = GetItemCount() <= GetCountPerPage();
    // The last argument makes the first fit exact and the following ones widen only.
    FitColumns(0, GetColumnCount() - 1, true, true, ClientWidth() / 2, m_bColumnsFitted);
    m_bColumnsFitted = true;
    InvalidateList();
}

// Works at once and regardless of m_bFitDue, so texts that changed after the page was measured can
// still widen their columns. It leaves the fit flags as they are.
void CVListCtrl::WidenColumnsToFirstRows()
{
    const QTableView* view = View();
    if (!m_bFitColumnsPending || GetItemCount() == 0 || !IsReportView() || !view || !view->isVisible() ||
        ClientWidth() <= 0 || GetColumnCount() == 0)
        return;
    FitColumns(0, GetColumnCount() - 1, true, true, ClientWidth() / 2, true);
    FitFillColumns();
    InvalidateList();
}

// Appends a list column for a defined id. An unknown id, or one that is already displayed, changes
// nothing.
void CVListCtrl::DisplayColumn(std::int32_t id, bool computeWidth)
{
    SVListCtrlColumn* definition = GetColumn(id);
    // One emplace both checks for and enters the displayed column; the entry is taken back below
    // if the list refuses the insertion.
    if (!definition || !m_mapDisplayedColumns.emplace(id, definition).second)
        return;
    const int format = ColumnFormat(definition->m_uiAlignment);
    // The id goes in as the sub-item, which GetColumnIdAt and GetColumnIndexById read back.
    const int index = InsertColumn(GetColumnCount(), definition->m_strName.c_str(), format, 0, id);
    if (index < 0) {
        m_mapDisplayedColumns.erase(id);
        return;
    }

    // A fill column takes the room left and a stored width is used as it is. A stored width of 0
    // gives the name's width only with computeWidth; otherwise the column exists but is hidden.
    int width = 0;
    if (definition->m_uiWidth == SVListCtrlColumn::kWidthFill) {
        width = FillWidth(index, *definition);
    } else if (definition->m_uiWidth != 0) {
        width = ToListWidth(definition->m_uiWidth);
    } else if (computeWidth) {
        width = NameWidth(*definition);
    }
    SetListColumnWidth(index, width, definition);

    // The platform inserts the first list column left-aligned whatever it is asked.
    if (index == 0 && format != LVCFMT_LEFT) {
        LVCOLUMN column;
        column.mask = LVCF_FMT;
        column.fmt = format;
        SetColumn(index, &column);
    }
    if (m_bFitColumnsPending)
        QueueColumnFits();
}

void CVListCtrl::DisplayColumns(const ColumnSet& ids, bool computeWidth)
{
    for (const std::int32_t id : ids)
        DisplayColumn(id, computeWidth);
}

void CVListCtrl::DisplayAllColumns()
{
    for (const auto& [id, column] : m_vecColumns)
        DisplayColumn(id, false);
}

// Shows one column, or every defined one when all is set, in which case id is ignored. A column of
// width 0 comes back at its name's width, whereas ShowHiddenColumn prefers the remembered width.
void CVListCtrl::ShowColumn(std::int32_t id, bool all)
{
    const auto show = [this](std::int32_t columnId) {
        if (!IsColumnDisplayed(columnId)) {
            DisplayColumn(columnId, true);
            return;
        }
        const int index = static_cast<int>(GetColumnIndexById(columnId));
        if (GetColumnWidth(index) != 0)
            return;
        SVListCtrlColumn* definition = GetColumn(columnId);
        SetListColumnWidth(index, NameWidth(*definition), definition);
    };
    if (all) {
        for (const auto& [columnId, column] : m_vecColumns)
            show(columnId);
    } else if (GetColumn(id)) {
        show(id);
    }
    InvalidateList();
}

void CVListCtrl::ShowHiddenColumn(std::int32_t id)
{
    const std::uint32_t index = GetColumnIndexById(id);
    if (index == kColumnNotDisplayed || GetColumnWidth(static_cast<int>(index)) != 0)
        return;
    SVListCtrlColumn* definition = GetColumn(id);
    int width = ToListWidth(definition->m_uiWidth);
    // A remembered width of 0 would leave the column hidden, and the fill mark is no width, so
    // both fall back to the name.
    if (definition->m_uiWidth == 0 || definition->m_uiWidth == SVListCtrlColumn::kWidthFill)
        width = NameWidth(*definition);
    SetListColumnWidth(static_cast<int>(index), width, definition);
}

void CVListCtrl::HideColumn(std::int32_t id)
{
    const std::uint32_t index = GetColumnIndexById(id);
    if (index == kColumnNotDisplayed)
        return;
    const int width = GetColumnWidth(static_cast<int>(index));
    if (width <= 0)
        return;
    // The definition keeps the width so the column can be shown again as it was.
    GetColumn(id)->m_uiWidth = static_cast<std::uint32_t>(width);
    // Set directly, because SetListColumnWidth would also overwrite the remembered width with 0.
    SetColumnWidth(static_cast<int>(index), 0);
}

// Takes the list column away and keeps the definition, so DisplayColumn can bring it back with its
// last visible width. The rows are not sorted again when a sort key goes with it.
void CVListCtrl::RemoveColumn(std::int32_t id)
{
    EraseSortKey(id);
    m_mapDisplayedColumns.erase(id);
    const std::uint32_t index = GetColumnIndexById(id);
    if (index == kColumnNotDisplayed)
        return;
    const int width = GetColumnWidth(static_cast<int>(index));
    // A hidden column has width 0 here; the check keeps the width that HideColumn stored.
    if (SVListCtrlColumn* definition = GetColumn(id); definition && width > 0)
        definition->m_uiWidth = static_cast<std::uint32_t>(width);
    DeleteColumn(static_cast<int>(index));
}

void CVListCtrl::RemoveAllColumns()
{
    ClearHeaderSortMarks();
    m_vecSortKeys.clear();
    m_mapDisplayedColumns.clear();
    for (int count = GetColumnCount(); count > 0; --count) {
        const int index = count - 1;
        const int width = GetColumnWidth(index);
        // The id is read from the list column, so this must come before DeleteColumn.
        if (SVListCtrlColumn* definition = GetColumn(GetColumnIdAt(index)); definition && width > 0)
            definition->m_uiWidth = static_cast<std::uint32_t>(width);
        DeleteColumn(index);
    }
}

// Renames the definition and, if there is one, the header, adding the sort position again because
// the new text replaces the old one whole.
void CVListCtrl::SetColumnName(std::int32_t id, const std::wstring& name)
{
    SVListCtrlColumn* definition = GetColumn(id);
    if (!definition)
        return;
    definition->m_strName = name;
    const std::uint32_t index = GetColumnIndexById(id);
    if (index == kColumnNotDisplayed)
        return;
    std::wstring text = name;
    if (m_bNumberSortKeys) {
        const auto key = std::find_if(m_vecSortKeys.begin(), m_vecSortKeys.end(),
                                      [id](const SVListCtrlSortKey& k) { return k.m_iColumnId == id; });
        // The position counts from 1 and the first key gets no number. With the default suffix the
        // second key "Size" reads "Size (2)".
        const long position = static_cast<long>(key - m_vecSortKeys.begin()) + 1;
        if (key != m_vecSortKeys.end() && position >= 2) {
            wchar_t suffix[kSortSuffixMax + 1] = {};
            // The suffix is used as a format string with a single long argument, so a custom one
            // has to keep a matching %ld.
            std::swprintf(suffix, kSortSuffixMax + 1, m_strSortKeySuffix.c_str(), position);
            text += suffix;
        }
    }
    LVCOLUMN column;
    column.mask = LVCF_TEXT;
    column.pszText = text.data();
    SetColumn(static_cast<int>(index), &column);
    // A longer name (a count, a total) widens a fitted column to show it whole.
    const QTableView* view = View();
    if (m_bFitColumnsPending && IsReportView() && view && view->isVisible() && ClientWidth() > 0 &&
        GetColumnWidth(static_cast<int>(index)) > 0)
        FitColumns(static_cast<int>(index), static_cast<int>(index), true, true, ClientWidth() / 2, true);
}

// Makes this list show the same columns with the same widths, order and sort keys as other. The
// rows are neither copied nor sorted.
void CVListCtrl::CopyColumnLayoutFrom(const CVListCtrl& other)
{
    if (&other == this)
        return;
    SetColumns(other.m_vecColumns);
    m_setColumnSet = other.m_setColumnSet;
    // Copied separately, since other's definitions may already hold a measured width in place of
    // the fill mark.
    m_setFillColumns = other.m_setFillColumns;
    m_bFitColumnsPending = other.m_bFitColumnsPending;
    m_bColumnsFitted = other.m_bColumnsFitted;
    m_vecSortKeys.clear();
    for (const SVListCtrlSortKey& key : other.m_vecSortKeys) {
        // The ordering pointer must lead to this list's own definition; the one in other's key
        // would dangle once other drops its columns.
        if (SVListCtrlColumn* definition = GetColumn(key.m_iColumnId))
            m_vecSortKeys.push_back({key.m_iColumnId, key.m_bAscending, &definition->m_ValueOrder});
    }
    const int count = other.GetColumnCount();
    for (int i = 0; i < count; ++i) {
        const std::int32_t id = other.GetColumnIdAt(i);
        SVListCtrlColumn* definition = GetColumn(id);
        if (!definition)
            continue;
        // DisplayColumn may replace the stored width. If other hides a column that remembers 120,
        // the list column gets 0 here while the definition keeps 120.
        const std::uint32_t remembered = definition->m_uiWidth;
        DisplayColumn(id, false);
        const std::uint32_t index = GetColumnIndexById(id);
        if (index == kColumnNotDisplayed)
            continue;
        const int width = other.GetColumnWidth(i);
        SetColumnWidth(static_cast<int>(index), width);
        definition->m_uiWidth = width > 0 ? static_cast<std::uint32_t>(width) : remembered;
    }
    // The order array only fits when every column was taken over; a column without a definition is
    // skipped above and makes the counts differ.
    if (count > 0 && GetColumnCount() == count) {
        std::vector<int> order(static_cast<std::size_t>(count));
        if (other.GetColumnOrderArray(order.data(), count))
            SetColumnOrderArray(count, order.data());
    }
    UpdateHeaderSortMarks();
}

void CVListCtrl::AutoSizeColumns(int columnIndex, bool stopDrawing, bool skipHidden)
{
    const int count = GetColumnCount();
    if (count == 0)
        return;
    if (stopDrawing)
        StopDrawing();
    int first = 0;
    int last = count - 1;
    if (columnIndex >= 0) {
        first = columnIndex;
        // An index past the end gives an empty range: index 7 with 5 columns makes first 7 and
        // last 4, and nothing is sized.
        last = std::min(columnIndex, count - 1);
    }
    // An empty column after the last keeps the last one from being stretched to the
    // client width when sized to its header.
    FitColumns(first, last, skipHidden, columnIndex == -2 || columnIndex >= 0, 0);
    if (stopDrawing) {
        ResumeDrawing();
        InvalidateList();
    }
}

// Measures by letting the list size the column twice, to its cells and to its header, and reading
// the width back each time. Id -1 marks the temporary spare column.
void CVListCtrl::FitColumns(int first, int last, bool skipHidden, bool spare, int maxWidth, bool widenOnly)
{
    const int count = GetColumnCount();
    if (spare)
        InsertColumn(count, L"", LVCFMT_LEFT, 0, -1);
    for (int i = first; i <= last; ++i) {
        const std::int32_t id = GetColumnIdAt(i);
        SVListCtrlColumn* definition = GetColumn(id);
        if ((skipHidden && GetColumnWidth(i) == 0) || (maxWidth > 0 && m_setFillColumns.count(id) != 0))
            continue;
        // Read before the automatic sizing below overwrites it; widenOnly compares against it.
        const int before = GetColumnWidth(i);
        SetColumnWidth(i, LVSCW_AUTOSIZE);
        const int contentWidth = GetColumnWidth(i);
        SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
        int headerWidth = GetColumnWidth(i);
        if (IsSortKey(id))
            headerWidth += kSortMarkWidth;
        int width = std::max({contentWidth, headerWidth, ToListWidth(m_uiMinColumnWidth)});
        // With maxWidth 250, content of 400 and a header of 90 give 250, while a header of 300
        // gives 300.
        if (maxWidth > 0)
            width = std::min(width, std::max(maxWidth, headerWidth));
        if (widenOnly)
            width = std::max(width, before);
        SetListColumnWidth(i, width, definition);
    }
    // count was taken before the insertion, so it is the spare column's index.
    if (spare)
        DeleteColumn(count);
}

int CVListCtrl::GetColumnCount() const
{
    const QTableView* view = View();
    return view ? view->model()->columnCount() : 0;
}

std::int32_t CVListCtrl::GetColumnIdAt(int index) const
{
    LVCOLUMN column;
    column.mask = LVCF_SUBITEM;
    if (index < 0 || !GetColumn(index, &column))
        return 0;
    return column.iSubItem;
}

std::uint32_t CVListCtrl::GetColumnIndexById(std::int32_t id) const
{
    for (int i = 0, count = GetColumnCount(); i < count; ++i) {
        LVCOLUMN column;
        column.mask = LVCF_SUBITEM;
        if (GetColumn(i, &column) && column.iSubItem == id)
            return static_cast<std::uint32_t>(i);
    }
    return kColumnNotDisplayed;
}

// A hidden column counts as displayed, because it still has its list column of width 0.
bool CVListCtrl::IsColumnDisplayed(std::int32_t id) const
{
    return m_mapDisplayedColumns.count(id) != 0;
}

int CVListCtrl::GetColumnWidthById(std::int32_t id) const
{
    const std::uint32_t index = GetColumnIndexById(id);
    return index == kColumnNotDisplayed ? 0 : GetColumnWidth(static_cast<int>(index));
}

bool CVListCtrl::IsSortKey(std::int32_t id) const
{
    return std::any_of(m_vecSortKeys.begin(), m_vecSortKeys.end(),
                       [id](const SVListCtrlSortKey& key) { return key.m_iColumnId == id; });
}

void CVListCtrl::EraseSortKey(std::int32_t id)
{
    std::erase_if(m_vecSortKeys, [id](const SVListCtrlSortKey& key) { return key.m_iColumnId == id; });
}

// ---- Display ----

void CVListCtrl::LockRowsForPaint()
{
    m_RowLock.lock();
}

void CVListCtrl::UnlockRowsForPaint()
{
    m_RowLock.unlock();
}

// Display requests and custom draw are answered here; selection, check marks, keys and header
// clicks get the next chance, and the base class sees what is left.
BOOL CVListCtrl::OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pNMHDR->code == LVN_GETDISPINFOW) {
        OnGetDispInfo(*reinterpret_cast<NMLVDISPINFO*>(pNMHDR));
        *pResult = 0;
        return TRUE;
    }
    if (pNMHDR->code == NM_CUSTOMDRAW) {
        *pResult = OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR));
        return TRUE;
    }
    if (OnInputNotify(pNMHDR, pResult))
        return TRUE;
    return CListCtrl::OnReflectedNotify(pNMHDR, pResult);
}

void CVListCtrl::OnGetDispInfo(NMLVDISPINFO& info)
{
    LVITEM& item = info.item;
    // The item count can be ahead of the row store, as rows may change without updating it; such a
    // request is left unanswered.
    if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= m_dequeRows.size())
        return;
    CRowForVListCtrl* row = m_dequeRows[static_cast<std::size_t>(item.iItem)];
    if (!row)
        return;

    // A request without a text buffer may still ask for the images.
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        std::wstring text;
        LVCOLUMN column;
        column.mask = LVCF_WIDTH | LVCF_SUBITEM;
        // A hidden column is never rendered.
        if (GetColumn(item.iSubItem, &column) && column.cx >= 1) {
            // Two meanings of sub-item meet here: the request's is a list column index, while the
            // one read back from the column is the definition id that rows and maps use.
            const auto displayed = m_mapDisplayedColumns.find(column.iSubItem);
            if (displayed != m_mapDisplayedColumns.end()) {
                const KezAD::ADBase* value = row->FindValue(static_cast<unsigned int>(column.iSubItem));
                // A row without a value for the column still goes to the texter, which is told so
                // by the last argument.
                displayed->second->m_ValueText.GetText(text, value, value != nullptr);
            }
        }
        // Also reached for hidden or unknown columns, so the buffer then holds an empty string and
        // not old content.
        CopyTruncated(text, item.pszText, item.cchTextMax);
    }

    if (item.mask & LVIF_IMAGE) {
        if (GetViewStyle() == LVS_ICON) {
            CImageList* images = GetImageList(LVSIL_NORMAL);
            item.iImage = images ? row->GetImage(images, this) : 0;
        } else {
            CImageList* images = GetImageList(LVSIL_SMALL);
            item.iImage = images ? row->GetImageSmall(images, this) : 0;
        }
    }
    // The check box is the state image; a request for the state alone gets it too, so
    // a list without a small image list still shows its check boxes.
    if ((item.mask & (LVIF_IMAGE | LVIF_STATE)) && (GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
        item.mask |= LVIF_STATE;
        item.stateMask |= LVIS_STATEIMAGEMASK;
        // State image 1 is the empty box and 2 the checked one; the macro shifts them to 0x1000
        // and 0x2000. The other state bits are kept.
        item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(row->IsChecked() ? 2 : 1);
    }
}

BOOL CVListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->code == HDN_ENDTRACKW) {
        // A width the user chose stays.
        m_bFitColumnsPending = false;
        // A copy, because NotifyParent overwrites the sender, id and code, and the base class
        // still needs the original record below.
        NMHEADERW header = *reinterpret_cast<NMHEADERW*>(hdr);
        if (header.pitem && (header.pitem->mask & HDI_WIDTH) && header.iItem >= 0) {
            if (SVListCtrlColumn* definition = GetColumn(GetColumnIdAt(header.iItem)))
                definition->m_uiWidth = static_cast<std::uint32_t>(std::max(header.pitem->cxy, 0));
        }
        if (m_uiNotifyColumnWidthChanged != 0) {
            NotifyParent(m_uiNotifyColumnWidthChanged, hdr->idFrom, 0, &header.hdr);
            InvalidateList();
        }
    }
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

// Fills in the sender fields, also in a record the caller passes, and sends synchronously, so
// records on the caller's stack stay valid for the parent. Returns the parent's answer, or 0 when
// nothing was sent.
LRESULT CVListCtrl::NotifyParent(UINT code, UINT_PTR idFrom, WPARAM wParam, NMHDR* hdr) const
{
    if (code == 0 || !m_hWnd)
        return 0;
    NMHDR plain;
    NMHDR& sent = hdr ? *hdr : plain;
    sent.hwndFrom = m_hWnd;
    sent.idFrom = idFrom;
    sent.code = code;
    const CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd())
        return 0;
    return ::SendMessageW(parent->GetSafeHwnd(), WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&sent));
}

void CVListCtrl::NotifyCheckCountChanged(UINT_PTR idFrom) const
{
    NotifyParent(m_uiNotifyCheckCountChanged, idFrom);
}

// A plain switch without a count: in nested pairs the first ResumeDrawing turns painting on again.
void CVListCtrl::StopDrawing()
{
    if (QTableView* view = View())
        view->setUpdatesEnabled(false);
}

void CVListCtrl::ResumeDrawing()
{
    if (QTableView* view = View())
        view->setUpdatesEnabled(true);
}

void CVListCtrl::InvalidateList()
{
    // update() only schedules a repaint, so several calls in a row cost one painting.
    if (QWidget* viewport = ActiveViewport())
        viewport->update();
}
