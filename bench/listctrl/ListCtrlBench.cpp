// The list control holding file rows against a plain table model over a vector of
// structs, both shown in a QTableView with a hidden vertical header and rows of one fixed
// height, timed in the same run: setting the rows (and with them the item count), the
// first paint, scrolling a page, sorting by name and by size, and selecting all.
//
// Painting and scrolling must do work for the visible rows only, so they run at two sizes
// (the small one 10,000 rows, or N when that is smaller) and the large/small ratio should
// stay within 20 %: the ratio of the medians, the two sizes timed in turns. Setting N = 1,000,000 rows should take
// under half a second, sorting them by name at most 1.5 times the plain model's time. Beside the times the heap each
// side holds is printed per million rows.
//
// N comes from --rows=N or KEZ_BENCH_ROWS (default 1,000,000); iterations from
// --iterations=K (default 3) and, for painting and scrolling, --paint-iterations=K
// (default 30).

#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchServerNames.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/ServerDataNames.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/Wnd.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// These four settings are written by ReadSettings before any benchmark is registered. Code after
// that point reads them, and g_nRows also becomes part of the keys under which times and heap
// figures are looked up.
std::size_t g_nRows = 1000000;
std::size_t g_nSmallRows = 10000;
int g_nIterations = 3;
// Serves twice: as the iteration count of the paint and scroll benchmarks, and as the number of
// small/large turns in LargeToSmallInTurns.
int g_nPaintIterations = 30;

constexpr unsigned short kServer = kez::bench::kBenchServer;
constexpr unsigned short kFirstFileType = kez::bench::kBenchFirstFileType;
constexpr unsigned short kFileTypes = kez::bench::kBenchFileTypes;
// Left and top are 0, so SPlainSide can pass right and bottom to setGeometry as width and height
// and get the same size as the list.
constexpr RECT kRect{0, 0, 900, 600};

// The returned object lives until the program exits, which SPlainFile::typeName relies on: it
// keeps addresses of the texts held here.
const kez::bench::CBenchServerNames& Names()
{
    static const kez::bench::CBenchServerNames s_names;
    return s_names;
}

// Bytes of heap in use.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks, such as the vectors for a million rows, are mapped by malloc outside its
    // arenas and counted in hblkhd alone, so uordblks by itself would leave them out.
    return info.uordblks + info.hblkhd;
}

// Heap held after a step minus before it, by the step's benchmark name, from its last
// iteration.
std::map<std::string, double>& HeapGrowth()
{
    static std::map<std::string, double> s_growth;
    return s_growth;
}

// Stores the growth under the given name, overwriting an earlier iteration's figure. The
// difference is unsigned, so a step that ends with less heap than it began with is recorded as 0
// instead of wrapping to a huge number.
double HeapGrowthOf(const std::string& name, std::size_t before)
{
    const std::size_t after = HeapInUse();
    return HeapGrowth()[name] = after >= before ? static_cast<double>(after - before) : 0.0;
}

// One generated row, from which both the list row and the plain struct are built, so the two sides
// hold the same data in the same order.
struct SSource
{
    CUUID id;
    std::wstring name;
    unsigned short type;
    std::uint64_t size;
    std::int64_t modified;
};

