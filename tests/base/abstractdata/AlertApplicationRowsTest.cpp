/*
 * Checks the row classes of the sys_Alert and sys_Application tables, from their column
 * descriptions to values that went through a server. Rows are built in memory by the Add
 * operations or from result columns matched by UUID, and the fixture test at the end inserts rows
 * and selects them again. The application name of an alert stands apart: it is no table column but
 * is resolved through the lookup registered with SetSysApplicationNames. A test that wants a name
 * therefore registers a CFakeApplicationNames first and gives the row its application ID before it
 * calls AddApplicationName.
 */
#include "base/abstractdata/ADpMTString.h"
#include "base/abstractdata/RowSysAlert.h"
#include "base/abstractdata/RowSysApplication.h"
#include "base/abstractdata/SysApplicationNames.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include "FakeServerData.h"
#include "SysRowsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kez::test::CQuietReports;
using kez::test::ExpectColumn;
using kez::test::SColumnCase;

// The row key carried by the fields in these tests; rows built from result columns with the key
// flag set take their own UUID from it.
const CUUID kAlertApplicationRowsRow("A1000000-0000-0000-0000000000000001");
const CUUID kMail("A2000000-0000-0000-0000000000000002");
const CUUID kBackup("A2000000-0000-0000-0000000000000003");

// Application names per (server, application), as an applications cache keeps them.
class CFakeApplicationNames : public KezAD::ISysApplicationNames
{
public:
    // Registration lasts as long as the object. The destructor sets null without looking at what
    // is registered at that moment, so two instances must not overlap.
    CFakeApplicationNames() { KezAD::SetSysApplicationNames(this); }
    ~CFakeApplicationNames() override { KezAD::SetSysApplicationNames(nullptr); }
    // A copy would not have registered itself, yet its destructor would end the registration of
    // the original.
    CFakeApplicationNames(const CFakeApplicationNames&) = delete;
    CFakeApplicationNames& operator=(const CFakeApplicationNames&) = delete;

    // The name object points at the string held beside it, so the string is created first and has
    // its own heap address that stays put when the entry moves into the map. Adding a pair a
    // second time destroys the former entry, and with it the object that GetpApplicationName
    // handed out.
    void Add(unsigned short server, const CUUID& application, const std::wstring& name)
    {
        auto entry = std::make_unique<SEntry>();
        entry->text = std::make_unique<std::wstring>(name);
        entry->object = std::make_unique<ADpMT<std::wstring>>(entry->text.get());
        m_names[{server, application}] = std::move(entry);
    }
    // Assigns into the existing string, so a reference taken earlier sees the new name. The pair
    // must have been added before, otherwise at() throws.
    void Rename(unsigned short server, const CUUID& application, const std::wstring& name)
    {
        *m_names.at({server, application})->text = name;
    }
    // The returned object stays owned by the map. An unknown pair gives null, and the lookup is
    // counted whether or not it succeeds.
    const ADpMT<std::wstring>* GetpApplicationName(unsigned short server, const CUUID& application) override
    {
        ++m_lookups;
        const auto found = m_names.find({server, application});
        return found != m_names.end() ? found->second->object.get() : nullptr;
    }
    // Lets a test prove that the cache was not asked at all.
    int m_lookups = 0;

private:
    struct SEntry
    {
        // Declared before the object that points to it: members are destroyed in reverse order, so
        // the string outlives its user.
        std::unique_ptr<std::wstring> text;
        std::unique_ptr<ADpMT<std::wstring>> object;
    };
    std::map<std::pair<unsigned short, CUUID>, std::unique_ptr<SEntry>> m_names;
};

