/*
 * Tests how the list stores its column layout in the registry and reads it back, and how columns
 * fit themselves to texts and headers until widths are chosen. The helpers write layouts as texts
 * or as raw typed bytes and read keys back as text maps, so both directions are checked against
 * exact contents. A round trip saves, resets the columns with Redefine and then loads, so that
 * what is seen afterwards comes from the stored layout. The fitting tests run the event loop
 * before they look at widths. They share one test key under HKEY_CURRENT_USER, which the fixture
 * deletes before and after a test.
 */
#include "VListCtrlAppearanceTestSupport.h"
#include "base/platform/win/Registry.h"
#include "base/utilities/RegistryUtilityCU.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QScrollBar>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace kez::controls::test;

namespace {

// The whole tree below this key is deleted by the fixture, so nothing that must last may be kept
// there.
const std::wstring kKey = L"Software\\Kez QZ Manager Tests\\Layout";
const std::wstring kSubKey = L"listcontrols\\main";
const std::wstring kPath = kKey + L"\\" + kSubKey;

using Values = std::map<std::wstring, std::wstring>;

// A DWORD value as its decimal text; nothing for a value of another type.
std::optional<std::wstring> DwordText(const std::wstring& path, const std::wstring& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = REG_NONE;
    DWORD data = 0;
    DWORD size = sizeof data;
    // The size goes in as four bytes and comes back as the stored length. A longer value makes the
    // call fail, while a REG_DWORD of two bytes succeeds with size 2, which is why the size is
    // checked as well as the type.
    const LSTATUS result = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data)
        return std::nullopt;
    // Read as signed, so a stored 0xFFFFFFFF becomes "-1".
    return std::to_wstring(static_cast<std::int32_t>(data));
}

// Every value of a key as text (a DWORD as its decimal number); empty when the key does
// not exist.
Values ReadValues(const std::wstring& path)
{
    Values values;
    CRegistryUtilityCU reg(path);
    std::vector<std::wstring> names;
    if (!reg.GetSubValues(names, false, false))
        return values;
    // The argument of value_or is evaluated in any case, so GetString also runs for DWORD values;
    // its result then goes unused.
    for (const std::wstring& name : names)
        values[name] = DwordText(path, name).value_or(reg.GetString(name, L"", false, false, false));
    return values;
}

// Sorted, so that comparisons do not depend on the order in which the registry lists the keys.
std::vector<std::wstring> SubKeys(const std::wstring& path)
{
    CRegistryUtilityCU reg(path);
    std::vector<std::wstring> names;
    reg.GetSubKeys(names, false, false);
    std::sort(names.begin(), names.end());
    return names;
}

// Asks for the type alone, without data or size. REG_NONE is returned when the key cannot be
// opened.
DWORD ValueType(const std::wstring& path, const std::wstring& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return REG_NONE;
    DWORD type = REG_NONE;
    RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return type;
}

// Writes numbers as texts too, unlike a saved layout, which holds them as DWORDs. Values already
// in the sub-key stay, so a column can be put together from this and WriteRawColumn.
void WriteColumn(const std::wstring& name, const Values& values)
{
    CRegistryUtilityCU reg(kPath + L"\\columns\\" + name);
    for (const auto& [value, text] : values)
        reg.WriteString(value, text, false, false);
}

// Values of a column sub-key with their own type and bytes.
struct RawValue
{
    // Type and bytes are independent, which allows values that contradict themselves, such as a
    // REG_DWORD of two bytes.
    DWORD type;
    std::vector<BYTE> bytes;
};

// The four bytes as they lie in memory: 3 gives 3, 0, 0, 0 and -1 gives four bytes of 0xFF.
RawValue Dword(std::int32_t value)
{
    const DWORD data = static_cast<DWORD>(value);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&data);
    return {REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof data)};
}

void WriteRawValues(const std::wstring& path, const std::map<std::wstring, RawValue>& values)
{
    HKEY key = nullptr;
    // Creates missing parent keys as well and opens the key if it exists, keeping its values. A
    // failed ASSERT leaves just this function, not the calling test.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : values)
        RegSetValueExW(key, name.c_str(), 0, value.type, value.bytes.data(), static_cast<DWORD>(value.bytes.size()));
    RegCloseKey(key);
}