// Names in a shuffled order and mixed case, a few folders and projects among them.
std::vector<SSource> MakeSources(std::size_t count)
{
    std::vector<SSource> sources;
    sources.reserve(count);
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    // The fixed seed makes runs of the same build work on the same rows, so their times can be
    // compared. Adding, removing or reordering a draw from this generator changes the rows that
    // follow.
    std::mt19937 random(20240611);
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t n = order[i];
        const std::uint32_t pick = random() % 100;
        // A pick of 0 to 2 gives a folder (about 3 %), 3 gives a project (about 1 %), and the rest
        // become files whose type cycles with n.
        const unsigned short type = pick < 3   ? CRowFiles::kTypeFolder
                                    : pick < 4 ? CRowFiles::kTypeProject
                                               : static_cast<unsigned short>(kFirstFileType + n % kFileTypes);
        wchar_t name[32];
        // The number is unique and zero-padded, and the first letter's case depends on n: 7 gives
        // "file_0000007.dat" and 9 gives "File_0000009.dat". A comparison that regards case would
        // therefore part names that a caseless one interleaves by number.
        std::swprintf(name, std::size(name), L"%ls_%07u.dat", (n % 3) ? L"file" : L"File", n);
        const std::uint8_t bytes[8] = {static_cast<std::uint8_t>(n),
                                       static_cast<std::uint8_t>(n >> 8),
                                       static_cast<std::uint8_t>(n >> 16),
                                       0,
                                       0,
                                       0,
                                       0,
                                       1};
        // The multiplier is odd, so the 32-bit product differs for each different n and no two
        // rows share an id. A braced list is evaluated left to right, which fixes that the size is
        // drawn from the generator before the date.
        sources.push_back({CUUID(n * 2654435761u, 0x1234, 0x5678, bytes), name, type, random() % 100000000ull,
                           1700000000 + static_cast<std::int64_t>(random() % 10000000)});
    }
    return sources;
}

// ---- The list side ----

const ADTexterDataLocaleDateTime& DateText()
{
    static const ADTexterDataLocaleDateTime s_date(false, true, false, L" ", L"", L"N/A", true, false, false);
    return s_date;
}

const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding>& NameLesser()
{
    static const ADLesser<CTextWithUShort, ADLesserDataCaseRegarding> s_lesser{ADLesserDataCaseRegarding(true)};
    return s_lesser;
}

// The order here (name, size, date, type) is the one CPlainModel::data switches on and SPlainSide
// copies widths by. A column moved here has to move there too, or the two views no longer show the
// same cells.
CVListCtrl::ColumnDefinitions FileColumns()
{
    const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> dateTexter(DateText());
    const auto column = [](CRowFiles::EColumn id, const wchar_t* name, std::uint32_t width, std::uint32_t alignment,
                           const KezAD::ADTexterBase& texter, const KezAD::ADLesserBase& lesser) {
        const auto columnId = static_cast<std::int32_t>(id);
        return std::make_pair(
            columnId, SVListCtrlColumn(columnId, name, width, alignment, true,
                                       SVListCtrlColumnADInfo(texter, KezAD::GetGlobalDefaultNullTexter(), L"N/A"),
                                       SVListCtrlColumnNullInfo(lesser, KezAD::GetGlobalDefaultNullLesser()), false,
                                       0x000000, false, 0xF7F7F7, true, true, true));
    };
    return {
        column(CRowFiles::eColName, L"Name", 260, SVListCtrlColumn::kAlignLeft, KezAD::GetPlainTexter(), NameLesser()),
        column(CRowFiles::eColSizeAndType, L"Size", 120, SVListCtrlColumn::kAlignRight, KezAD::GetPlainTexter(),
               KezAD::GetPlainLesser()),
        column(CRowFiles::eColDateModified, L"Modified", 160, SVListCtrlColumn::kAlignLeft, dateTexter,
               KezAD::GetPlainLesser()),
        column(CRowFiles::eColTypeName, L"Type", 120, SVListCtrlColumn::kAlignLeft, KezAD::GetPlainTexter(),
               KezAD::GetPlainLesser())};
}

// A shown parent with a list that leaves its rows to us, so they can be set again.
struct SListSide
{
    CWnd parent;
    CVListCtrl list{false};
    std::vector<CRowForVListCtrl*> rows;
    // The rows in their generated, shuffled order. SetRows hands them over again to undo a sort or
    // refill an emptied list.
    CVListCtrl::Rows original;