// Rows from a result find their columns by these UUIDs, so a changed value here would keep stored
// data from reaching the row.
TEST(AlertApplicationRowsTest, DescriptionsHoldTheServerTables)
{
    const SUserTableDescription& apps = CRowSysApplication::GetDescription();
    const SUserTableDescription& alerts = CRowSysAlert::GetDescription();
    EXPECT_EQ(apps.m_strName, L"sys_Application");
    EXPECT_EQ(apps.m_uuidTable, CUUID("D5781687-43D0-467C-8189DFA2898E648D"));
    EXPECT_EQ(alerts.m_strName, L"sys_Alert");
    EXPECT_EQ(alerts.m_uuidTable, CUUID("C8216B53-B01D-4B00-BBD31591AF4FE9B1"));
    EXPECT_EQ(apps.m_mapColumns.size(), 2u);
    EXPECT_EQ(alerts.m_mapColumns.size(), 6u) << "the application name is no column of the table";

    // The flag at the end is true just for CollectForMinutes and EmailAccount, the two columns
    // that the server test below writes as NULL.
    const std::vector<SColumnCase> cases = {
        {&apps, 1, L"ApplicationID", "FEAE03D7-DC61-4B32-8DECF57A7DCA4C5D", 6, false},
        {&apps, 2, L"Name", "5CFD63C9-AA8E-40FD-94BBE42F0CE726F4", 5, false},
        {&alerts, 1, L"Level", "84006264-C3C3-4661-BB4B0F86499246F9", 1, false},
        {&alerts, 2, L"ApplicationID", "280625EC-3AC5-4E8A-94FBF0B440D0088B", 6, false},
        {&alerts, 3, L"Subject", "FABE68A4-B008-4451-9AACD19685DE9047", 5, false},
        {&alerts, 4, L"Description", "2AF398B3-5A93-4F92-900991093731CA3B", 5, false},
        {&alerts, 5, L"CollectForMinutes", "FF293A89-E066-4F7F-9EF65F989A914657", 2, true},
        {&alerts, 6, L"EmailAccount", "74329E25-576C-4812-A4298775C257F0FB", 5, true},
    };
    for (const SColumnCase& c : cases)
        ExpectColumn(c);

    CRowSysAlert alert;
    std::unique_ptr<CRow> fresh(alert.CreateNew());
    auto* typed = dynamic_cast<CRowSysAlert*>(fresh.get());
    ASSERT_NE(typed, nullptr);
    // Compares addresses: the virtual access and the static one must lead to the same description
    // object.
    EXPECT_EQ(&typed->GetTableDescription(), &alerts);
    // The row key counts as a column, so a row without values already has one.
    EXPECT_EQ(typed->GetColumnCount(), 1u);
    EXPECT_TRUE(typed->GetRowUUID().IsNull());
    // The source row has a key here, which shows that CreateNew takes over the type but not the
    // UUID.
    std::unique_ptr<CRow> app(CRowSysApplication(kAlertApplicationRowsRow).CreateNew());
    ASSERT_NE(dynamic_cast<CRowSysApplication*>(app.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<CRowSysApplication*>(app.get())->GetRowUUID().IsNull());

    std::string out;
    // Subject, column 3, is valid on its own; the application name beside it makes the whole list
    // fail.
    EXPECT_FALSE(CRowUserTablesGeneric::BuildColumnList(out, alerts, {3, CRowSysAlert::eColApplicationName}))
        << "column 7 never reaches a statement";
}

// A field built from the key alone is NULL. SetText gives it a value, even when the text is empty.
CVDBField AlertTextField(const char* text)
{
    CVDBField field(kAlertApplicationRowsRow);
    field.SetText(KezDbDB::eDataTypeText, text);
    return field;
}

struct SAddCase
{
    const char* name;
    // Wraps a pointer to a member function, so the row is passed as the first argument of the
    // call.
    std::function<KezAD::ADBase*(CRowSysAlert&, const CVDBFieldBase&)> add;
    unsigned int column;
    CVDBField field;
    bool expectNull;
    std::wstring expectedText; // the value's text when not null
};

TEST(AlertApplicationRowsTest, AddOperationsBuildValuesFromFields)
{
    using R = CRowSysAlert;
    // A field of the wrong type is treated differently by column: a number given to Description
    // yields empty text that is not null, while the text "15" given to CollectForMinutes yields
    // null and not 15. The bytes C3 A9 in the subject are the UTF-8 form of U+00E9.
    const std::vector<SAddCase> cases = {
        {"Level", &R::AddLevel, 1, CVDBField(kAlertApplicationRowsRow, std::int16_t{20}), false, L"20"},
        {"LevelNull", &R::AddLevel, 1, CVDBField(kAlertApplicationRowsRow), true, L""},
        {"ApplicationId", &R::AddApplicationID, 2, CVDBField(kAlertApplicationRowsRow, kMail), false,
         kez::utils::FromUtf8(kMail.ToString())},
        {"ApplicationIdNull", &R::AddApplicationID, 2, CVDBField(kAlertApplicationRowsRow), true, L""},
        {"SubjectInUtf8", &R::AddSubject, 3, AlertTextField("Disk \xC3\xA9tat"), false, L"Disk \u00E9tat"},
        {"DescriptionEmpty", &R::AddDescription, 4, AlertTextField(""), false, L""},
        {"DescriptionWithoutText", &R::AddDescription, 4, CVDBField(kAlertApplicationRowsRow, std::int32_t{4}), false,
         L""},
        {"EmailNull", &R::AddEmailAccount, 6, CVDBField(kAlertApplicationRowsRow), true, L""},
        {"CollectForMinutes", &R::AddCollectForMinutes, 5, CVDBField(kAlertApplicationRowsRow, std::int32_t{15}), false,
         L"15"},
        {"CollectForMinutesNull", &R::AddCollectForMinutes, 5, CVDBField(kAlertApplicationRowsRow), true, L""},
        {"CollectForMinutesFromText", &R::AddCollectForMinutes, 5, AlertTextField("15"), true, L""},
        {"CollectForMinutesFromUuid", &R::AddCollectForMinutes, 5, CVDBField(kAlertApplicationRowsRow, kMail), true,
         L""},
    };
    for (const SAddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new row, because a column that is already filled ignores later Add
        // calls.
        CRowSysAlert row(kAlertApplicationRowsRow);
        KezAD::ADBase* value = c.add(row, c.field);
        // A NULL field still produces a value object, one whose IsNull is true; a null pointer
        // would mean that nothing was added.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value, row.FindValue(c.column));
        EXPECT_EQ(value->IsNull(), c.expectNull);
        if (!c.expectNull) {
            std::wstring text;
            EXPECT_EQ(KezAD::GetText(value, text), c.expectedText);
        }
        // Add keeps what the row holds.
        EXPECT_EQ(c.add(row, CVDBField(kAlertApplicationRowsRow)), value);
        // The second field was NULL, so a value that had been overwritten would have turned null
        // in the cases that expect text.
        EXPECT_EQ(value->IsNull(), c.expectNull);
    }

    CRowSysApplication app(kAlertApplicationRowsRow);
    ASSERT_NE(app.AddApplicationID(CVDBField(kAlertApplicationRowsRow, kMail)), nullptr);
    ASSERT_NE(app.AddName(AlertTextField("Mail")), nullptr);
    // The second Add returns the value already in column 2, so the name below is still "Mail".
    EXPECT_EQ(app.AddName(AlertTextField("Other")), app.FindValue(2));
    EXPECT_EQ(app.GetApplicationID(), kMail);
    EXPECT_EQ(app.GetName(), L"Mail");
}

TEST(AlertApplicationRowsTest, ApplicationNameRefersToTheCache)
{
    // Declared before the rows, so it is destroyed after them and the references they hold stay
    // valid until then.
    CFakeApplicationNames names;
    names.Add(1, kMail, L"Mail");
    // The same application under another server has another name, which makes the server number
    // part of the key.
    names.Add(2, kMail, L"Mail on two");

    CRowSysAlert alert(kAlertApplicationRowsRow);
    alert.AddApplicationID(CVDBField(kAlertApplicationRowsRow, kMail));
    KezAD::ADBase* name = alert.AddApplicationName(1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(alert.GetApplicationName(), L"Mail");
    names.Rename(1, kMail, L"Post");
    EXPECT_EQ(alert.GetApplicationName(), L"Post") << "a reference, not a copy";

    // Server 2 would give "Mail on two", but the column is already filled and keeps referring to
    // the entry of server 1.
    EXPECT_EQ(alert.AddApplicationName(2), name) << "the first reference stays";
    EXPECT_EQ(alert.GetApplicationName(), L"Post");

    // The clone carries the name along although it is not a column of the table.
    std::unique_ptr<CRow> clone(alert.Clone());
    EXPECT_EQ(dynamic_cast<CRowSysAlert&>(*clone).GetApplicationName(), L"Post");

    // The ID is usable but the cache has no such application. That gives a null value in the row,
    // which reads as empty text, and not a null pointer.
    CRowSysAlert unknown(kAlertApplicationRowsRow);
    unknown.AddApplicationID(CVDBField(kAlertApplicationRowsRow, kBackup));
    KezAD::ADBase* nothing = unknown.AddApplicationName(1);
    ASSERT_NE(nothing, nullptr);
    EXPECT_TRUE(nothing->IsNull());
    EXPECT_EQ(unknown.GetApplicationName(), L"");
}

// Separates two failures: without a usable ID nothing is added and one report is made, while a
// missing cache still yields a null value.
TEST(AlertApplicationRowsTest, ApplicationNameWithoutUsableApplicationIdIsReported)
{
    CFakeApplicationNames names;
    // If a missing or null ID were looked up as the nil UUID, it would find this entry and produce
    // a name.
    names.Add(1, CUUID(), L"nil");
    struct SCase
    {
        const char* name;
        std::function<void(CRowSysAlert&)> prepare;
    };
    const std::vector<SCase> cases = {
        {"Missing", [](CRowSysAlert&) {}},
        {"Null", [](CRowSysAlert& row) { row.AddApplicationID(CVDBField(kAlertApplicationRowsRow)); }},
        {"OtherType", [](CRowSysAlert& row) { row.AddColumn<std::wstring>(2, L"Mail"); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew in each pass, so the expected count of one report applies to a single case.
        CQuietReports reports;
        CRowSysAlert row(kAlertApplicationRowsRow);
        c.prepare(row);
        EXPECT_EQ(row.AddApplicationName(1), nullptr);
        EXPECT_FALSE(row.HasColumn(CRowSysAlert::eColApplicationName));
        // Asserted and not just expected, since Last needs a report to return.
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().kind, KezDebug::eInvalidCaseValue);
    }
    // The ID is checked before the cache is asked, so none of the three cases reached it.
    EXPECT_EQ(names.m_lookups, 0);

    CRowSysAlert withoutCache(kAlertApplicationRowsRow);
    withoutCache.AddApplicationID(CVDBField(kAlertApplicationRowsRow, kMail));
    // Takes the cache away while the row has a good ID, leaving the lookup itself as the only
    // thing missing.
    KezAD::SetSysApplicationNames(nullptr);
    KezAD::ADBase* name = withoutCache.AddApplicationName(1);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->IsNull());
}

TEST(AlertApplicationRowsTest, ResultRowsFillByColumnUuid)
{
    // Columns in another order than the table's, and a column of another table.
    const std::vector<CVDBColumnInfo> columns = {
        {CUUID("FABE68A4-B008-4451-9AACD19685DE9047"), KezDbDB::eDataTypeText, "Subject",
         CRowSysAlert::GetDescription().m_uuidTable, "sys_Alert"},
        {CUUID("84006264-C3C3-4661-BB4B0F86499246F9"), KezDbDB::eDataTypeShort, "Level",
         CRowSysAlert::GetDescription().m_uuidTable, "sys_Alert"},
        {CUUID("5CFD63C9-AA8E-40FD-94BBE42F0CE726F4"), KezDbDB::eDataTypeText, "Name",
         CRowSysApplication::GetDescription().m_uuidTable, "sys_Application"},
    };
    // Fields and columns belong together by position: "Full" is the subject, 3 the level and "x"
    // the name from the other table.
    const std::vector<CVDBField> fields = {AlertTextField("Full"), CVDBField(kAlertApplicationRowsRow, std::int16_t{3}),
                                           AlertTextField("x")};

    CRowSysAlert keyed(fields, columns, true);
    EXPECT_EQ(keyed.GetRowUUID(), kAlertApplicationRowsRow);
    EXPECT_EQ(keyed.GetSubject(), L"Full");
    EXPECT_EQ(keyed.GetLevel(), 3);
    // The Name column of sys_Application matches no column of this table and is skipped without
    // leaving a value.
    EXPECT_EQ(keyed.GetColumnCount(), 3u) << "key, subject and level";

    CRowSysAlert unkeyed(fields, columns, false);
    EXPECT_TRUE(unkeyed.GetRowUUID().IsNull());
    // The key comes from the fields, so with none there the UUID stays null even though the flag
    // asks for it.
    CRowSysApplication empty(std::vector<CVDBField>{}, {}, true);
    EXPECT_TRUE(empty.GetRowUUID().IsNull());
    EXPECT_EQ(empty.GetColumnCount(), 1u);

    // A NULL where the table allows none is refused, not stored.
    CRowSysAlert refused(std::vector<CVDBField>{CVDBField(kAlertApplicationRowsRow)}, {columns[1]}, true);
    // AddLevel differs: given a NULL field it stores a null value, as the LevelNull case above
    // shows.
    EXPECT_FALSE(refused.HasColumn(CRowSysAlert::eColLevel));
}

class AlertApplicationServerTest : public kez::test::SysRowsServerFixture
{
};

TEST_F(AlertApplicationServerTest, RowsWrittenAndReadBackAreEqual)
{
    CRowSysApplication mail;
    mail.AddApplicationID(CVDBField(kAlertApplicationRowsRow, kMail));
    // The apostrophes must come back unchanged, although a quote character also delimits text in
    // SQL.
    mail.AddName(AlertTextField("Mail 'n' more"));
    Insert(mail);

    CRowSysAlert full;
    full.AddLevel(CVDBField(kAlertApplicationRowsRow, std::int16_t{20}));
    full.AddApplicationID(CVDBField(kAlertApplicationRowsRow, kMail));
    full.AddSubject(AlertTextField("Disk \xC3\xA9tat"));
    full.AddDescription(AlertTextField("It's full"));
    full.AddCollectForMinutes(CVDBField(kAlertApplicationRowsRow, std::int32_t{15}));
    full.AddEmailAccount(AlertTextField("ops@example.org"));
    Insert(full);
    // Differs from the full row in its level and its two NULL columns, so each filter below can
    // pick out one of them.
    CRowSysAlert bare;
    bare.AddLevel(CVDBField(kAlertApplicationRowsRow, std::int16_t{10}));
    bare.AddApplicationID(CVDBField(kAlertApplicationRowsRow, kMail));
    // Subject takes no NULL, so this must return as empty text and not as a missing value.
    bare.AddSubject(AlertTextField(""));
    bare.AddDescription(AlertTextField("d"));
    bare.AddCollectForMinutes(CVDBField(kAlertApplicationRowsRow));
    bare.AddEmailAccount(CVDBField(kAlertApplicationRowsRow));
    Insert(bare);

    const auto apps = SelectAll<CRowSysApplication>();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_FALSE(apps[0]->GetRowUUID().IsNull());
    kez::test::ExpectSameColumns(*apps[0], mail);

    const auto alerts = SelectAll<CRowSysAlert>({{1, 1, "20", 0, true}});
    ASSERT_EQ(alerts.size(), 1u);
    kez::test::ExpectSameColumns(*alerts[0], full);
    EXPECT_EQ(alerts[0]->GetCollectForMinutes(), 15);
    // Filters on column 5 and gets just the bare row, whose CollectForMinutes is NULL.
    const auto nulls = SelectAll<CRowSysAlert>({{0, 5, "", 7, true}});
    ASSERT_EQ(nulls.size(), 1u);
    kez::test::ExpectSameColumns(*nulls[0], bare);
    // A NULL read from the server is a value present in the row, so FindValue returns an object
    // that can be asked.
    EXPECT_TRUE(nulls[0]->FindValue(CRowSysAlert::eColEmailAccount)->IsNull());

    CFakeApplicationNames names;
    names.Add(1, apps[0]->GetApplicationID(), apps[0]->GetName());
    ASSERT_NE(nulls[0]->AddApplicationName(1), nullptr);
    EXPECT_EQ(nulls[0]->GetApplicationName(), L"Mail 'n' more");
    std::string statement;
    EXPECT_TRUE(kez::test::BuildInsertOfRow(*nulls[0], statement));
    // The subject is empty and the description is "d", so only the resolved name could bring this
    // word in. The search is case-sensitive and would not stop at the column name EmailAccount.
    EXPECT_EQ(statement.find("Mail"), std::string::npos) << "the name is never sent";
}

} // namespace
