/*
 * Tests the row classes of three add-on tables: template groups, templates and add-ons. The first
 * tests need no server fixture: they pin the table descriptions, then check what depends on them,
 * namely new and cloned rows, the statements built from column ids, and rows filled from result
 * fields. The fixture tests insert rows, read them back through the same classes and compare the
 * columns. Throughout, a row's own UUID is a key apart from the described columns, and it counts
 * as one more column in GetColumnCount.
 */
#include "base/abstractdata/RowSysAddOn.h"
#include "base/abstractdata/RowSysAddOnTemplate.h"
#include "base/abstractdata/RowSysAddOnTemplateGroup.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBField.h"

#include "SysRowsTestSupport.h"

#include "base/platform/engineapi/ServerEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using kez::test::ExpectColumn;
using kez::test::SColumnCase;

using CGroup = CRowSysAddOnTemplateGroup;
using CTemplate = CRowSysAddOnTemplate;

const CUUID kRow("B1000000-0000-0000-0000000000000001");
const CUUID kTopGroup("B2000000-0000-0000-0000000000000001");
const CUUID kSubGroup("B2000000-0000-0000-0000000000000002");
const CUUID kObject("B3000000-0000-0000-0000000000000001");

TEST(AddOnRowsTest, DescriptionsHoldTheServerTables)
{
    const SUserTableDescription& groups = CGroup::GetDescription();
    const SUserTableDescription& templates = CTemplate::GetDescription();
    const SUserTableDescription& addons = CRowSysAddOn::GetDescription();

    struct STableCase
    {
        const SUserTableDescription* table;
        const wchar_t* name;
        const char* uuid;
        std::size_t columns;
    };
    const std::vector<STableCase> tables = {
        {&groups, L"sys_AddOn_Template_GroupInfo", "D5C8DED3-6936-426A-B977F1C7A9AC4793", 4},
        {&templates, L"sys_AddOn_Template", "77441326-4F71-408A-AB415F6F270D4E39", 9},
        {&addons, L"sys_AddOn", "12F2252E-D0C1-41B2-A70AEB3E9F4EBFFE", 2},
    };
    for (const STableCase& t : tables) {
        SCOPED_TRACE(testing::Message() << t.uuid);
        EXPECT_EQ(t.table->m_strName, t.name);
        EXPECT_EQ(t.table->m_uuidTable, CUUID(t.uuid));
        EXPECT_EQ(t.table->m_mapColumns.size(), t.columns);
        // Both maps must have one entry for each column, so a column entered in only one of them,
        // or two that share a key, would fail here.
        EXPECT_EQ(t.table->m_mapColumnIndex.size(), t.columns);
    }

    // The number after the UUID is the column's data type. The rows built further down show the
    // C++ type for each: 1 is short, 2 is long, 5 is std::string, 6 is CUUID and 7 is CTimeVQZA.
    // The flag after it tells whether the column may be NULL.
    const std::vector<SColumnCase> cases = {
        {&groups, 1, L"GroupID", "25EBAE41-2E0B-4BE3-AEA82B0D8EDBA681", 6, false, 0},
        {&groups, 2, L"GroupName", "1F86DC85-A815-4A70-8A17C9D0C6B3F733", 5, false, 1},
        {&groups, 3, L"GroupSortID", "64C1D2B4-5CBE-4322-85B771A0F542B54B", 2, false, 0},
        {&groups, 4, L"ParentID", "4930708F-9B3D-4CB3-8B77324285690FD5", 6, true, 0},
        {&templates, 1, L"Name", "15E8A177-C060-4483-B0736E128F8BD804", 5, false, 1},
        {&templates, 2, L"SortID", "4C7A7CAD-01C3-4FC6-AF9F0398E90373F1", 2, false, 0},
        {&templates, 3, L"StageID", "A318A652-93F1-47E0-A33667CAA27818CD", 1, false, 0},
        {&templates, 4, L"TypeID", "66B6BFA8-4827-41B6-AEDFAFFCC311AA7B", 1, false, 0},
        {&templates, 5, L"ModifiedBy", "12222B36-E5E6-4D61-96BDF45BCA38B005", 1, false, 0},
        {&templates, 6, L"ModifiedAt", "95C8A3C8-7571-47CE-8A02E5B83773178F", 7, false, 0},
        {&templates, 7, L"Data", "F4202512-B9E4-4708-8050AD91BFE0225F", 5, false, 1},
        {&templates, 8, L"GroupID", "AFE3A455-9498-45AA-9A91060EA443F920", 6, true, 0},
        {&templates, 9, L"AdvancedInfo", "FA7C7EA5-CB8D-4E29-95E411A6352223C1", 5, true, 1},
        {&addons, 1, L"SystemID", "59B064D3-9AAC-4476-8FF4346E3BFE4A1C", 6, false, 0},
        {&addons, 2, L"Data", "7A9ABB63-AE6F-40A1-9343FC7D7EFF50E1", 2, false, 0},
    };
    for (const SColumnCase& c : cases) {
        ExpectColumn(c);

        // IS NULL is accepted exactly where the table allows NULL.
        std::string where;
        // A null test compares with no value, so the condition has type 0 and an empty literal.
        // For the groups table it is accepted for ParentID and refused for GroupID.
        EXPECT_EQ(CRowUserTablesGeneric::BuildWhereClause(where, *c.table, {{0, c.id, "", eUserTableOperatorIsNull}}),
                  c.nullAllowed);
    }
    // Differs from the UUID of the templates' GroupID column in the last digit only, so a lookup
    // that compared just part of it would find a column.
    EXPECT_FALSE(templates.GetColumnId(CUUID("AFE3A455-9498-45AA-9A91060EA443F921")).has_value());
    EXPECT_FALSE(groups.GetColumnId(CUUID()).has_value());
}