    explicit SListSide(const std::vector<SSource>& sources)
    {
        parent.CreateEx(0, L"Parent", L"List", WS_OVERLAPPED | WS_VISIBLE, kRect, nullptr, 0);
        list.Create(L"ListView", nullptr, WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, kRect, &parent,
                    1);
        list.SetColumns(FileColumns());
        list.DisplayAllColumns();
        // The reading covers the row objects and the pointer vector, but neither the original copy
        // nor the list's own store; BM_SetRowsList measures what the list itself adds.
        const std::size_t before = HeapInUse();
        rows.reserve(sources.size());
        for (const SSource& s : sources) {
            auto* row = new CRowFilesForVListCtrlIS(kServer, s.id, s.name, s.type, s.size, true);
            row->AddDateModified(CTimeVQZA(s.modified));
            rows.push_back(row);
        }
        // The size is part of the key because both sizes are built in one run. main looks up the
        // figure for g_nRows under the same spelling, for example "RowsList/1000000".
        HeapGrowthOf("RowsList/" + std::to_string(sources.size()), before);
        original.assign(rows.begin(), rows.end());
        SetRows();
        QApplication::processEvents();
    }
    ~SListSide()
    {
        // The list has to let go of the rows before they are deleted, otherwise it would be left
        // with pointers to freed objects.
        list.DeleteAllRows();
        for (CRowForVListCtrl* row : rows)
            delete row;
    }

    void SetRows() { list.SetRows(original, true, false); }
    void ClearRows() { list.SetRows({}, true, false); }
    QTableView* View() const { return list.View(); }
};

// ---- The baseline ----

struct SPlainFile
{
    std::wstring name;
    unsigned short type;
    // Not owned: points to a text inside Names(), so rows of one type share a single string.
    // data() shows an empty cell for null.
    const std::wstring* typeName;
    std::uint64_t size;
    std::int64_t modified;
};

// Orders by the rank of the object type first and then by name without regard to case, so
// "file_0000007.dat" comes before "File_0000009.dat" when their ranks are equal.
bool PlainNameLess(const SPlainFile& a, const SPlainFile& b)
{
    const int ra = KezAD::GetObjectTypeRank(a.type);
    const int rb = KezAD::GetObjectTypeRank(b.type);
    if (ra != rb)
        return ra < rb;
    return kez::utils::CompareNoCase(a.name, b.name) < 0;
}

// The size column's rule: containers first, then by size.
bool PlainSizeLess(const SPlainFile& a, const SPlainFile& b)
{
    const bool ca = a.type == CRowFiles::kTypeFolder || a.type == CRowFiles::kTypeProject;
    const bool cb = b.type == CRowFiles::kTypeFolder || b.type == CRowFiles::kTypeProject;
    if (ca || cb)
        return ca && !cb;
    // Reached when neither row is a container. Two containers compare as equal in both directions,
    // so the stable sort leaves them in the order they had.
    return a.size < b.size;
}

// The baseline model: a vector of structs whose cell texts are formatted anew on each request,
// with nothing cached between paints.
class CPlainModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // The cast cannot overflow because ReadSettings caps the row count at 0x7FFFFFFF. A valid
        // parent has no children, as the model is a flat table.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Roles such as font, colour and alignment get an empty variant, which makes the view fall
        // back on its defaults.
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        const SPlainFile& file = m_rows[static_cast<std::size_t>(index.row())];
        std::wstring text;
        switch (index.column()) {
        case 0:
            text = file.name;
            break;
        case 1:
            // Folders and projects leave the size cell empty.
            if (file.type != CRowFiles::kTypeFolder && file.type != CRowFiles::kTypeProject)
                text = KezUtilities::FormatNumber(file.size);
            break;
        case 2:
            DateText().GetText(text, CTimeVQZA(file.modified));
            break;
        default:
            text = file.typeName ? *file.typeName : std::wstring();
        }
        return QString::fromStdWString(text);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const names[] = {"Name", "Size", "Modified", "Type"};
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section > 3)
            return QVariant();
        return QString::fromLatin1(names[section]);
    }

    // Takes the vector by value, so a caller can move its rows in and keep the copy out of a timed
    // section, as BM_SetRowsPlain does. Passing original copies it and leaves it intact for the
    // next reset.
    void SetRows(std::vector<SPlainFile> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    template <class Less> void SortRows(Less less)
    {
        emit layoutAboutToBeChanged();
        // Moves whole structs, not pointers or indices, and keeps rows that compare equal in their
        // previous order.
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
        emit layoutChanged();
    }

private:
    std::vector<SPlainFile> m_rows;
};