void WriteRawColumn(const std::wstring& name, const std::map<std::wstring, RawValue>& values)
{
    WriteRawValues(kPath + L"\\columns\\" + name, values);
}

class LayoutTest : public AppearanceFixture
{
protected:
    void SetUp() override
    {
        AppearanceFixture::SetUp();
        // Deleted here as well as in TearDown, because a run that was cut short leaves its key
        // behind and a later load would find it.
        SHDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
    }

    void TearDown() override
    {
        SHDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
        AppearanceFixture::TearDown();
    }

    // Puts the standard columns back with their defined order and widths. Between a save and a
    // load this wipes out what was saved, so a load that did nothing would show. The rows are not
    // touched.
    void Redefine()
    {
        list.ResetColumns();
        list.SetColumns(StandardColumns());
        list.DisplayAllColumns();
    }

    // Column id and ascending flag, first sort key first.
    std::vector<std::pair<std::int32_t, bool>> Keys() const
    {
        std::vector<std::pair<std::int32_t, bool>> keys;
        for (const SVListCtrlSortKey& key : list.GetSortKeys())
            keys.emplace_back(key.m_iColumnId, key.m_bAscending);
        return keys;
    }

    // In display order, not index order. A hidden column is included with width 0.
    std::vector<int> Widths()
    {
        std::vector<int> widths;
        for (const std::int32_t id : DisplayOrderIds())
            widths.push_back(list.GetColumnWidthById(id));
        return widths;
    }
};

TEST_F(LayoutTest, SavedLayoutHasTheExactNamesAndValues)
{
    // Display order Note, Name, Size; Size hidden; Note first key, Name second descending.
    int order[] = {2, 0, 1};
    // The array holds column indices by position, so {2, 0, 1} puts the column with index 2 in
    // front.
    ASSERT_TRUE(list.SetColumnOrderArray(3, order));
    list.HideColumn(kColSize);
    list.SetSortKeysForTest({{kColNote, true}, {kColName, false}});
    // A sub-key of an earlier layout disappears with the old key.
    WriteColumn(L"0009", {{L"Id", L"1"}});

    ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, kSubKey));
    // View mode 1 is the report; 0, used further down, is the icon view.
    EXPECT_EQ(ReadValues(kPath), (Values{{L"ViewMode", L"1"}, {L"FitColumns", L"1"}}));
    EXPECT_EQ(SubKeys(kPath), std::vector<std::wstring>{L"columns"});
    // The sub-keys are numbered by display position. Four digits make the text order of the names
    // the same as the column order.
    EXPECT_EQ(SubKeys(kPath + L"\\columns"), (std::vector<std::wstring>{L"0000", L"0001", L"0002"}));
    EXPECT_EQ(ReadValues(kPath + L"\\columns\\0000"),
              (Values{{L"Id", L"3"}, {L"Width", L"80"}, {L"SortIndex", L"0"}, {L"SortIsAscending", L"true"}}));
    EXPECT_EQ(ReadValues(kPath + L"\\columns\\0001"),
              (Values{{L"Id", L"1"}, {L"Width", L"80"}, {L"SortIndex", L"1"}, {L"SortIsAscending", L"false"}}));
    // The hidden column is stored too, with width 0, and has no sort values because it is not a
    // sort key.
    EXPECT_EQ(ReadValues(kPath + L"\\columns\\0002"), (Values{{L"Id", L"2"}, {L"Width", L"0"}}));
    // The numbers are DWORDs, the direction a text.
    EXPECT_EQ(ValueType(kPath, L"ViewMode"), REG_DWORD);
    EXPECT_EQ(ValueType(kPath, L"FitColumns"), REG_DWORD);
    for (const wchar_t* name : {L"Id", L"Width", L"SortIndex"})
        EXPECT_EQ(ValueType(kPath + L"\\columns\\0000", name), REG_DWORD) << name;
    EXPECT_EQ(ValueType(kPath + L"\\columns\\0000", L"SortIsAscending"), REG_SZ);
}

