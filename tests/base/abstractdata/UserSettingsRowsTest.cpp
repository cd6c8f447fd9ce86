/*
 * Checks the row classes of two user tables, CRowKezUserSettings and CRowKezVRStudioSetup, from
 * their column descriptions up to rows stored on a server. The first tests need no server: they
 * compare descriptions, copies of rows and the text of statements. The UserSettingsServerTest
 * cases insert rows, read them back with SelectAll and compare them column by column, so they
 * depend on the same column ids and null rules that the descriptions state. Conditions name a
 * column by its id and carry the value as a ready literal.
 */
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/RowKezUserSettings.h"
#include "base/abstractdata/RowKezVRStudioSetup.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/utilities/TextConversion.h"

#include "SysRowsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using kez::test::ExpectColumn;
using kez::test::SColumnCase;

// Hands out the description by reference, as the clone test compares addresses: a fresh row must
// report this very object and not an equal copy.
const SUserTableDescription& Settings()
{
    return CRowKezUserSettings::GetDescription();
}

const SUserTableDescription& Setups()
{
    return CRowKezVRStudioSetup::GetDescription();
}

TEST(UserSettingsRowsTest, DescriptionsHoldTheServerTables)
{
    EXPECT_EQ(Settings().m_strName, L"kez_UserSettings");
    EXPECT_EQ(Settings().m_uuidTable, CUUID("AB23AE49-F4D3-4727-B494C0CB2EB58FDC"));
    EXPECT_EQ(Settings().m_mapColumns.size(), 5u);
    EXPECT_EQ(Setups().m_strName, L"kez_VRStudio_Setup");
    EXPECT_EQ(Setups().m_uuidTable, CUUID("499DEDE9-37F6-4EB7-B658FDFFA01EC32E"));
    EXPECT_EQ(Setups().m_mapColumns.size(), 3u);

    // The number after the UUID is the value type, 1 for short, 5 for text and 7 for time, and the
    // flag tells whether the column takes nulls. The same flags decide the expected results of the
    // IS NULL cases further down.
    const std::vector<SColumnCase> cases = {
        {&Settings(), 1, L"UserID", "7D1ABEF6-7EC7-4307-9D01C3CE27F0814D", 1, false},
        {&Settings(), 2, L"Application", "C14BB40F-81F0-412A-831B6545617FB58B", 5, false},
        {&Settings(), 3, L"DateTime", "A7C3CE8D-B095-445C-A23FA322B2F813BF", 7, true},
        {&Settings(), 4, L"CategoryID", "DA351E33-BBE4-4C91-89F46A8EA93EA932", 1, true},
        {&Settings(), 5, L"Value", "88643C16-8D63-40CB-9B176FF4AA9F2B0A", 5, true},
        {&Setups(), 1, L"StudioID", "97278B57-AC75-4057-A9E12A013A1BC4F5", 1, false},
        {&Setups(), 2, L"CameraID", "0667918E-3D18-4D55-ADF8B43CCAAE2060", 1, false},
        {&Setups(), 3, L"Value", "24ECDF9B-0B55-4880-9A2528C829776B8E", 5, true},
    };
    for (const SColumnCase& c : cases)
        ExpectColumn(c);
    EXPECT_FALSE(Setups().GetColumnId(CUUID("88643C16-8D63-40CB-9B176FF4AA9F2B0A")).has_value())
        << "the settings' Value column is no column of the setups";
}

TEST(UserSettingsRowsTest, CreateNewAndCloneKeepTheClassAndDescription)
{
    const CUUID row("B1000000-0000-0000-0000000000000001");
    CRowKezUserSettings settings(row);
    settings.AddColumn<short>(CRowKezUserSettings::eColUserID, 3);
    settings.AddColumn<std::wstring>(CRowKezUserSettings::eColValue, L"v");
    CRowKezVRStudioSetup setup(row);
    setup.AddColumn<short>(CRowKezVRStudioSetup::eColStudioID, 1);

    const std::vector<std::pair<const CRowUserTablesGeneric*, const SUserTableDescription*>> rows = {
        {&settings, &Settings()}, {&setup, &Setups()}};
    for (const auto& [original, description] : rows) {
        SCOPED_TRACE(testing::Message() << kez::utils::WideToUtf8(description->m_strName));
        std::unique_ptr<CRow> fresh(original->CreateNew());
        auto* neutral = dynamic_cast<CRowUserTablesGeneric*>(fresh.get());
        ASSERT_NE(neutral, nullptr);
        // typeid of the dereferenced pointers yields the dynamic class, so a CreateNew that
        // returned the base or a sibling class would be caught here.
        EXPECT_EQ(typeid(*neutral), typeid(*original));
        EXPECT_EQ(&neutral->GetTableDescription(), description);
        EXPECT_TRUE(neutral->GetRowUUID().IsNull());
        // The row UUID counts as a column, so a fresh row has one even though that UUID is still
        // null.
        EXPECT_EQ(neutral->GetColumnCount(), 1u);

        std::unique_ptr<CRow> clone(original->Clone());
        EXPECT_EQ(typeid(*clone), typeid(*original));
        EXPECT_EQ(clone->GetColumnCount(), original->GetColumnCount());
        EXPECT_TRUE(clone->IsEqual(*original) && original->IsEqual(*clone));
        EXPECT_EQ(dynamic_cast<CRowUserTablesGeneric&>(*clone).GetRowUUID(), row);
    }
}