// The baseline table set up to match the list's view. The model is declared before the view, so
// the view is destroyed while its model still exists.
struct SPlainSide
{
    CPlainModel model;
    QTableView view;
    std::vector<SPlainFile> original;

    SPlainSide(const std::vector<SSource>& sources, const QTableView& like)
    {
        // Covers the structs and their name strings as held in original. The model's own copy is
        // made later and measured by BM_SetRowsPlain.
        const std::size_t before = HeapInUse();
        original.reserve(sources.size());
        for (const SSource& s : sources)
            original.push_back({s.name, s.type, &Names().TypeText(s.type), s.size, s.modified});
        HeapGrowthOf("RowsPlain/" + std::to_string(sources.size()), before);
        view.setModel(&model);
        view.setShowGrid(false);
        view.setWordWrap(false);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        QHeaderView* rows = view.verticalHeader();
        rows->hide();
        // The minimum is lowered first so that the header's own lower limit cannot hold the rows
        // above the height taken from the list two lines below.
        rows->setMinimumSectionSize(1);
        rows->setSectionResizeMode(QHeaderView::Fixed);
        // Equal row heights and column widths give both views the same number of visible cells;
        // without that their paint times could not be compared.
        rows->setDefaultSectionSize(like.verticalHeader()->defaultSectionSize());
        view.setGeometry(0, 0, kRect.right, kRect.bottom);
        model.SetRows(original);
        for (int c = 0; c < 4; ++c)
            view.setColumnWidth(c, like.columnWidth(c));
        view.show();
        QApplication::processEvents();
    }
    QTableView* View() { return &view; }
};

// ---- The two sizes ----

struct SSides
{
    // Filled together by SidesOf, the list first. Being declared first it is also destroyed last.
    std::unique_ptr<SListSide> list;
    std::unique_ptr<SPlainSide> plain;
};

std::map<std::size_t, SSides>& Sides()
{
    static std::map<std::size_t, SSides> s_sides;
    return s_sides;
}

// Builds both sides on the first request for a size and returns the same pair afterwards. The
// benchmarks call this before their loops, so the construction is not timed. They therefore share
// one pair per size and must leave it in a state the next one can use. Map elements do not move,
// so the reference stays valid when the other size is added.
SSides& SidesOf(std::size_t count)
{
    SSides& sides = Sides()[count];
    if (!sides.list) {
        const std::vector<SSource> sources = MakeSources(count);
        sides.list = std::make_unique<SListSide>(sources);
        sides.plain = std::make_unique<SPlainSide>(sources, *sides.list->View());
    }
    return sides;
}

using CClock = std::chrono::steady_clock;

double Seconds(CClock::time_point start)
{
    return std::chrono::duration<double>(CClock::now() - start).count();
}

void Paint(QTableView* view)
{
    // grab() renders the viewport at once into a pixmap, so the time does not depend on when the
    // event loop would deliver a paint event.
    const QPixmap pixmap = view->viewport()->grab();
    benchmark::DoNotOptimize(pixmap.cacheKey());
}

// One page down from where the view stands, wrapping before the end so every page is full.
void ScrollPage(QTableView* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    const int next = bar->value() + bar->pageStep();
    // With a maximum of 999,975 and a page of 25, a view at 999,940 would go to 999,965; another
    // page would pass the maximum, so it jumps to 499,987 instead. When everything fits on one
    // page the maximum is 0 and the view stays where it is.
    bar->setValue(next + bar->pageStep() > bar->maximum() ? bar->maximum() / 2 : next);
}

void ScrollToMiddle(QTableView* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    // Lets updates caused by the jump run now, so that they do not fall into a timed step.
    QApplication::processEvents();
}

// ---- Benchmarks; each takes its size from the registered argument ----