TEST_F(LayoutTest, RoundTripRestoresOrderWidthsKeysAndMarks)
{
    int order[] = {2, 0, 1};
    ASSERT_TRUE(list.SetColumnOrderArray(3, order));
    list.HideColumn(kColSize);
    list.SetSortKeysForTest({{kColNote, true}, {kColName, false}});
    list.SetReportView(false, false);
    ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, kSubKey));

    // Back to the report before the load, so the icon view checked at the end has to come from the
    // stored mode.
    list.SetReportView(true, false);
    Redefine();
    ASSERT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey));
    EXPECT_EQ(DisplayOrderIds(), (std::vector<std::int32_t>{kColNote, kColName, kColSize}));
    EXPECT_EQ(Widths(), (std::vector<int>{80, 80, 0}));
    EXPECT_EQ(Keys(), (std::vector<std::pair<std::int32_t, bool>>{{kColNote, true}, {kColName, false}}));
    // The second sort key shows its rank in the header text, and the first one carries a bitmap.
    EXPECT_EQ(HeaderText(static_cast<int>(list.GetColumnIndexById(kColName))), L"Name (2)");
    EXPECT_NE(HeaderBitmap(static_cast<int>(list.GetColumnIndexById(kColNote))), nullptr);
    EXPECT_EQ(list.GetViewStyle(), LVS_ICON);
}