TEST(AddOnRowsTest, NewRowsAndClonesKeepClassAndDescription)
{
    struct SCase
    {
        const char* name;
        std::unique_ptr<CRowUserTablesGeneric> row;
        const SUserTableDescription* description;
    };
    // Filled with push_back because the rows are held by unique_ptr: an initializer list would
    // have to copy its elements.
    std::vector<SCase> cases;
    cases.push_back({"group", std::make_unique<CGroup>(kRow), &CGroup::GetDescription()});
    cases.push_back({"template", std::make_unique<CTemplate>(kRow), &CTemplate::GetDescription()});
    cases.push_back({"addon", std::make_unique<CRowSysAddOn>(kRow), &CRowSysAddOn::GetDescription()});
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Column 1 is a UUID for groups and add-ons but text for templates. The clone must give
        // back the CUUID for all three, so the value a row holds is copied as it is, whatever the
        // description says.
        c.row->AddColumn<CUUID>(1, kObject);
        // CreateNew keeps the class and the description but no values: the single column left is
        // the key, and that is null. The caller owns the returned row, as it does with Clone.
        std::unique_ptr<CRow> fresh(c.row->CreateNew());
        const auto* freshTyped = dynamic_cast<const CRowUserTablesGeneric*>(fresh.get());
        ASSERT_NE(freshTyped, nullptr);
        EXPECT_EQ(typeid(*freshTyped), typeid(*c.row));
        EXPECT_EQ(&freshTyped->GetTableDescription(), c.description) << "the full description from a key-only row";
        EXPECT_EQ(freshTyped->GetColumnCount(), 1u);
        EXPECT_TRUE(freshTyped->GetRowUUID().IsNull());

        std::unique_ptr<CRow> clone(c.row->Clone());
        const auto* cloneTyped = dynamic_cast<const CRowUserTablesGeneric*>(clone.get());
        ASSERT_NE(cloneTyped, nullptr);
        EXPECT_EQ(typeid(*cloneTyped), typeid(*c.row));
        EXPECT_EQ(cloneTyped->GetRowUUID(), kRow);
        EXPECT_EQ(cloneTyped->GetColumn<CUUID>(1), kObject);
        EXPECT_NE(cloneTyped->FindValue(1), c.row->FindValue(1)) << "copies, not shared values";
        EXPECT_EQ(&cloneTyped->GetTableDescription(), c.description);
    }
}