TEST(UserSettingsRowsTest, StatementsOfTheTwoTables)
{
    std::string out;
    ASSERT_TRUE(CRowUserTablesGeneric::BuildSelectStatement(out, Setups(), {1, 2, 3}, {}));
    EXPECT_EQ(out, "SELECT [StudioID],CameraID,Value FROM [kez_VRStudio_Setup]");
    // The condition gives the value type, the column id, the literal and the operator, where 0
    // stands for equality: type 1, column 1 and "7" become UserID = 7.
    ASSERT_TRUE(CRowUserTablesGeneric::BuildDeleteStatement(out, Settings(), {{1, 1, "7", 0, true}}));
    EXPECT_EQ(out, "DELETE FROM [kez_UserSettings] WHERE UserID = 7");

    struct SNullCase
    {
        const SUserTableDescription* table;
        std::uint32_t column;
        bool accepted;
    };
    const std::vector<SNullCase> cases = {
        {&Settings(), 1, false}, {&Settings(), 2, false}, {&Settings(), 3, true}, {&Settings(), 4, true},
        {&Settings(), 5, true},  {&Setups(), 1, false},   {&Setups(), 2, false},  {&Setups(), 3, true},
    };
    for (const SNullCase& c : cases) {
        for (std::uint32_t op : {eUserTableOperatorIsNull, eUserTableOperatorIsNotNull}) {
            SCOPED_TRACE(testing::Message()
                         << kez::utils::WideToUtf8(c.table->m_strName) << " column " << c.column << " operator " << op);
            // A null test compares with no value, so type and literal stay 0 and empty. Columns
            // that take no nulls make the builder return false, and the text in out is then not
            // looked at.
            EXPECT_EQ(CRowUserTablesGeneric::BuildWhereClause(out, *c.table, {{0, c.column, "", op, true}}),
                      c.accepted);
            if (c.accepted) {
                const std::string name = kez::utils::WideToUtf8(c.table->GetColumn(c.column).m_strName);
                EXPECT_EQ(out, " WHERE " + name + (op == eUserTableOperatorIsNull ? " IS NULL" : " IS NOT NULL"));
            }
        }
    }
}

// Builds a row that has all five columns: a null pointer adds a null value of the column's class
// instead of leaving the column out. UserID and Application take no nulls and so have no such
// choice.
CRowKezUserSettings MakeSettings(short user, const std::wstring& application, const CTimeVQZA* time,
                                 const short* category, const std::wstring* value)
{
    CRowKezUserSettings row;
    row.AddColumn(CRowKezUserSettings::eColUserID, user);
    row.AddColumn(CRowKezUserSettings::eColApplication, application);
    time ? row.AddColumn(CRowKezUserSettings::eColDateTime, *time)
         : row.AddNullColumn<CTimeVQZA>(CRowKezUserSettings::eColDateTime);
    category ? row.AddColumn(CRowKezUserSettings::eColCategoryID, *category)
             : row.AddNullColumn<short>(CRowKezUserSettings::eColCategoryID);
    value ? row.AddColumn(CRowKezUserSettings::eColValue, *value)
          : row.AddNullColumn<std::wstring>(CRowKezUserSettings::eColValue);
    return row;
}

// Turns text into the quoted literal a condition needs; Other's tool becomes 'Other''s tool',
// without which the apostrophe would end the literal early.
std::string Text(const std::wstring& text)
{
    const AD<std::wstring> value(text);
    return CUserTablesUtilities::ValueToRQLLiteral(&value, 5);
}

class UserSettingsServerTest : public kez::test::SysRowsServerFixture
{
};