// Until the user chooses them the columns take the widths their texts need once the list
// first shows rows, also after a layout saved with fitted widths; chosen widths stay, and
// those of a layout that does not tell only widen.
TEST_F(LayoutTest, ColumnsFitTheirTextsWhenTheListFirstShowsRows)
{
    // Fits: the name column exceeds its longest text and the other two shrink below their defined
    // 80, yet still hold their headers. HalfTheList: a text too long for that stops at half the
    // viewport. Widens: the name column grows and the others stay at 80. Kept: the three columns
    // stay at 80.
    enum class EExpect
    {
        Fits,
        HalfTheList,
        Widens,
        Kept
    };
    struct Case
    {
        const char* name;
        // Runs after the columns are reset and before rows are added, so it decides in which state
        // the first rows find the list.
        std::function<void()> before;
        std::wstring longName;
        // The parent window is hidden while the first rows are added and shown again afterwards.
        bool hidden;
        EExpect expect;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"fresh list", nothing, L"a rather long name of a file in the list.txt", false, EExpect::Fits},
        {"rows given while hidden", nothing, L"a rather long name of a file in the list.txt", true, EExpect::Fits},
        {"one very long name", nothing, std::wstring(400, L'x'), false, EExpect::HalfTheList},
        {"saved layout of fitted widths",
         [this] {
             // No rows have been measured yet, so the stored widths are the defined 80 together
             // with the mark that they are fitted. After the load they still have to give way to
             // the first rows.
             ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, kSubKey));
             Redefine();
             ASSERT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey));
         },
         L"a rather long name of a file in the list.txt", false, EExpect::Fits},
        {"saved layout of fitted widths, rows given while hidden",
         [this] {
             ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, kSubKey));
             Redefine();
             ASSERT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey));
         },
         L"a rather long name of a file in the list.txt", true, EExpect::Fits},
        {"saved layout of chosen widths",
         [this] {
             // Saved with fitting off, then switched on again before the load. The widths can stay
             // at 80 only if the load takes the stored mark over the current setting.
             list.SetFitColumnsToFirstRows(false);
             ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, kSubKey));
             Redefine();
             list.SetFitColumnsToFirstRows(true);
             ASSERT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey));
         },
         L"a rather long name of a file in the list.txt", false, EExpect::Kept},
        {"layout that does not tell",
         [this] {
             ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, kSubKey));
             HKEY key = nullptr;
             ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kPath.c_str(), 0, KEY_WRITE, &key), ERROR_SUCCESS);
             // Removes the mark from a complete layout, which leaves widths of unknown origin.
             RegDeleteValueW(key, L"FitColumns");
             RegCloseKey(key);
             Redefine();
             ASSERT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey));
         },
         L"a rather long name of a file in the list.txt", false, EExpect::Widens},
        {"width the user chose",
         [this] {
             // Acts as the end of a header drag on item 1. The width equals the one the column
             // already has, so it is the notification, not a changed number, that makes the widths
             // the user's. It holds for the other columns as well.
             HDITEM item;
             item.mask = HDI_WIDTH;
             item.cxy = 80;
             list.GetHeaderCtrl()->OnHeaderNotify(HDN_ENDTRACKW, 1, 0, &item);
         },
         L"a rather long name of a file in the list.txt", false, EExpect::Kept},
    };
    // Widths are looked at after pending events have been handled. Several passes are made because
    // handling one event can post another.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Redefine();
        // Set again for each case, since an earlier one may have ended the fitting. It has to come
        // before the case's own preparation, which may switch it off.
        list.SetFitColumnsToFirstRows(true);
        c.before();
        if (c.hidden)
            parent.ShowWindow(SW_HIDE);
        for (const std::wstring& name : {std::wstring(L"short.txt"), c.longName})
            AddNamed(name);
        settle();
        if (c.hidden) {
            // Nothing may be measured while the parent is hidden: the widths are still the defined
            // ones until it is shown.
            EXPECT_EQ(Widths(), (std::vector<int>{80, 80, 80})) << "measured while hidden";
            parent.ShowWindow(SW_SHOW);
            settle();
        }
        const QFontMetrics metrics = list.View()->fontMetrics();
        const int name = list.GetColumnWidthById(kColName);
        switch (c.expect) {
        case EExpect::Fits:
            EXPECT_GT(name, metrics.horizontalAdvance(QString::fromStdWString(c.longName)));
            // These columns are fitted to their headers, so the bounds are the header text from
            // below and the old 80 from above.
            for (const std::int32_t id : {kColSize, kColNote}) {
                const int width = list.GetColumnWidthById(id);
                EXPECT_GT(width, metrics.horizontalAdvance(QString::fromStdWString(list.GetColumn(id)->m_strName)));
                EXPECT_LT(width, 80) << id;
            }
            break;
        case EExpect::HalfTheList:
            EXPECT_EQ(name, list.View()->viewport()->width() / 2);
            break;
        case EExpect::Widens:
            EXPECT_GT(name, metrics.horizontalAdvance(QString::fromStdWString(c.longName)));
            EXPECT_EQ(list.GetColumnWidthById(kColSize), 80);
            EXPECT_EQ(list.GetColumnWidthById(kColNote), 80);
            break;
        case EExpect::Kept:
            EXPECT_EQ(Widths(), (std::vector<int>{80, 80, 80}));
            break;
        }
        // Rows that come while the page has room (a search) widen what their texts need;
        // rows added to a full page leave the widths as they are.
        const std::vector<int> first = Widths();
        // Longer than the longest text so far, so a column that fits its texts has to grow once
        // more.
        const std::wstring longer = c.longName + L"xx";
        AddNamed(longer);
        settle();
        const int half = list.View()->viewport()->width() / 2;
        switch (c.expect) {
        case EExpect::Fits:
        case EExpect::Widens:
            EXPECT_GT(list.GetColumnWidthById(kColName), metrics.horizontalAdvance(QString::fromStdWString(longer)));
            break;
        case EExpect::HalfTheList:
            EXPECT_EQ(list.GetColumnWidthById(kColName), half);
            break;
        case EExpect::Kept:
            EXPECT_EQ(Widths(), first);
            break;
        }
        // Stops with one row more than a page holds: with ten per page, at eleven rows. From there
        // on the page counts as full.
        for (int i = 0; list.GetItemCount() <= list.GetCountPerPage(); ++i)
            AddNamed(L"s" + std::to_wstring(i));
        settle();
        // Taken after the page is full, as the baseline for the long row added next, which must
        // not change it.
        const std::vector<int> fitted = Widths();
        AddNamed(std::wstring(120, L'y'));
        settle();
        EXPECT_EQ(Widths(), fitted);
        // A fill from empty (another folder) widens what its texts need, up to half the
        // list, and narrows nothing; widths the user chose or loaded stay.
        list.DeleteAllRows();
        AddNamed(L"x");
        AddNamed(std::wstring(120, L'z'));
        settle();
        const std::vector<int> refilled = Widths();
        ASSERT_EQ(refilled.size(), fitted.size());
        for (std::size_t i = 0; i < fitted.size(); ++i)
            EXPECT_GE(refilled[i], fitted[i]) << i;
        if (c.expect == EExpect::Kept) {
            EXPECT_EQ(refilled, fitted);
        } else {
            // Half the list, measured with or without the scroll bar the full page had.
            const int viewport = list.View()->viewport()->width();
            // Whether the scroll bar was there during measuring is open, so both halves are
            // accepted. With a viewport of 600 and a bar of 16 the width has to lie between 292
            // and 300.
            const int bar = list.View()->verticalScrollBar()->sizeHint().width();
            EXPECT_LE(list.GetColumnWidthById(kColName), viewport / 2);
            EXPECT_GE(list.GetColumnWidthById(kColName), (viewport - bar) / 2);
        }
        // The next case must start from an empty list, or its rows would not be the first ones.
        list.DeleteAllRows();
    }
}