void BM_SetRowsList(benchmark::State& state)
{
    SListSide& side = *SidesOf(static_cast<std::size_t>(state.range(0))).list;
    for (auto _ : state) {
        // Emptying the list first, outside the clock, makes both the time and the heap growth
        // those of a full fill and not of replacing rows already there.
        side.ClearRows();
        QApplication::processEvents();
        const std::size_t before = HeapInUse();
        const auto start = CClock::now();
        side.SetRows();
        state.SetIterationTime(Seconds(start));
        HeapGrowthOf("SetRowsList", before);
    }
    QApplication::processEvents();
}

void BM_SetRowsPlain(benchmark::State& state)
{
    SPlainSide& side = *SidesOf(static_cast<std::size_t>(state.range(0))).plain;
    for (auto _ : state) {
        side.model.SetRows({});
        QApplication::processEvents();
        const std::size_t before = HeapInUse();
        // The copy is made after the heap reading but before the clock starts: its memory becomes
        // the model's and is counted, while the time covers just the move and the model reset.
        std::vector<SPlainFile> copy(side.original);
        const auto start = CClock::now();
        side.model.SetRows(std::move(copy));
        state.SetIterationTime(Seconds(start));
        HeapGrowthOf("SetRowsPlain", before);
    }
    QApplication::processEvents();
}

// The item count alone is set again: setting the rows would rebuild the key map, which
// BM_SetRowsList times.
void ResetForPaint(SListSide& side)
{
    side.list.SetItemCount(0);
    // Relies on GetRowCount giving the number of rows held, not the item count, which the line
    // above has just set to 0.
    side.list.SetItemCount(static_cast<int>(side.list.GetRowCount()));
}

void ResetForPaint(SPlainSide& side)
{
    side.model.SetRows(side.original);
}

// The overload of ResetForPaint is picked by the side's type. Events are processed before the
// clock starts, so the layout work that follows a reset is not charged to the paint.
template <class Side> double TimeFirstPaint(Side& side)
{
    ResetForPaint(side);
    QApplication::processEvents();
    const auto start = CClock::now();
    Paint(side.View());
    return Seconds(start);
}

// Has to run before a series of TimeScrollPage calls. The untimed paint takes the cost of a first
// paint away from the first timed page.
template <class Side> void PrepareScroll(Side& side)
{
    ScrollToMiddle(side.View());
    Paint(side.View());
}

// Starts from wherever the previous call left the view, so successive calls show successive pages
// until ScrollPage wraps.
template <class Side> double TimeScrollPage(Side& side)
{
    const auto start = CClock::now();
    ScrollPage(side.View());
    Paint(side.View());
    return Seconds(start);
}

template <class Side> void FirstPaint(benchmark::State& state, Side& side)
{
    for (auto _ : state)
        state.SetIterationTime(TimeFirstPaint(side));
}

void BM_FirstPaintList(benchmark::State& state)
{
    FirstPaint(state, *SidesOf(static_cast<std::size_t>(state.range(0))).list);
}

void BM_FirstPaintPlain(benchmark::State& state)
{
    FirstPaint(state, *SidesOf(static_cast<std::size_t>(state.range(0))).plain);
}

template <class Side> void ScrollPages(benchmark::State& state, Side& side)
{
    PrepareScroll(side);
    for (auto _ : state)
        state.SetIterationTime(TimeScrollPage(side));
}

// The large size's median time over the small size's, the two timed in turns so that a change
// in the machine's load falls on both alike.
template <class Side> double LargeToSmallInTurns(Side& small, Side& large, double (*time)(Side&))
{
    std::vector<double> smallTimes;
    std::vector<double> largeTimes;
    for (int i = 0; i < g_nPaintIterations; ++i) {
        smallTimes.push_back(time(small));
        largeTimes.push_back(time(large));
    }
    const double smallMedian = kez::bench::Median(std::move(smallTimes));
    // Medians of 2.0 ms for the small size and 2.2 ms for the large give 1.1. A small median of 0
    // yields 0, which lies below the range main accepts.
    return smallMedian > 0 ? kez::bench::Median(std::move(largeTimes)) / smallMedian : 0;
}