TEST(AddOnRowsTest, StatementsFromTheDescriptions)
{
    const std::string groupLiteral = "{" + kTopGroup.ToString(CUUID::uuidFmt) + "}";
    std::string quotedName = "Jo's group";
    // Doubles the quote in place, so the text becomes Jo''s group. The enclosing quotes are not
    // added here; the case below puts them around it.
    CUserTablesUtilities::EscapeSingleQuotes(quotedName);
    struct SCase
    {
        const char* name;
        const SUserTableDescription* table;
        std::vector<std::uint32_t> columns;
        std::vector<SUserTableCondition> where;
        bool ok;
        std::string expected;
    };
    // An empty column list selects *, and an empty condition list leaves out WHERE. In the column
    // list text columns stand in brackets and others do not; in the WHERE clause the names have
    // none. A condition holds the type of its literal, the column id, the literal and the
    // operator. In the last case type 5 does not match the UUID column 1, so no statement is
    // built.
    const std::vector<SCase> cases = {
        {"all groups", &CGroup::GetDescription(), {}, {}, true, "SELECT * FROM [sys_AddOn_Template_GroupInfo]"},
        {"one group",
         &CGroup::GetDescription(),
         {2, 3, 4},
         {{6, 1, groupLiteral, eUserTableOperatorEqual}},
         true,
         "SELECT [GroupName],GroupSortID,ParentID FROM [sys_AddOn_Template_GroupInfo] WHERE GroupID = " + groupLiteral},
        {"name taken",
         &CGroup::GetDescription(),
         {2},
         {{5, 2, "'" + quotedName + "'", eUserTableOperatorEqual}},
         true,
         "SELECT [GroupName] FROM [sys_AddOn_Template_GroupInfo] WHERE GroupName = 'Jo''s group'"},
        {"all add-ons", &CRowSysAddOn::GetDescription(), {}, {}, true, "SELECT * FROM [sys_AddOn]"},
        {"templates without group",
         &CTemplate::GetDescription(),
         {1, 8},
         {{0, 8, "", eUserTableOperatorIsNull}},
         true,
         "SELECT [Name],GroupID FROM [sys_AddOn_Template] WHERE GroupID IS NULL"},
        {"group id as text", &CGroup::GetDescription(), {2}, {{5, 1, "'x'", eUserTableOperatorEqual}}, false, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string statement;
        EXPECT_EQ(CRowUserTablesGeneric::BuildSelectStatement(statement, *c.table, c.columns, c.where), c.ok);
        if (c.ok) {
            EXPECT_EQ(statement, c.expected);
        }
    }

    // "''" is a literal of text columns only.
    const SUserTableDescription& templates = CTemplate::GetDescription();
    std::string insert;
    EXPECT_TRUE(CRowUserTablesGeneric::BuildInsertStatement(insert, templates, {{5, CTemplate::eColName, "''"}}));
    EXPECT_EQ(insert, "INSERT [Name] INTO [sys_AddOn_Template] VALUES ('')");
    // Two different reasons to refuse: here the type fits the column but the literal is not a
    // number, while in the next call the literal fits its type but type 5 is not the type of
    // SortID.
    EXPECT_FALSE(CRowUserTablesGeneric::BuildInsertStatement(insert, templates, {{2, CTemplate::eColSortID, "''"}}));
    EXPECT_FALSE(CRowUserTablesGeneric::BuildInsertStatement(insert, templates, {{5, CTemplate::eColSortID, "''"}}));
}

// Takes UUID and type from the description, so the result column agrees with what the row class
// expects. No column name is passed, which means a row has to recognise its columns by UUID.
CVDBColumnInfo GroupColumn(std::uint32_t id)
{
    const SUserTableDescription& table = CGroup::GetDescription();
    const SUserTableColumnDescription& column = table.GetColumn(id);
    return {column.m_uuidColumn, static_cast<KezDbDB::EDataType>(column.m_uiDataType), "", table.m_uuidTable,
            "sys_AddOn_Template_GroupInfo"};
}

CVDBField TextField(const char* text)
{
    CVDBField field(kRow);
    field.SetText(KezDbDB::eDataTypeText, text);
    return field;
}

TEST(AddOnRowsTest, ResultRowsFillKnownColumnsOnly)
{
    const CVDBColumnInfo foreign(CUUID("B4000000-0000-0000-0000000000000001"), KezDbDB::eDataTypeText, "Other", CUUID(),
                                 "other");
    // Has the UUID of GroupSortID but the type short, where the description has long. The row must
    // leave such a value out rather than convert it.
    const CVDBColumnInfo sortAsShort(GroupColumn(3).GetUUID(), KezDbDB::eDataTypeShort, "", CUUID(), "");
    struct SCase
    {
        const char* name;
        std::vector<CVDBField> fields;
        std::vector<CVDBColumnInfo> columns;
        bool keyFromFields;
        std::vector<unsigned int> present; // besides the key
        std::vector<unsigned int> nulls;
    };
    // A field and its column belong together by position, so with lists of different length no
    // value is taken, though the key still is. A field built from kRow alone is a NULL: it is
    // stored as a null value where the description allows that, as for ParentID of the top group,
    // and otherwise the column is left out.
    const std::vector<SCase> cases = {
        {"all four",
         {CVDBField(kRow, kSubGroup), TextField("Sub"), CVDBField(kRow, std::int32_t{2}), CVDBField(kRow, kTopGroup)},
         {GroupColumn(1), GroupColumn(2), GroupColumn(3), GroupColumn(4)},
         true,
         {1, 2, 3, 4},
         {}},
        {"top group",
         {CVDBField(kRow, kTopGroup), TextField("Top"), CVDBField(kRow, std::int32_t{1}), CVDBField(kRow)},
         {GroupColumn(1), GroupColumn(2), GroupColumn(3), GroupColumn(4)},
         true,
         {1, 2, 3, 4},
         {4}},
        {"key flag off", {CVDBField(kRow, kTopGroup)}, {GroupColumn(1)}, false, {1}, {}},
        {"lengths differ", {CVDBField(kRow, kTopGroup), TextField("x")}, {GroupColumn(1)}, true, {}, {}},
        {"empty", {}, {}, true, {}, {}},
        {"foreign column ignored", {TextField("x"), TextField("Name")}, {foreign, GroupColumn(2)}, true, {2}, {}},
        {"required columns refuse NULL",
         {CVDBField(kRow), CVDBField(kRow), CVDBField(kRow)},
         {GroupColumn(1), GroupColumn(2), GroupColumn(3)},
         true,
         {},
         {}},
        {"type differs from the description", {CVDBField(kRow, std::int16_t{2})}, {sortAsShort}, true, {}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CGroup row(c.fields, c.columns, c.keyFromFields);
        // Each field carries the UUID of its row, and the key comes from there, not from a column.
        // With the flag off, or without fields, it stays null.
        EXPECT_EQ(row.GetRowUUID(), c.keyFromFields && !c.fields.empty() ? kRow : CUUID());
        // The key is counted even when it is null, so the row from empty lists still has one
        // column.
        EXPECT_EQ(row.GetColumnCount(), c.present.size() + 1);
        for (const unsigned int id : c.present) {
            ASSERT_TRUE(row.HasColumn(id)) << id;
            const bool shouldBeNull = std::find(c.nulls.begin(), c.nulls.end(), id) != c.nulls.end();
            // A null value is not the same as a missing column: HasColumn is true for it, and
            // FindValue gives a holder whose IsNull is true.
            EXPECT_EQ(row.FindValue(id)->IsNull(), shouldBeNull) << id;
        }
    }

    const CGroup full({CVDBField(kRow, kSubGroup), TextField("Gr\xC3\xBCn"), CVDBField(kRow, std::int32_t{-7}),
                       CVDBField(kRow, kTopGroup)},
                      {GroupColumn(1), GroupColumn(2), GroupColumn(3), GroupColumn(4)}, true);
    EXPECT_EQ(full.GetGroupID(), kSubGroup);
    EXPECT_EQ(full.GetGroupName(), "Gr\xC3\xBCn") << "kept as UTF-8";
    ASSERT_NE(KezAD::ADCast<std::string>(full.FindValue(CGroup::eColGroupName)), nullptr);
    EXPECT_EQ(full.GetGroupSortID(), -7);
    EXPECT_EQ(full.GetParentID(), kTopGroup);
}

class AddOnRowsServerTest : public kez::test::SysRowsServerFixture
{
protected:
    // Without a parent the column is added as an explicit null instead of being left out, so the
    // row has all four columns and can be compared with one read by SELECT *. No row key is set
    // here; rows read back from the server have one.
    static CGroup MakeGroup(const CUUID& id, const char* name, std::int32_t sort, const CUUID* parent)
    {
        CGroup row;
        row.AddColumn<CUUID>(CGroup::eColGroupID, id);
        row.AddColumn<std::string>(CGroup::eColGroupName, name);
        row.AddColumn<long>(CGroup::eColGroupSortID, sort);
        if (parent != nullptr)
            row.AddColumn<CUUID>(CGroup::eColParentID, *parent);
        else
            row.AddNullColumn<CUUID>(CGroup::eColParentID);
        return row;
    }
};

TEST_F(AddOnRowsServerTest, GroupsWrittenAndReadBackAreEqual)
{
    const CGroup top = MakeGroup(kTopGroup, "Jo's \xC3\xA9quipe", 1, nullptr);
    const CGroup sub = MakeGroup(kSubGroup, "Sub", 2, &kTopGroup);
    Insert(top);
    Insert(sub);

    const auto all = SelectAll<CGroup>();
    ASSERT_EQ(all.size(), 2u);
    // The select asks for no order, so each row is matched to its original by GroupID, not by
    // position.
    for (const auto& row : all) {
        EXPECT_FALSE(row->GetRowUUID().IsNull());
        EXPECT_EQ(row->GetColumnCount(), 5u) << "the key and all four columns";
        kez::test::ExpectSameColumns(*row, row->GetGroupID() == kTopGroup ? top : sub);
    }
    const auto& readTop = all[0]->GetGroupID() == kTopGroup ? all[0] : all[1];
    EXPECT_EQ(readTop->GetGroupName(), "Jo's \xC3\xA9quipe") << "the quote is single in the row";
    EXPECT_TRUE(readTop->FindValue(CGroup::eColParentID)->IsNull());

    // The one-group statement: columns 2 to 4 only.
    const std::string literal = CUserTablesUtilities::ValueToRQLLiteral(top.FindValue(CGroup::eColGroupID), 6);
    std::string statement;
    ASSERT_TRUE(CRowUserTablesGeneric::BuildSelectStatement(statement, CGroup::GetDescription(), {2, 3, 4},
                                                            {{6, 1, literal, eUserTableOperatorEqual}}));
    CVDBResult result;
    CVDBResultInfo info;
    ASSERT_EQ(Run(statement, &result, &info), 1) << statement;
    ASSERT_EQ(result.size(), 1u);
    // GroupID is not among the selected columns, so the row lacks it, but the key is still known
    // because the fields carry it. ParentID was selected and is NULL, so it is present as a null
    // value.
    const CGroup one(result[0], info, true);
    EXPECT_EQ(one.GetRowUUID(), readTop->GetRowUUID());
    EXPECT_FALSE(one.HasColumn(CGroup::eColGroupID));
    EXPECT_EQ(one.GetGroupName(), "Jo's \xC3\xA9quipe");
    EXPECT_EQ(one.GetGroupSortID(), 1);
    ASSERT_TRUE(one.HasColumn(CGroup::eColParentID));
    EXPECT_TRUE(one.FindValue(CGroup::eColParentID)->IsNull());

    const CGroup unkeyed(result[0], info, false);
    EXPECT_TRUE(unkeyed.GetRowUUID().IsNull()) << "even though the result carries row UUIDs";

    // Whether a name is taken, with the quote escaped in the literal.
    const std::string name = CUserTablesUtilities::ValueToRQLLiteral(top.FindValue(CGroup::eColGroupName), 5);
    EXPECT_EQ(name, "'Jo''s \xC3\xA9quipe'");
    const auto taken = SelectAll<CGroup>({{5, 2, name, eUserTableOperatorEqual}});
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0]->GetGroupID(), kTopGroup);
    // The start of the stored name is not enough: equality compares the whole text.
    EXPECT_TRUE(SelectAll<CGroup>({{5, 2, "'Jo'", eUserTableOperatorEqual}}).empty());
}