// Rows an owner stores without the count (a search adds them by the thousand) fit the
// columns once it sets the count, as rows added with the count do.
TEST_F(LayoutTest, RowsCountedByTheOwnerFitTheColumns)
{
    // Both ways of setting the count have to start the fitting, with and without the flag that
    // leaves the items undrawn.
    const std::function<void(int)> counts[] = {
        [this](int count) { list.SetItemCountEx(count, LVSICF_NOINVALIDATEALL); },
        [this](int count) { list.SetItemCount(count); },
    };
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    // The row is stored but the item count stays as it was, so the list does not show the row yet.
    const auto store = [this](const std::wstring& name) {
        EXPECT_NE(list.InsertRow(new CTestRow(name), /*updateCount=*/false), nullptr);
    };
    for (std::size_t c = 0; c < std::size(counts); ++c) {
        SCOPED_TRACE(c);
        Redefine();
        list.SetFitColumnsToFirstRows(true);
        const std::wstring first = L"a rather long name of a file in the list.txt";
        store(L"short.txt");
        store(first);
        settle();
        // Stored rows alone must not change the widths, even after the events have run.
        EXPECT_EQ(Widths(), (std::vector<int>{80, 80, 80})) << "before the count";
        counts[c](2);
        settle();
        const QFontMetrics metrics = list.View()->fontMetrics();
        EXPECT_GT(list.GetColumnWidthById(kColName), metrics.horizontalAdvance(QString::fromStdWString(first)));
        // Two characters longer than the widest text, so the second count has to widen the column
        // again.
        const std::wstring later = first + L"xx";
        store(later);
        counts[c](3);
        settle();
        EXPECT_GT(list.GetColumnWidthById(kColName), metrics.horizontalAdvance(QString::fromStdWString(later)));
        list.DeleteAllRows();
    }
}

// A list whose widths are not the user's shows its headers whole, empty or not, also after
// a layout is loaded, when it shows only later and when a name grows; chosen widths stay.
TEST_F(LayoutTest, EmptyListShowsItsHeadersWhole)
{
    struct Case
    {
        const char* name;
        bool savedLayout;
        bool chosen;
        bool hidden;
        // True when the headers must be shown whole, false when the widths must stay as they are.
        bool whole;
    };
    const Case cases[] = {
        {"fresh list", false, false, false, true},
        {"shown later", false, false, true, true},
        {"saved layout of fitted widths", true, false, false, true},
        {"saved layout of fitted widths, shown later", true, false, true, true},
        {"saved layout of chosen widths", true, true, false, false},
    };
    const std::wstring names[] = {L"Name of the file as stored", L"Size on the server", L"Note of the last check-in"};
    // The defined width of 20 is too small for these names, so a header that shows whole must have
    // been widened.
    const auto narrow = [this, &names] {
        list.ResetColumns();
        list.SetColumns({{kColName, MakeColumn(kColName, names[0], 20)},
                         {kColSize, MakeColumn(kColSize, names[1], 20, SVListCtrlColumn::kAlignRight)},
                         {kColNote, MakeColumn(kColNote, names[2], 20)}});
        list.DisplayAllColumns();
    };
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have saved a layout here.
        SHDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
        if (c.hidden)
            parent.ShowWindow(SW_HIDE);
        narrow();
        list.SetFitColumnsToFirstRows(!c.chosen);
        if (c.savedLayout) {
            ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, kSubKey));
            // Narrow again with fitting on, so after the load it is the stored mark that decides
            // whether the widths are free to grow.
            narrow();
            list.SetFitColumnsToFirstRows(true);
            ASSERT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey));
        }
        settle();
        if (c.hidden) {
            EXPECT_EQ(Widths(), (std::vector<int>{20, 20, 20})) << "measured while hidden";
            parent.ShowWindow(SW_SHOW);
            settle();
        }
        // The header's own font, which need not be the one the rows are drawn with.
        const QFontMetrics metrics = list.View()->horizontalHeader()->fontMetrics();
        const std::int32_t ids[] = {kColName, kColSize, kColNote};
        // kept is the width expected when the widths are chosen; otherwise the text's advance is a
        // lower bound that the column has to exceed.
        const auto expectWhole = [&](const std::wstring& name, int i, int kept) {
            const int width = list.GetColumnWidthById(ids[i]);
            if (c.whole)
                EXPECT_GT(width, metrics.horizontalAdvance(QString::fromStdWString(name))) << i;
            else
                EXPECT_EQ(width, kept) << i;
        };
        for (int i = 0; i < 3; ++i)
            expectWhole(names[i], i, 20);
        // A name that grows later (a count, a total) shows whole too, with rows or without.
        AddNamed(L"short.txt");
        settle();
        for (int i = 0; i < 3; ++i) {
            // Taken just before the rename, as the width a chosen column must still have after it.
            const int before = list.GetColumnWidthById(ids[i]);
            const std::wstring longer = names[i] + L" (2,760 of 2,760 shown)";
            list.SetColumnName(ids[i], longer);
            // Checked without running events first: the widening has to happen within
            // SetColumnName.
            expectWhole(longer, i, before);
        }
        list.DeleteAllRows();
    }
}