struct SSizeRatios
{
    double paint = 0;
    double scroll = 0;
};

// The member pointer chooses which side of SSides to measure. When N is no larger than the small
// size, both references name the same object and the ratio should come out near 1.
template <class Side> SSizeRatios LargeToSmallRatios(std::unique_ptr<Side> SSides::*side)
{
    Side& small = *(SidesOf(g_nSmallRows).*side);
    Side& large = *(SidesOf(g_nRows).*side);
    SSizeRatios ratios;
    ratios.paint = LargeToSmallInTurns<Side>(small, large, TimeFirstPaint<Side>);
    // The paint turns reset both sides, so each is put back in the middle and painted once before
    // the scroll turns.
    PrepareScroll(small);
    PrepareScroll(large);
    ratios.scroll = LargeToSmallInTurns<Side>(small, large, TimeScrollPage<Side>);
    return ratios;
}

void BM_ScrollPageList(benchmark::State& state)
{
    ScrollPages(state, *SidesOf(static_cast<std::size_t>(state.range(0))).list);
}

void BM_ScrollPagePlain(benchmark::State& state)
{
    ScrollPages(state, *SidesOf(static_cast<std::size_t>(state.range(0))).plain);
}

void SortList(benchmark::State& state, CRowFiles::EColumn column)
{
    SListSide& side = *SidesOf(static_cast<std::size_t>(state.range(0))).list;
    for (auto _ : state) {
        // Clearing the keys and setting the rows again brings back the shuffled order. Otherwise
        // the second iteration would sort rows that are already sorted.
        side.list.ClearSortKeys();
        side.SetRows();
        QApplication::processEvents();
        const auto start = CClock::now();
        side.list.SortByColumn(static_cast<std::int32_t>(column), true, false, false, true);
        state.SetIterationTime(Seconds(start));
    }
    // Leaves the shared list unsorted for the benchmarks and size comparisons that run later.
    side.list.ClearSortKeys();
    side.SetRows();
    QApplication::processEvents();
}

template <class Less> void SortPlain(benchmark::State& state, Less less)
{
    SPlainSide& side = *SidesOf(static_cast<std::size_t>(state.range(0))).plain;
    for (auto _ : state) {
        // Copies the shuffled rows back untimed, so each iteration sorts the same input.
        side.model.SetRows(side.original);
        QApplication::processEvents();
        const auto start = CClock::now();
        side.model.SortRows(less);
        state.SetIterationTime(Seconds(start));
    }
    side.model.SetRows(side.original);
    QApplication::processEvents();
}

void BM_SortNameList(benchmark::State& state)
{
    SortList(state, CRowFiles::eColName);
}
void BM_SortNamePlain(benchmark::State& state)
{
    SortPlain(state, PlainNameLess);
}
void BM_SortSizeList(benchmark::State& state)
{
    SortList(state, CRowFiles::eColSizeAndType);
}
void BM_SortSizePlain(benchmark::State& state)
{
    SortPlain(state, PlainSizeLess);
}

void BM_SelectAllList(benchmark::State& state)
{
    SListSide& side = *SidesOf(static_cast<std::size_t>(state.range(0))).list;
    for (auto _ : state) {
        // Index -1 addresses all items. The selection is cleared and its updates processed first,
        // so that the timed call has every row to select; the repaint it causes is left to a later
        // processEvents.
        side.list.SetItemState(-1, 0, LVIS_SELECTED);
        QApplication::processEvents();
        const auto start = CClock::now();
        side.list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        state.SetIterationTime(Seconds(start));
    }
    side.list.SetItemState(-1, 0, LVIS_SELECTED);
    QApplication::processEvents();
}