TEST_F(UserSettingsServerTest, SettingsWrittenAndReadBackAreEqual)
{
    const CTimeVQZA changed(1767225600);
    const short category = 4;
    // Quotes and accented letters make the round trip cover quoting as well as text beyond ASCII.
    const std::wstring profile = L"eyJhIjoiYiJ9 'quoted' \u00E9t\u00E9";
    // User 1 has two rows, so the queries below need user and application together to hit exactly
    // one.
    const std::vector<CRowKezUserSettings> written = {
        MakeSettings(1, L"Kez QZ Manager", &changed, &category, &profile),
        MakeSettings(1, L"Other's tool", nullptr, nullptr, nullptr),
        MakeSettings(2, L"Kez QZ Manager", &changed, nullptr, &profile),
    };
    for (const CRowKezUserSettings& row : written)
        Insert(row);

    for (const CRowKezUserSettings& expected : written) {
        const std::wstring& application = expected.GetColumn<std::wstring>(CRowKezUserSettings::eColApplication);
        SCOPED_TRACE(kez::utils::WideToUtf8(application));
        const std::string user = std::to_string(expected.GetColumn<short>(CRowKezUserSettings::eColUserID));
        const auto rows = SelectAll<CRowKezUserSettings>({{1, 1, user, 0, true}, {5, 2, Text(application), 0, true}});
        ASSERT_EQ(rows.size(), 1u);
        // MakeSettings passes no row UUID, yet a row read back must carry one; it is therefore
        // checked apart from the expected columns.
        EXPECT_FALSE(rows[0]->GetRowUUID().IsNull());
        kez::test::ExpectSameColumns(*rows[0], expected);
    }

    // The user administration's delete of one user's settings.
    std::string statement;
    ASSERT_TRUE(CRowUserTablesGeneric::BuildDeleteStatement(statement, Settings(), {{1, 1, "1", 0, true}}));
    // The answer 1 reports success and not a number of rows, since this delete removes two,
    // written[0] and written[1].
    ASSERT_EQ(Run(statement), 1) << statement;
    const auto left = SelectAll<CRowKezUserSettings>();
    ASSERT_EQ(left.size(), 1u);
    kez::test::ExpectSameColumns(*left[0], written[2]);
}

TEST_F(UserSettingsServerTest, SetupsWrittenChangedAndReadBack)
{
    std::vector<CRowKezVRStudioSetup> written(3);
    const std::vector<std::pair<short, short>> cameras = {{1, 1}, {1, 2}, {2, 1}};
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        written[i].AddColumn(CRowKezVRStudioSetup::eColStudioID, cameras[i].first);
        written[i].AddColumn(CRowKezVRStudioSetup::eColCameraID, cameras[i].second);
        written[i].AddColumn(CRowKezVRStudioSetup::eColValue, L"<setup lens=\"35\"/>" + std::to_wstring(i));
        Insert(written[i]);
    }

    auto rows = SelectAll<CRowKezVRStudioSetup>();
    ASSERT_EQ(rows.size(), written.size());
    for (const CRowKezVRStudioSetup& expected : written) {
        // The select asks for no order, so each written row is looked up by its pair of StudioID
        // and CameraID, which is unique in cameras.
        const auto found =
            std::find_if(rows.begin(), rows.end(), [&](const std::unique_ptr<CRowKezVRStudioSetup>& row) {
                return row->GetColumn<short>(1) == expected.GetColumn<short>(1) &&
                       row->GetColumn<short>(2) == expected.GetColumn<short>(2);
            });
        ASSERT_NE(found, rows.end());
        kez::test::ExpectSameColumns(**found, expected);
    }

    std::string statement;
    // Type 0 with an empty literal sets the column to NULL, which Value allows; the conditions
    // pick studio 1 with camera 2.
    ASSERT_TRUE(CRowUserTablesGeneric::BuildUpdateStatement(statement, Setups(), {{0, 3, ""}},
                                                            {{1, 1, "1", 0, true}, {1, 2, "2", 0, true}}));
    ASSERT_EQ(Run(statement), 1) << statement;
    rows = SelectAll<CRowKezVRStudioSetup>({{0, 3, "", 7, true}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->GetColumn<short>(CRowKezVRStudioSetup::eColCameraID), 2);
    // The null must come back as a column holding a null value and not as a missing column; the
    // check also has to stop the test before FindValue's result is dereferenced.
    ASSERT_TRUE(rows[0]->HasColumn(CRowKezVRStudioSetup::eColValue));
    EXPECT_TRUE(rows[0]->FindValue(CRowKezVRStudioSetup::eColValue)->IsNull());
}

} // namespace