TEST_F(LayoutTest, SaveRefusesWhatItCannotWrite)
{
    EXPECT_FALSE(list.SaveSettingsToRegistry(L"", kSubKey));
    // Never created as a window, so there is no layout to save.
    CVListCtrl windowless;
    EXPECT_FALSE(windowless.SaveSettingsToRegistry(kKey, kSubKey));

    // Without header items only the view mode and whether the widths are fitted are stored.
    list.ResetColumns();
    // An empty sub-key is accepted and the values go directly into the main key, while an empty
    // main key is refused above.
    ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, L""));
    EXPECT_EQ(ReadValues(kKey), (Values{{L"ViewMode", L"1"}, {L"FitColumns", L"1"}}));
    EXPECT_TRUE(SubKeys(kKey).empty());
}

TEST_F(LayoutTest, LoadingStoredValuesAsTheyCome)
{
    struct Case
    {
        const char* name;
        std::function<void()> write;
        // Columns expected in display order. A defined column that the stored layout does not name
        // is missing here.
        std::vector<std::int32_t> ids;
        std::vector<int> widths;
        std::vector<std::pair<std::int32_t, bool>> keys;
        DWORD view;
    };
    const std::vector<Case> cases{
        {"unknown id dropped",
         [] {
             // Id 99 belongs to no defined column. The remaining entries close up in their order,
             // size before name.
             WriteColumn(L"0000", {{L"Id", L"99"}, {L"Width", L"50"}});
             WriteColumn(L"0001", {{L"Id", L"2"}, {L"Width", L"50"}});
             WriteColumn(L"0002", {{L"Id", L"1"}, {L"Width", L"40"}});
         },
         {kColSize, kColName},
         {50, 40},
         {},
         LVS_REPORT},
        {"width -1 or missing keeps the definition's",
         [] {
             // The defined width is 80, and both columns get it back.
             WriteColumn(L"0000", {{L"Id", L"3"}, {L"Width", L"-1"}});
             WriteColumn(L"0001", {{L"Id", L"1"}});
         },
         {kColNote, kColName},
         {80, 80},
         {},
         LVS_REPORT},
        {"garbage skips that column",
         [] {
             // An unreadable number drops the whole entry: the id, the width, the sort index, or a
             // width too large for 32 bits. A dropped entry does not use up its id, so id 1 fails
             // in 0003 and is still taken from 0004.
             WriteColumn(L"0000", {{L"Id", L"abc"}});
             WriteColumn(L"0001", {{L"Id", L"2"}, {L"Width", L"wide"}});
             WriteColumn(L"0002", {{L"Id", L"3"}, {L"Width", L"30"}, {L"SortIndex", L"first"}});
             WriteColumn(L"0003", {{L"Id", L"1"}, {L"Width", L"99999999999999"}});
             WriteColumn(L"0004", {{L"Id", L"1"}, {L"Width", L"20"}});
         },
         {kColName},
         {20},
         {},
         LVS_REPORT},
        {"names sorted as text, keys by index, boolean forms",
         [] {
             // Written out of order on purpose: sorted by name the entries give ids 1, 3, 2. The
             // sort keys follow SortIndex instead, so size comes first and descending ("no"), then
             // name ascending ("1"). "maybe" is no boolean, so the note column stays but is not a
             // sort key.
             CRegistryUtilityCU(kPath).WriteString(L"ViewMode", L"0", false, false);
             WriteColumn(L"0002", {{L"Id", L"2"}, {L"SortIndex", L"0"}, {L"SortIsAscending", L"no"}});
             WriteColumn(L"0000", {{L"Id", L"1"}, {L"SortIndex", L"1"}, {L"SortIsAscending", L"1"}});
             WriteColumn(L"0001", {{L"Id", L"3"}, {L"SortIndex", L"2"}, {L"SortIsAscending", L"maybe"}});
         },
         {kColName, kColNote, kColSize},
         {80, 80, 80},
         {{kColSize, false}, {kColName, true}},
         LVS_ICON},
        {"numbers stored as DWORDs",
         [] {
             // DWORD forms of the same values. Width -1 keeps the defined 80 here too, and the
             // direction remains a text, added to the same sub-key.
             WriteRawValues(kPath, {{L"ViewMode", Dword(0)}});
             WriteRawColumn(L"0000", {{L"Id", Dword(3)}, {L"Width", Dword(30)}, {L"SortIndex", Dword(0)}});
             WriteColumn(L"0000", {{L"SortIsAscending", L"false"}});
             WriteRawColumn(L"0001", {{L"Id", Dword(1)}, {L"Width", Dword(-1)}});
         },
         {kColNote, kColName},
         {30, 80},
         {{kColNote, false}},
         LVS_ICON},
        {"DWORDs and decimal texts mixed",
         [] {
             // Number and text forms may mix within one column. Unlike -1, a width of 0 is taken
             // as it is.
             WriteRawColumn(L"0000", {{L"Id", Dword(2)}});
             WriteColumn(L"0000", {{L"Width", L"45"}});
             WriteColumn(L"0001", {{L"Id", L"1"}});
             WriteRawColumn(L"0001", {{L"Width", Dword(0)}});
         },
         {kColSize, kColName},
         {45, 0},
         {},
         LVS_REPORT},
        {"a value of another type or size skips that column",
         [] {
             // The binary value has the bytes of a DWORD 3 but the wrong type, the second has the
             // right type with two bytes, and the third has a width of eight bytes. Each costs its
             // column, which leaves id 3.
             WriteRawColumn(L"0000", {{L"Id", {REG_BINARY, {3, 0, 0, 0}}}});
             WriteRawColumn(L"0001", {{L"Id", {REG_DWORD, {2, 0}}}});
             WriteRawColumn(L"0002", {{L"Id", Dword(1)}, {L"Width", {REG_QWORD, {20, 0, 0, 0, 0, 0, 0, 0}}}});
             WriteRawColumn(L"0003", {{L"Id", Dword(3)}, {L"Width", Dword(25)}});
         },
         {kColNote},
         {25},
         {},
         LVS_REPORT},
        {"view mode out of range reads as report",
         [] {
             CRegistryUtilityCU(kPath).WriteString(L"ViewMode", L"77", false, false);
             WriteColumn(L"0000", {{L"Id", L"1"}});
         },
         {kColName},
         {80},
         {},
         LVS_REPORT},
    };
    for (const Case& c : cases) {
        // Deletes what the case before wrote and returns to the report with the standard columns,
        // so a result cannot come from an earlier case.
        SHDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
        list.SetReportView(true, false);
        Redefine();
        c.write();
        ASSERT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey)) << c.name;
        EXPECT_EQ(DisplayOrderIds(), c.ids) << c.name;
        EXPECT_EQ(Widths(), c.widths) << c.name;
        EXPECT_EQ(Keys(), c.keys) << c.name;
        EXPECT_EQ(list.GetViewStyle(), c.view) << c.name;
    }
    // Bad values are skipped quietly: none of the cases may raise an error report.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(LayoutTest, LayoutWithoutColumnsChangesNothing)
{
    list.SetSortKeysForTest({{kColSize, true}});
    // The stored mode asks for the icon view, yet without columns it is not applied, and the
    // report is still there at the end.
    CRegistryUtilityCU(kPath).WriteString(L"ViewMode", L"0", false, false);
    // An empty main key is an error, while a key without columns and one that does not exist both
    // load successfully and change nothing.
    EXPECT_FALSE(list.LoadSettingsFromRegistry(L"", kSubKey));
    EXPECT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey));
    EXPECT_TRUE(list.LoadSettingsFromRegistry(L"Software\\Kez QZ Manager Tests\\Missing", L""));
    EXPECT_EQ(DisplayOrderIds(), (std::vector<std::int32_t>{kColName, kColSize, kColNote}));
    EXPECT_EQ(Keys(), (std::vector<std::pair<std::int32_t, bool>>{{kColSize, true}}));
    EXPECT_EQ(list.GetViewStyle(), LVS_REPORT);
}

