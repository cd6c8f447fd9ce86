/*
 * Saves the column layout of a list control to the registry and loads it back, under one key of
 * HKEY_CURRENT_USER. Save tests arrange the list and then read the raw values; load tests write
 * raw values and then look at the list's order, widths, sort keys and view. The `list` under test
 * comes from the base fixture. The tests share the same key path, so two runs for one user at the
 * same time would disturb each other.
 */
#include "VListCtrlAppearanceTestSupport.h"
#include "platform/win/Registry.h"
#include "utilities/RegistryUtilityCU.h"

#include <functional>
#include <map>

using namespace kez::controls::test;

namespace {

const std::wstring kKey = L"Software\\Kez QZ Manager Tests\\Layout";
const std::wstring kSubKey = L"listcontrols\\main";
// Joined from the two constants above, so it must stay below them: objects in a file are
// initialised in the order they are defined.
const std::wstring kPath = kKey + L"\\" + kSubKey;

using Values = std::map<std::wstring, std::wstring>;

// Every value of a key as text; empty when the key does not exist.
Values ReadValues(const std::wstring& path)
{
    Values values;
    CRegistryUtilityCU reg(path);
    std::vector<std::wstring> names;
    if (!reg.GetSubValues(names, false, false))
        return values;
    for (const std::wstring& name : names)
        values[name] = reg.GetString(name, L"", false, false, false);
    return values;
}

std::vector<std::wstring> SubKeys(const std::wstring& path)
{
    CRegistryUtilityCU reg(path);
    std::vector<std::wstring> names;
    reg.GetSubKeys(names, false, false);
    // Registry enumeration promises no order, so the names are sorted before tests compare them
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// ReadValues turns everything into text and so hides the stored type; this asks the registry
// directly. A key that cannot be opened gives REG_NONE.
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

// Writes one stored column by hand. Values left out of the map are not written, which is how the
// tests produce a missing width or sort index.
void WriteColumn(const std::wstring& name, const Values& values)
{
    CRegistryUtilityCU reg(kPath + L"\\columns\\" + name);
    for (const auto& [value, text] : values)
        reg.WriteString(value, text, false, false);
}

class LayoutTest : public AppearanceFixture
{
protected:
    void SetUp() override
    {
        AppearanceFixture::SetUp();
        // A run that was aborted never reached TearDown, so its keys are removed here too. The
        // result is ignored because the key is normally absent.
        SHDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
    }

    void TearDown() override
    {
        SHDeleteKeyW(HKEY_CURRENT_USER, kKey.c_str());
        AppearanceFixture::TearDown();
    }

    // Brings back the order Name, Size, Note with each width at 80. A load can leave columns out
    // of the display, so they are shown again once the definitions exist.
    void Redefine()
    {
        list.ResetColumns();
        list.SetColumns(StandardColumns());
        list.DisplayAllColumns();
    }

    std::vector<std::pair<std::int32_t, bool>> Keys() const
    {
        std::vector<std::pair<std::int32_t, bool>> keys;
        for (const SVListCtrlSortKey& key : list.GetSortKeys())
            keys.emplace_back(key.m_iColumnId, key.m_bAscending);
        return keys;
    }

    // Runs left to right like DisplayOrderIds, so both results line up by position. A hidden
    // column counts as 0.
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
    // The array holds column indexes by display position, not ids: index 2 is Note, whose id is 3,
    // and it comes first.
    ASSERT_TRUE(list.SetColumnOrderArray(3, order));
    list.HideColumn(kColSize);
    list.SetSortKeysForTest({{kColNote, true}, {kColName, false}});
    // A sub-key of an earlier layout disappears with the old key.
    WriteColumn(L"0009", {{L"Id", L"1"}});

    ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, kSubKey));
    EXPECT_EQ(ReadValues(kPath), (Values{{L"ViewMode", L"1"}}));
    EXPECT_EQ(SubKeys(kPath), std::vector<std::wstring>{L"columns"});
    EXPECT_EQ(SubKeys(kPath + L"\\columns"), (std::vector<std::wstring>{L"0000", L"0001", L"0002"}));
    // The sub-key name is the display position, while Id tells which column it is. SortIndex
    // counts from zero, so Note as first key has 0 and Name has 1.
    EXPECT_EQ(ReadValues(kPath + L"\\columns\\0000"),
              (Values{{L"Id", L"3"}, {L"Width", L"80"}, {L"SortIndex", L"0"}, {L"SortIsAscending", L"true"}}));
    EXPECT_EQ(ReadValues(kPath + L"\\columns\\0001"),
              (Values{{L"Id", L"1"}, {L"Width", L"80"}, {L"SortIndex", L"1"}, {L"SortIsAscending", L"false"}}));
    // A hidden column is still stored, with width 0. Size is no sort key, so it has no sort
    // values.
    EXPECT_EQ(ReadValues(kPath + L"\\columns\\0002"), (Values{{L"Id", L"2"}, {L"Width", L"0"}}));
    EXPECT_EQ(ValueType(kPath, L"ViewMode"), REG_SZ);
    EXPECT_EQ(ValueType(kPath + L"\\columns\\0000", L"Id"), REG_SZ);
}