void BM_SelectAllPlain(benchmark::State& state)
{
    SPlainSide& side = *SidesOf(static_cast<std::size_t>(state.range(0))).plain;
    for (auto _ : state) {
        side.view.clearSelection();
        QApplication::processEvents();
        const auto start = CClock::now();
        side.view.selectAll();
        state.SetIterationTime(Seconds(start));
    }
    // The size ratios are measured on these same views after the benchmarks, so no selection may
    // remain to be painted.
    side.view.clearSelection();
    QApplication::processEvents();
}

// Collects each run's time per iteration by its full name, and prints as usual.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Aggregates such as means are left out, and so are runs without iterations, which
            // would divide by zero. The key has the form "BM_SortNameList/1000000"; a repeated run
            // overwrites the earlier one.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.run_name.function_name + "/" + run.run_name.args] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds per iteration, since the accumulated time is the sum given to SetIterationTime.
    // Returns 0 for a benchmark that did not run, for instance because a filter left it out.
    double Time(const std::string& operation, const char* side, std::size_t rows) const
    {
        auto it = m_times.find("BM_" + operation + side + "/" + std::to_string(rows));
        return it == m_times.end() ? 0 : it->second;
    }
    static double Ratio(double a, double b) { return b > 0 ? a / b : 0; }
    double ListToPlain(const std::string& operation, std::size_t rows) const
    {
        return Ratio(Time(operation, "List", rows), Time(operation, "Plain", rows));
    }

private:
    std::map<std::string, double> m_times;
};

void ReadSettings(int& argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--rows=", "KEZ_BENCH_ROWS", [](std::size_t n) { g_nRows = n; }},
         SSizeOption{"--iterations=", "KEZ_BENCH_ITERATIONS",
                     [](std::size_t n) { g_nIterations = static_cast<int>(n); }},
         SSizeOption{"--paint-iterations=", nullptr, [](std::size_t n) { g_nPaintIterations = static_cast<int>(n); }}});
    // The view addresses rows with int.
    g_nRows = std::min<std::size_t>(g_nRows, 0x7FFFFFFF);
    // With --rows=5000 both sizes become 5000, and main then registers the paint and scroll
    // benchmarks once instead of twice under one name.
    g_nSmallRows = std::min(g_nSmallRows, g_nRows);
}