TEST_F(LayoutTest, LayoutWithoutAUsableEntryKeepsTheColumns)
{
    list.SetSortKeysForTest({{kColSize, true}});
    // The stored icon view must be ignored along with the entries: a text that is no number, a
    // value of the wrong type and an id that is not defined. With none of them usable the load
    // still succeeds and leaves columns, sort keys and view alone.
    WriteRawValues(kPath, {{L"ViewMode", Dword(0)}});
    WriteColumn(L"0000", {{L"Id", L"abc"}});
    WriteRawColumn(L"0001", {{L"Id", {REG_BINARY, {1}}}});
    WriteColumn(L"0002", {{L"Id", L"99"}});
    EXPECT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey));
    EXPECT_EQ(DisplayOrderIds(), (std::vector<std::int32_t>{kColName, kColSize, kColNote}));
    EXPECT_EQ(Keys(), (std::vector<std::pair<std::int32_t, bool>>{{kColSize, true}}));
    EXPECT_EQ(list.GetViewStyle(), LVS_REPORT);
}

TEST_F(LayoutTest, RowsAreSortedOnlyWhenTheKeysChange)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::int32_t, bool>> before;
        // Id and direction of each stored column; its position in the vector becomes its sort
        // index.
        std::vector<std::pair<const wchar_t*, const wchar_t*>> stored;
        std::vector<std::wstring> rows;
    };
    // The rows go in as b, a, c and setting the keys leaves them so, which makes a sort during the
    // load visible. Stored keys that equal the current ones, or their beginning, must not sort;
    // another direction or an added key must.
    const std::vector<Case> cases{
        {"fewer keys equal to the first", {{kColName, true}, {kColSize, true}}, {{L"1", L"true"}}, {L"b", L"a", L"c"}},
        {"same keys", {{kColName, false}}, {{L"1", L"false"}}, {L"b", L"a", L"c"}},
        {"other direction", {{kColName, false}}, {{L"1", L"true"}}, {L"a", L"b", L"c"}},
        {"more keys", {}, {{L"1", L"true"}}, {L"a", L"b", L"c"}},
    };
    for (const Case& c : cases) {
        SHDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
        Redefine();
        list.DeleteAllRows();
        for (const wchar_t* name : {L"b", L"a", L"c"})
            AddNamed(name);
        list.SetSortKeysForTest(c.before);
        for (std::size_t i = 0; i < c.stored.size(); ++i)
            WriteColumn(L"000" + std::to_wstring(i), {{L"Id", c.stored[i].first},
                                                      {L"SortIndex", std::to_wstring(i)},
                                                      {L"SortIsAscending", c.stored[i].second}});
        ASSERT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey)) << c.name;
        // Read from the stored rows, since their order is what a sort would have changed.
        std::vector<std::wstring> names;
        for (const CRowForVListCtrl* row : list.GetRows())
            names.push_back(static_cast<const CTestRow*>(row)->Name());
        EXPECT_EQ(names, c.rows) << c.name;
    }
}

} // namespace