TEST_F(LayoutTest, RoundTripRestoresOrderWidthsKeysAndMarks)
{
    int order[] = {2, 0, 1};
    ASSERT_TRUE(list.SetColumnOrderArray(3, order));
    list.HideColumn(kColSize);
    list.SetSortKeysForTest({{kColNote, true}, {kColName, false}});
    list.SetReportView(false, false);
    ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, kSubKey));

    // View and columns are changed away from what was saved; otherwise the checks below would pass
    // even if the load did nothing.
    list.SetReportView(true, false);
    Redefine();
    ASSERT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey));
    EXPECT_EQ(DisplayOrderIds(), (std::vector<std::int32_t>{kColNote, kColName, kColSize}));
    EXPECT_EQ(Widths(), (std::vector<int>{80, 80, 0}));
    EXPECT_EQ(Keys(), (std::vector<std::pair<std::int32_t, bool>>{{kColNote, true}, {kColName, false}}));
    EXPECT_EQ(HeaderText(static_cast<int>(list.GetColumnIndexById(kColName))), L"Name (2)");
    EXPECT_NE(HeaderBitmap(static_cast<int>(list.GetColumnIndexById(kColNote))), nullptr);
    EXPECT_EQ(list.GetViewStyle(), LVS_ICON);
}

TEST_F(LayoutTest, SaveRefusesWhatItCannotWrite)
{
    EXPECT_FALSE(list.SaveSettingsToRegistry(L"", kSubKey));
    CVListCtrl windowless;
    EXPECT_FALSE(windowless.SaveSettingsToRegistry(kKey, kSubKey));

    // Without header items only the view mode is stored.
    list.ResetColumns();
    // With an empty sub-key the values go directly into kKey, which is why the checks read there.
    ASSERT_TRUE(list.SaveSettingsToRegistry(kKey, L""));
    EXPECT_EQ(ReadValues(kKey), (Values{{L"ViewMode", L"1"}}));
    EXPECT_TRUE(SubKeys(kKey).empty());
}

TEST_F(LayoutTest, LoadingStoredValuesAsTheyCome)
{
    // `write` prepares the registry; the other members are what the list must show after the load.
    // A column that was not loaded is missing from `ids`, unlike a hidden one, which stays with
    // width 0.
    struct Case
    {
        const char* name;
        std::function<void()> write;
        std::vector<std::int32_t> ids;
        std::vector<int> widths;
        std::vector<std::pair<std::int32_t, bool>> keys;
        DWORD view;
    };
    const std::vector<Case> cases{
        {"unknown id dropped",
         [] {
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
             WriteColumn(L"0000", {{L"Id", L"3"}, {L"Width", L"-1"}});
             WriteColumn(L"0001", {{L"Id", L"1"}});
         },
         {kColNote, kColName},
         {80, 80},
         {},
         LVS_REPORT},
        {"garbage skips that column",
         [] {
             // One bad number drops the whole column: the Id, the Width, the SortIndex, then a
             // width too large for an int. Since 0003 is dropped, Id 1 in 0004 is no duplicate and
             // Name gets width 20.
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
             // Written out of order, yet shown by name: 0000, 0001, 0002 give Name, Note, Size. By
             // SortIndex, Size comes first with "no" as descending, then Name with "1" as
             // ascending. "maybe" is no boolean, so Note stays a column but is no key.
             CRegistryUtilityCU(kPath).WriteString(L"ViewMode", L"0", false, false);
             WriteColumn(L"0002", {{L"Id", L"2"}, {L"SortIndex", L"0"}, {L"SortIsAscending", L"no"}});
             WriteColumn(L"0000", {{L"Id", L"1"}, {L"SortIndex", L"1"}, {L"SortIsAscending", L"1"}});
             WriteColumn(L"0001", {{L"Id", L"3"}, {L"SortIndex", L"2"}, {L"SortIsAscending", L"maybe"}});
         },
         {kColName, kColNote, kColSize},
         {80, 80, 80},
         {{kColSize, false}, {kColName, true}},
         LVS_ICON},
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
        // Without this, 0003 and 0004 of the garbage case would leak into the cases after it.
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
    // Even garbage is passed over silently: no load above may raise an error report.
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u);
}

TEST_F(LayoutTest, LayoutWithoutColumnsChangesNothing)
{
    list.SetSortKeysForTest({{kColSize, true}});
    // Mode 0 would mean icon view, but without stored columns it is not applied. The load still
    // returns true, as it does for a missing key; an empty key name returns false.
    CRegistryUtilityCU(kPath).WriteString(L"ViewMode", L"0", false, false);
    EXPECT_FALSE(list.LoadSettingsFromRegistry(L"", kSubKey));
    EXPECT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey));
    EXPECT_TRUE(list.LoadSettingsFromRegistry(L"Software\\Kez QZ Manager Tests\\Missing", L""));
    EXPECT_EQ(DisplayOrderIds(), (std::vector<std::int32_t>{kColName, kColSize, kColNote}));
    EXPECT_EQ(Keys(), (std::vector<std::pair<std::int32_t, bool>>{{kColSize, true}}));
    EXPECT_EQ(list.GetViewStyle(), LVS_REPORT);
}

// Rows go in as b, a, c, which is neither ascending nor descending. If that order survives the
// load, no sort ran. Stored keys that merely shorten the current ones, as Name after Name and
// Size, need no new sort.
TEST_F(LayoutTest, RowsAreSortedOnlyWhenTheKeysChange)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::int32_t, bool>> before;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> stored;
        std::vector<std::wstring> rows;
    };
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
        // The index serves as both sub-key name and SortIndex; the "000" prefix gives four digits
        // only for indexes below 10.
        for (std::size_t i = 0; i < c.stored.size(); ++i)
            WriteColumn(L"000" + std::to_wstring(i), {{L"Id", c.stored[i].first},
                                                      {L"SortIndex", std::to_wstring(i)},
                                                      {L"SortIsAscending", c.stored[i].second}});
        ASSERT_TRUE(list.LoadSettingsFromRegistry(kKey, kSubKey)) << c.name;
        std::vector<std::wstring> names;
        for (const CRowForVListCtrl* row : list.GetRows())
            names.push_back(static_cast<const CTestRow*>(row)->Name());
        EXPECT_EQ(names, c.rows) << c.name;
    }
}

} // namespace