const char* Met(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    // The library takes its own flags out of argv first, then ReadSettings handles the ones
    // defined here, and what remains is reported as unrecognized and ends the program.
    benchmark::Initialize(&argc, argv);
    ReadSettings(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Must be set before QApplication is constructed, because the platform plugin is chosen there.
    // It replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static char name[] = "bench_listctrl";
    // QApplication keeps referring to the argc and argv it was given, so they must outlive it.
    // Giving it its own pair also keeps Qt away from the benchmark's arguments.
    static char* qtArgv[] = {name, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    kez::ui::InitializeUiThread();
    // Builds the names now, so that their construction does not fall into a heap reading or a
    // timed step.
    Names();

    using CFunction = void (*)(benchmark::State&);
    struct SBenchmark
    {
        const char* name;
        CFunction function;
        // Set for operations whose cost should not grow with the row count; they are also
        // registered at the small size.
        bool bothSizes;
        bool paint;
    };
    const SBenchmark benchmarks[] = {
        {"BM_SetRowsList", BM_SetRowsList, false, false},     {"BM_SetRowsPlain", BM_SetRowsPlain, false, false},
        {"BM_FirstPaintList", BM_FirstPaintList, true, true}, {"BM_FirstPaintPlain", BM_FirstPaintPlain, true, true},
        {"BM_ScrollPageList", BM_ScrollPageList, true, true}, {"BM_ScrollPagePlain", BM_ScrollPagePlain, true, true},
        {"BM_SortNameList", BM_SortNameList, false, false},   {"BM_SortNamePlain", BM_SortNamePlain, false, false},
        {"BM_SortSizeList", BM_SortSizeList, false, false},   {"BM_SortSizePlain", BM_SortSizePlain, false, false},
        {"BM_SelectAllList", BM_SelectAllList, false, false}, {"BM_SelectAllPlain", BM_SelectAllPlain, false, false},
    };
    for (const SBenchmark& b : benchmarks) {
        // Manual time makes the library use the values from SetIterationTime, which leave out the
        // resets between iterations. The fixed count stops it from choosing its own number of
        // iterations.
        auto* registered = benchmark::RegisterBenchmark(b.name, b.function)
                               ->UseManualTime()
                               ->Iterations(b.paint ? g_nPaintIterations : g_nIterations)
                               ->Unit(benchmark::kMillisecond);
        if (b.bothSizes && g_nSmallRows != g_nRows)
            registered->Arg(static_cast<std::int64_t>(g_nSmallRows));
        registered->Arg(static_cast<std::int64_t>(g_nRows));
    }

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Measured anew after the benchmarks because the reporter's figures for the two sizes come
    // from separate runs, whereas here the sizes alternate.
    const SSizeRatios listRatios = LargeToSmallRatios(&SSides::list);
    const SSizeRatios plainRatios = LargeToSmallRatios(&SSides::plain);
    const double paint = listRatios.paint;
    const double scroll = listRatios.scroll;
    const double sortName = reporter.ListToPlain("SortName", g_nRows);
    const double sortSize = reporter.ListToPlain("SortSize", g_nRows);
    const double setRows = reporter.Time("SetRows", "List", g_nRows);
    std::printf("\nlist at %zu rows / at %zu rows, medians of %d turns: first paint %.2fx, page scroll %.2fx "
                "(baseline %.2fx, %.2fx)\n",
                g_nRows, g_nSmallRows, g_nPaintIterations, paint, scroll, plainRatios.paint, plainRatios.scroll);
    std::printf("list/baseline, N = %zu: set rows %.2fx, first paint %.2fx, page scroll %.2fx, sort by name %.2fx, "
                "sort by size %.2fx, select all %.2fx\n",
                g_nRows, reporter.ListToPlain("SetRows", g_nRows), reporter.ListToPlain("FirstPaint", g_nRows),
                reporter.ListToPlain("ScrollPage", g_nRows), sortName, sortSize,
                reporter.ListToPlain("SelectAll", g_nRows));
    // Heap per million rows.
    const auto perMillion = [](const std::string& name) {
        const auto it = HeapGrowth().find(name);
        // Bytes to MB, scaled to a million rows: 209,715,200 bytes at 2,000,000 rows are 200 MB,
        // printed as 100.
        return it == HeapGrowth().end() || g_nRows == 0 ? 0.0 : it->second / 1048576.0 * 1e6 / g_nRows;
    };
    const std::string rows = "/" + std::to_string(g_nRows);
    std::printf("set rows: list %.0f ms, store and key map %.0f MB per million rows (rows themselves %.0f MB); "
                "baseline %.1f ms, %.0f MB per million rows (structs %.0f MB); target < 0.5 s: %s\n",
                setRows * 1e3, perMillion("SetRowsList"), perMillion("RowsList" + rows),
                reporter.Time("SetRows", "Plain", g_nRows) * 1e3, perMillion("SetRowsPlain"),
                perMillion("RowsPlain" + rows), Met(setRows < 0.5));
    std::printf("sort by name: list %.0f ms, baseline %.0f ms, %.2fx; target <= 1.5x: %s\n",
                reporter.Time("SortName", "List", g_nRows) * 1e3, reporter.Time("SortName", "Plain", g_nRows) * 1e3,
                sortName, Met(sortName <= 1.5));
    std::printf("targets: first paint within 20%% %s, page scroll within 20%% %s, set rows < 0.5 s %s, "
                "sort by name <= 1.5x %s\n",
                Met(paint <= 1.2 && paint >= 1 / 1.2), Met(scroll <= 1.2 && scroll >= 1 / 1.2), Met(setRows < 0.5),
                Met(sortName <= 1.5));

    // The windows and views must be destroyed while the QApplication still exists. Left to the
    // static map they would outlive it, as statics are destroyed after main returns.
    Sides().clear();
    benchmark::Shutdown();
    return 0;
}