TEST_F(AddOnRowsServerTest, TemplatesAndAddOnsWrittenAndReadBackAreEqual)
{
    // The server takes a template only into a group it has.
    Insert(MakeGroup(kTopGroup, "Top", 1, nullptr));
    CTemplate full;
    full.AddColumn<std::string>(CTemplate::eColName, "Rights 'n' \xE2\x82\xAC");
    full.AddColumn<long>(CTemplate::eColSortID, 3);
    full.AddColumn<short>(CTemplate::eColStageID, 99);
    full.AddColumn<short>(CTemplate::eColTypeID, 0);
    full.AddColumn<short>(CTemplate::eColModifiedBy, 1);
    full.AddColumn<CTimeVQZA>(CTemplate::eColModifiedAt, CTimeVQZA(1700000000));
    full.AddColumn<std::string>(CTemplate::eColData, "<kez-addon-template version=\"1\"/>");
    full.AddColumn<CUUID>(CTemplate::eColGroupID, kTopGroup);
    full.AddColumn<std::string>(CTemplate::eColAdvancedInfo, "info");
    Insert(full);

    // Starts as a copy of the full row, then both nullable columns lose their value and are added
    // again as null. The row thus keeps all nine columns and can be compared with the one read
    // back.
    CTemplate bare(full);
    bare.SetColumn<std::string>(CTemplate::eColName, "Bare");
    bare.SetColumn<long>(CTemplate::eColSortID, -1);
    bare.RemoveValue(CTemplate::eColGroupID);
    bare.AddNullColumn<CUUID>(CTemplate::eColGroupID);
    bare.RemoveValue(CTemplate::eColAdvancedInfo);
    bare.AddNullColumn<std::string>(CTemplate::eColAdvancedInfo);
    Insert(bare);

    // The two templates differ in whether they have a group, so this condition and its opposite
    // below each pick out exactly one of them.
    const auto grouped = SelectAll<CTemplate>({{0, CTemplate::eColGroupID, "", eUserTableOperatorIsNotNull}});
    ASSERT_EQ(grouped.size(), 1u);
    kez::test::ExpectSameColumns(*grouped[0], full);
    EXPECT_EQ(grouped[0]->GetModifiedAt().GetTime(), 1700000000);
    EXPECT_EQ(grouped[0]->GetStageID(), 99);
    EXPECT_EQ(grouped[0]->GetName(), "Rights 'n' \xE2\x82\xAC");

    const auto loose = SelectAll<CTemplate>({{0, CTemplate::eColGroupID, "", eUserTableOperatorIsNull}});
    ASSERT_EQ(loose.size(), 1u);
    kez::test::ExpectSameColumns(*loose[0], bare);
    EXPECT_TRUE(loose[0]->FindValue(CTemplate::eColAdvancedInfo)->IsNull());
    EXPECT_EQ(loose[0]->GetName(), "Bare");

    // The server takes an add-on only for an object it has.
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(m_admin.GetEngineSession(engine, session));
    CVDBConstants::DBERROR error;
    CUUID data;
    bool found = false;
    // The call can succeed without finding the path, so the result and the found flag are both
    // required before data is used as the parent.
    ASSERT_TRUE(engine->ResolvePath(session, "/data", 3, data, found, error) && found) << error.GetText();
    kez::engine::NewFileRecord file;
    file.name = "clip.png";
    file.type = 49;
    std::vector<CUUID> made;
    ASSERT_TRUE(engine->AddFiles(session, data, {file}, made, error)) << error.GetText();
    // The id of the new file is known only after the call, which is why the add-on row cannot use
    // a constant such as kObject.
    const CUUID object = made.at(0);

    CRowSysAddOn addon;
    addon.AddColumn<CUUID>(CRowSysAddOn::eColSystemID, object);
    // The largest signed 32-bit value, to show that the upper end of the range survives writing
    // and reading.
    addon.AddColumn<long>(CRowSysAddOn::eColData, 2147483647);
    Insert(addon);
    const auto addons = SelectAll<CRowSysAddOn>();
    ASSERT_EQ(addons.size(), 1u);
    kez::test::ExpectSameColumns(*addons[0], addon);
    EXPECT_EQ(addons[0]->GetSystemID(), object);
    EXPECT_EQ(addons[0]->GetData(), 2147483647);
}

} // namespace
