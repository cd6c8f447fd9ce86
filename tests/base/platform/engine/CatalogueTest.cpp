/*
 * Checks what a new server database holds and which databases and definitions are turned down. The
 * expected tables are written out as literals instead of being taken from SystemTables(), so a
 * UUID, type or column order changed there fails here. The fixture opens a store on a new file and
 * then fills it with CreateServerDatabase; its cases load a Catalogue from that store and compare
 * it with the literals, with the physical tables or with a second load. The two cases without the
 * fixture build their own stores, because they need databases that are altered or were never
 * filled. WriteOnce and Query give each statement a transaction of its own.
 */
#include "base/platform/engine/store/Catalogue.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/engine/store/SystemTables.h"
#include "base/platform/engineapi/TavikTables.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>

#include <functional>
#include <string>
#include <vector>

using namespace kez::engine;

namespace {

// One column as the catalogue should report it. Its position is not written down: it follows from
// the place in the list, so moving an entry changes what is expected.
struct SExpectedColumn
{
    const char* name;
    // Text in the form CUUID is built from, here without a hyphen inside the last sixteen digits.
    const char* uuid;
    // The number behind KezDbDB::EDataType. It is compared with the catalogue's enum as an int,
    // and cast to the enum to ask the dialect for the SQL type.
    int type;
    // Checked twice: as it is against the catalogue, and inverted against the NOT NULL flag of the
    // physical table.
    bool nullable;
};

struct SExpectedTable
{
    const char* name;
    const char* uuid;
    // In the order of the table's columns; the row UUID column is left out, since the catalogue
    // does not list it as one of them.
    std::vector<SExpectedColumn> columns;
};

// The tables the console's rows rely on, by their fixed UUIDs.
const std::vector<SExpectedTable> kExpectedTables = {
    {"sys_Scheduler_Task",
     "6F19150D-DEC5-4A49-B8294F6B8051C0AB",
     {
         {"TaskID", "A88B81C4-F368-49F8-8237C576EF79629D", 6, false},
         {"StartDateTime", "A31A7D03-56B3-4013-A88B35912D64E652", 7, true},
         {"EndDateTime", "D9358FC9-2C8B-48FF-A36B3BB8184C80CA", 7, true},
         {"Interval", "D89502C5-4B32-4BDF-87F9C4B02E752588", 2, false},
         {"CreationDate", "2335BF4C-CCC2-43EB-8CA0BD7B8BDCF473", 7, false},
         {"ModificationDate", "1E7D2845-5F2E-43DC-9065B8B743B83C57", 7, true},
         {"OwnerID", "F93B410D-7F41-4850-969C2CB52663B371", 1, false},
         {"Note", "1FA72CA9-DA30-416D-842B2724274E5E3D", 5, true},
         {"ApplicationID", "15B052A5-3E6C-42DE-A14278950B920600", 6, false},
         {"Host", "D75250A5-246A-4ACB-9116653730870938", 5, false},
         {"Name", "45EE5D27-9079-455B-AB6C2C6ACA9454F6", 5, false},
         {"Paused", "19F5EC51-E16C-4A5D-B900570559AECF08", 1, false},
         {"Cleanup", "41C382EE-DA9B-4AEF-AE0A302101471537", 1, false},
         {"Command", "6BD04C31-A77A-4450-AF38427C2817F91C", 5, false},
     }},
    {"sys_Scheduler_Exception",
     "86491935-5CC2-4B4E-AF207D141B1C4B41",
     {
         {"TaskID", "955B8BF3-72F6-4E71-86029F2BB4965908", 6, false},
         {"StartDateTime", "C624C012-4A6E-4DB1-A4DE6785A72B18B1", 7, true},
         {"EndDateTime", "6C9B096F-B92D-4FB3-A59BF81536142BB3", 7, true},
         {"Interval", "15D897DF-D6D7-477F-B7A828C64DCC1E3F", 2, false},
         {"CreationDate", "D7602D5E-B1BB-442B-9EC169B23E992F90", 7, false},
         {"ModificationDate", "EE96BD4F-B6FF-4755-9629C3A770F11185", 7, true},
         {"OwnerID", "37F74BA9-0278-45D5-8E2E116DEA50A8E2", 1, false},
         {"Note", "9131FA65-7366-41FA-94D1019222CAADDC", 5, true},
         {"ExceptionID", "78180C36-7A55-4B81-9BD392BDA0B976EA", 6, false},
     }},
    {"sys_Application",
     "D5781687-43D0-467C-8189DFA2898E648D",
     {
         {"ApplicationID", "FEAE03D7-DC61-4B32-8DECF57A7DCA4C5D", 6, false},
         {"Name", "5CFD63C9-AA8E-40FD-94BBE42F0CE726F4", 5, false},
     }},
    {"sys_Alert",
     "C8216B53-B01D-4B00-BBD31591AF4FE9B1",
     {
         {"Level", "84006264-C3C3-4661-BB4B0F86499246F9", 1, false},
         {"ApplicationID", "280625EC-3AC5-4E8A-94FBF0B440D0088B", 6, false},
         {"Subject", "FABE68A4-B008-4451-9AACD19685DE9047", 5, false},
         {"Description", "2AF398B3-5A93-4F92-900991093731CA3B", 5, false},
         {"CollectForMinutes", "FF293A89-E066-4F7F-9EF65F989A914657", 2, true},
         {"EmailAccount", "74329E25-576C-4812-A4298775C257F0FB", 5, true},
     }},
    {"sys_Journal",
     "1499A210-8D61-439F-8F58892F7A8B4127",
     {
         {"Date", "78FD30E5-1F91-4DB0-B3E332F96474AE57", 7, false},
         {"ApplicationID", "72D2C691-A665-4EFF-884C7193B360880A", 6, false},
         {"AlertLevel", "E85D0BF3-7DF3-4AA6-88D7225BB2014B8C", 1, false},
         {"SystemID", "C80936C1-BC24-47F6-9098099512330CB3", 6, true},
         {"Data", "46EA1166-07D6-466A-8CB69CCFC2F60388", 5, false},
     }},
    {"sys_AddOn_Template_GroupInfo",
     "D5C8DED3-6936-426A-B977F1C7A9AC4793",
     {
         {"GroupID", "25EBAE41-2E0B-4BE3-AEA82B0D8EDBA681", 6, false},
         {"GroupName", "1F86DC85-A815-4A70-8A17C9D0C6B3F733", 5, false},
         {"GroupSortID", "64C1D2B4-5CBE-4322-85B771A0F542B54B", 2, false},
         {"ParentID", "4930708F-9B3D-4CB3-8B77324285690FD5", 6, true},
     }},
    {"sys_AddOn_Template",
     "77441326-4F71-408A-AB415F6F270D4E39",
     {
         {"Name", "15E8A177-C060-4483-B0736E128F8BD804", 5, false},
         {"SortID", "4C7A7CAD-01C3-4FC6-AF9F0398E90373F1", 2, false},
         {"StageID", "A318A652-93F1-47E0-A33667CAA27818CD", 1, false},
         {"TypeID", "66B6BFA8-4827-41B6-AEDFAFFCC311AA7B", 1, false},
         {"ModifiedBy", "12222B36-E5E6-4D61-96BDF45BCA38B005", 1, false},
         {"ModifiedAt", "95C8A3C8-7571-47CE-8A02E5B83773178F", 7, false},
         {"Data", "F4202512-B9E4-4708-8050AD91BFE0225F", 5, false},
         {"GroupID", "AFE3A455-9498-45AA-9A91060EA443F920", 6, true},
         {"AdvancedInfo", "FA7C7EA5-CB8D-4E29-95E411A6352223C1", 5, true},
     }},
    {"sys_AddOn",
     "12F2252E-D0C1-41B2-A70AEB3E9F4EBFFE",
     {
         {"SystemID", "59B064D3-9AAC-4476-8FF4346E3BFE4A1C", 6, false},
         {"Data", "7A9ABB63-AE6F-40A1-9343FC7D7EFF50E1", 2, false},
     }},
    {"kez_UserSettings",
     "AB23AE49-F4D3-4727-B494C0CB2EB58FDC",
     {
         {"UserID", "7D1ABEF6-7EC7-4307-9D01C3CE27F0814D", 1, false},
         {"Application", "C14BB40F-81F0-412A-831B6545617FB58B", 5, false},
         {"DateTime", "A7C3CE8D-B095-445C-A23FA322B2F813BF", 7, true},
         {"CategoryID", "DA351E33-BBE4-4C91-89F46A8EA93EA932", 1, true},
         {"Value", "88643C16-8D63-40CB-9B176FF4AA9F2B0A", 5, true},
     }},
    {"kez_VRStudio_Setup",
     "499DEDE9-37F6-4EB7-B658FDFFA01EC32E",
     {
         {"StudioID", "97278B57-AC75-4057-A9E12A013A1BC4F5", 1, false},
         {"CameraID", "0667918E-3D18-4D55-ADF8B43CCAAE2060", 1, false},
         {"Value", "24ECDF9B-0B55-4880-9A2528C829776B8E", 5, true},
     }},
};

// Runs one statement and commits it. A failure is recorded without ending the test and is also
// returned, so a caller that cannot go on wraps the call in ASSERT_TRUE.
bool WriteOnce(IRelationalStore& store, const std::string& sql, const std::vector<StoreValue>& parameters = {})
{
    StoreError error;
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::write, error);
    // The chain stops at the first step that fails, so a missing transaction is not dereferenced,
    // a failed statement is not committed, and error still holds the message of the step that
    // failed.
    const bool ok = transaction && transaction->Execute(sql, parameters, error) && transaction->Commit(error);
    EXPECT_TRUE(ok) << sql << ": " << error.message;
    return ok;
}

// Rows of one query, every column in its stored form.
std::vector<std::vector<StoreValue>> Query(IRelationalStore& store, const std::string& sql,
                                           const std::vector<StoreValue>& parameters = {})
{
    StoreError error;
    std::vector<std::vector<StoreValue>> rows;
    std::unique_ptr<ITransaction> transaction = store.Begin(ETransactionKind::read, error);
    // Declared after the transaction, so it is destroyed before the transaction it was prepared
    // on.
    std::unique_ptr<IStatement> statement = transaction ? transaction->Prepare(sql, error) : nullptr;
    // The empty result looks like that of a query without rows; the failure recorded here is what
    // tells the two apart.
    if (!statement || !statement->BindAll(parameters, error)) {
        ADD_FAILURE() << sql << ": " << error.message;
        return rows;
    }
    // Step leaves the loop at the end of the rows and also on an error, which is why error is
    // looked at after the loop. Rows read before an error are still returned.
    while (statement->Step(error) == EStepResult::row) {
        std::vector<StoreValue> row;
        for (int i = 0; i < statement->ColumnCount(); ++i)
            row.push_back(statement->ColumnValue(i));
        rows.push_back(std::move(row));
    }
    EXPECT_TRUE(error.IsOk()) << sql << ": " << error.message;
    return rows;
}

// The dialect supplies the query and takes the table's name as its parameter; one row or more
// means that the table exists. A query that cannot be prepared gives false here, but Query has
// then recorded a failure, so an EXPECT_FALSE on the answer does not hide it.
bool TableExists(IRelationalStore& store, const std::string& name)
{
    return !Query(store, store.GetDialect().TableExistsQuery(), {StoreValue::Text(name)}).empty();
}

class CatalogueTest : public ::testing::Test
{
protected:
    // Both steps are fatal on failure: gtest does not run the body of a case whose SetUp failed
    // that way, so the cases can rely on an open and filled store.
    void SetUp() override
    {
        m_dir = kez::test::TestEnvironment::MakeTempDir("catalogue");
        m_path = (m_dir / "server.db").string();
        ASSERT_TRUE(m_store.Open(m_path, EOpenMode::createNew, m_error)) << m_error.message;
        ASSERT_TRUE(Catalogue::CreateServerDatabase(m_store, m_error)) << m_error.message;
    }

    std::filesystem::path m_dir;
    // Kept so that a case can open the same file through a second store.
    std::string m_path;
    SqliteStore m_store;
    // Shared by the calls of a case. A case that checks two failures in a row clears it in
    // between, so that the second check cannot pass on the code left by the first.
    StoreError m_error;
};

// Holds three views of a table against each other: the literals above, the loaded catalogue, and
// what SQLite reports of the physical table. The sizes are asserted before anything is indexed,
// since a shorter list would be read past its end.
TEST_F(CatalogueTest, EveryTableAndColumnHasItsFixedUuid)
{
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.Open(m_store, m_error)) << m_error.message;
    // The Tavik tables follow, as TavikTables defines them.
    ASSERT_EQ(catalogue.Tables().size(), kExpectedTables.size() + kez::tavik::Tables().size());
    // The Tavik tables are looked up by UUID and then compared by name and number of columns only;
    // the columns themselves are not compared here.
    for (const CatalogueTable& tavik : kez::tavik::Tables()) {
        const CatalogueTable* table = catalogue.FindTable(tavik.uuid);
        ASSERT_NE(table, nullptr) << tavik.name;
        EXPECT_EQ(table->name, tavik.name);
        EXPECT_EQ(table->columns.size(), tavik.columns.size());
    }
    const Dialect& d = m_store.GetDialect();
    for (const auto& expected : kExpectedTables) {
        SCOPED_TRACE(expected.name);
        const CatalogueTable* table = catalogue.FindTableByName(expected.name);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->uuid, CUUID(expected.uuid));
        // Pointers are compared, not contents: the lookups by name and by UUID must lead to the
        // same entry.
        EXPECT_EQ(catalogue.FindTable(CUUID(expected.uuid)), table);
        ASSERT_EQ(table->columns.size(), expected.columns.size());

        // The table as the database has it: the row UUID column first, then the columns.
        const auto info = Query(m_store, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1) ORDER BY cid",
                                {StoreValue::Text(expected.name)});
        // One row more than there are expected columns, for the row UUID column at index 0. Column
        // i of the catalogue is therefore info[i + 1] below.
        ASSERT_EQ(info.size(), expected.columns.size() + 1);
        EXPECT_EQ(info[0][0].AsText(), Catalogue::kRowUuidColumn);

        for (std::size_t i = 0; i < expected.columns.size(); ++i) {
            const SExpectedColumn& want = expected.columns[i];
            SCOPED_TRACE(want.name);
            const CatalogueColumn& column = table->columns[i];
            // Positions count from 1: TaskID at index 0 of sys_Scheduler_Task has position 1, and
            // Command at index 13 has position 14.
            EXPECT_EQ(column.position, static_cast<int>(i) + 1);
            EXPECT_EQ(column.name, want.name);
            EXPECT_EQ(column.uuid, CUUID(want.uuid));
            EXPECT_EQ(static_cast<int>(column.type), want.type);
            EXPECT_EQ(column.nullable, want.nullable);
            // The search is by the column's UUID alone, so the answer has to name the table too.
            // That works only while no two columns share a UUID, which CreateServerDatabase
            // enforces.
            const Catalogue::SColumnRef found = catalogue.FindColumn(CUUID(want.uuid));
            EXPECT_EQ(found.table, table);
            EXPECT_EQ(found.column, &column);

            EXPECT_EQ(info[i + 1][0].AsText(), want.name);
            EXPECT_EQ(info[i + 1][1].AsText(), d.ColumnType(static_cast<KezDbDB::EDataType>(want.type)));
            // SQLite reports 1 for a NOT NULL column, the inverse of nullable: TaskID expects 1,
            // Note expects 0.
            EXPECT_EQ(info[i + 1][2].AsInt64(), want.nullable ? 0 : 1);
        }
    }
    // Names are matched in their exact case: sys_Journal is in the catalogue, but this spelling
    // does not find it.
    EXPECT_EQ(catalogue.FindTableByName("SYS_JOURNAL"), nullptr);
    // A UUID that belongs to no column is answered with a null pointer.
    EXPECT_EQ(catalogue.FindColumn(CUUID("FF1256C3-8680-4401-A6A085044B1112E3")).column, nullptr);
}

// Tasks and add-on template groups are found by their key as row UUID.
TEST_F(CatalogueTest, OnlyTasksAndTemplateGroupsTakeTheirRowUuidFromAColumn)
{
    // By table name, the UUID of the column whose value also serves as the row UUID: TaskID for
    // the tasks and GroupID for the template groups.
    const std::map<std::string, CUUID> keyed = {
        {"sys_Scheduler_Task", CUUID("A88B81C4-F368-49F8-8237C576EF79629D")},
        {"sys_AddOn_Template_GroupInfo", CUUID("25EBAE41-2E0B-4BE3-AEA82B0D8EDBA681")},
    };
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.Open(m_store, m_error)) << m_error.message;
    // Goes over the whole catalogue, the Tavik tables included, so a row UUID column given to a
    // further table fails until it is entered in the map.
    for (const auto& table : catalogue.Tables()) {
        SCOPED_TRACE(table.name);
        const auto it = keyed.find(table.name);
        if (it != keyed.end()) {
            // Fatal, because the next line dereferences the optional.
            ASSERT_TRUE(table.rowUuidColumn.has_value());
            EXPECT_EQ(*table.rowUuidColumn, it->second);
        } else {
            EXPECT_FALSE(table.rowUuidColumn.has_value());
        }
    }
}

// First shows that Paused is the one column with a default in the catalogue, then that the
// database really applies it when an insert leaves the column out.
TEST_F(CatalogueTest, ATaskInsertedWithoutPausedIsNotPaused)
{
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.Open(m_store, m_error)) << m_error.message;
    for (const auto& table : catalogue.Tables()) {
        for (const auto& column : table.columns) {
            const bool isPaused = table.name == "sys_Scheduler_Task" && column.name == "Paused";
            // Fails in both directions: when Paused has no default, and when another column has
            // one.
            EXPECT_EQ(column.defaultValue.has_value(), isPaused) << table.name << "." << column.name;
            if (isPaused) {
                EXPECT_EQ(*column.defaultValue, StoreValue::Int64(0));
            }
        }
    }

    // The columns a task writer sends, in its order; every value bound.
    const std::string insert =
        "INSERT INTO \"sys_Scheduler_Task\" (rowuuid, TaskID, ApplicationID, Host, Name, Command, StartDateTime, "
        "EndDateTime, Interval, Cleanup, OwnerID, Note, CreationDate, ModificationDate) "
        "VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
    // Bound once as ?1 but used for both rowuuid and TaskID, so the row UUID equals the key. That
    // is why the 14 columns of the insert need only 13 values.
    const StoreValue task = StoreValue::Uuid(CUUID("6B9908E9-BE7B-46C8-99ECC3A6748CB2D4"));
    // In parameter order: values[i] is bound to ?(i + 1), so values[2] is ?3, the Host. The nulls
    // stand for StartDateTime, EndDateTime and ModificationDate, which are nullable.
    std::vector<StoreValue> values = {task,
                                      StoreValue::Uuid(CUUID("49DEE533-C6FB-4837-9841B0BF403E0C89")),
                                      StoreValue::Text("localhost"),
                                      StoreValue::Text("Deploy"),
                                      StoreValue::Text("<NKEZXML/>"),
                                      StoreValue::Null(),
                                      StoreValue::Null(),
                                      StoreValue::Int64(3600),
                                      StoreValue::Int64(0),
                                      StoreValue::Int64(1),
                                      StoreValue::Text(""),
                                      StoreValue::Time(CTimeVQZA(1700000000)),
                                      StoreValue::Null()};
    ASSERT_TRUE(WriteOnce(m_store, insert, values));
    const auto rows = Query(m_store, "SELECT Paused FROM \"sys_Scheduler_Task\" WHERE rowuuid = ?1", {task});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], StoreValue::Int64(0));

    // A required column left out is refused, not filled.
    StoreError error;
    // This transaction is not committed; only the answer of Execute matters.
    std::unique_ptr<ITransaction> transaction = m_store.Begin(ETransactionKind::write, error);
    ASSERT_TRUE(transaction);
    // A fresh key, so that the constraint reported can come only from the null Host and not from
    // the task that is already stored.
    values[0] = StoreValue::Uuid(CUUID("2E79C5CD-D4BE-47F9-B479E38C2C529587"));
    values[2] = StoreValue::Null();
    EXPECT_FALSE(transaction->Execute(insert, values, error));
    EXPECT_EQ(error.code, EStoreCode::constraint) << error.message;
}

// Tries to create over an existing server in three ways: through the file, through a store already
// open on it, and in a database that shares just one table name with a server.
TEST_F(CatalogueTest, ASecondCreateIsRefusedAndChangesNothing)
{
    // Counts afresh at each call. The number taken now is compared after the refused attempts,
    // where a partly written second catalogue would show as additional rows.
    const auto countRows = [this] { return Query(m_store, "SELECT count(*) FROM rql_columns")[0][0].AsInt64(); };
    const std::int64_t columns = countRows();

    // createNew must refuse a file that exists; the fixture's store made this one.
    SqliteStore again;
    EXPECT_FALSE(again.Open(m_path, EOpenMode::createNew, m_error));
    EXPECT_EQ(m_error.code, EStoreCode::alreadyExists);

    m_error.Clear();
    // Here the store is already open, so the file check plays no part: the refusal has to come
    // from the tables found inside.
    EXPECT_FALSE(Catalogue::CreateServerDatabase(m_store, m_error));
    EXPECT_EQ(m_error.code, EStoreCode::alreadyExists) << m_error.message;
    EXPECT_EQ(countRows(), columns);
    Catalogue catalogue;
    EXPECT_TRUE(catalogue.Open(m_store, m_error)) << m_error.message;

    // A database that holds only one of the system tables is no place for a new server either.
    SqliteStore foreign;
    ASSERT_TRUE(foreign.Open((m_dir / "foreign.db").string(), EOpenMode::createNew, m_error));
    // Its single column has nothing in common with the real sys_Alert; the name alone has to be
    // enough for a refusal.
    ASSERT_TRUE(WriteOnce(foreign, "CREATE TABLE \"sys_Alert\" (x)"));
    m_error.Clear();
    EXPECT_FALSE(Catalogue::CreateServerDatabase(foreign, m_error));
    EXPECT_EQ(m_error.code, EStoreCode::alreadyExists) << m_error.message;
    // Neither the version table nor another system table may remain from the refused attempt.
    EXPECT_FALSE(TableExists(foreign, "rql_schema"));
    EXPECT_FALSE(TableExists(foreign, "sys_Journal"));
}

TEST_F(CatalogueTest, AServerDatabaseReopensWithTheSameCatalogue)
{
    Catalogue first;
    ASSERT_TRUE(first.Open(m_store, m_error)) << m_error.message;
    // The comparison below still reads first, so it relies on a loaded catalogue holding its
    // tables itself and not going back to the store.
    m_store.Close();
    SqliteStore reopened;
    ASSERT_TRUE(reopened.Open(m_path, EOpenMode::openExisting, m_error)) << m_error.message;
    Catalogue second;
    ASSERT_TRUE(second.Open(reopened, m_error)) << m_error.message;
    ASSERT_EQ(second.Tables().size(), first.Tables().size());
    // Compared by index, so the order of tables and columns has to survive the reopening as well
    // as their contents.
    for (std::size_t t = 0; t < first.Tables().size(); ++t) {
        const CatalogueTable& a = first.Tables()[t];
        const CatalogueTable& b = second.Tables()[t];
        EXPECT_EQ(a.uuid, b.uuid);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.rowUuidColumn, b.rowUuidColumn);
        ASSERT_EQ(a.columns.size(), b.columns.size());
        for (std::size_t c = 0; c < a.columns.size(); ++c) {
            EXPECT_EQ(a.columns[c].uuid, b.columns[c].uuid);
            // Two columns without a default compare as equal here.
            EXPECT_EQ(a.columns[c].defaultValue, b.columns[c].defaultValue);
        }
    }
}

// Each round makes a database, alters it with plain SQL behind the catalogue's back, and opens it
// again through a new store.
TEST(CatalogueOpenTest, ADatabaseOfAnotherVersionOrShapeIsRefused)
{
    struct SCase
    {
        const char* name;
        const char* change; // run on a new server database; nullptr: an empty database
        // wrongVersion when rql_schema does not hold exactly one row with the number 1; damaged
        // when the version is right but the catalogue is unreadable, inconsistent or at odds with
        // the physical tables.
        EStoreCode expected;
    };
    // For the version that is no number, the table is made again with an untyped column: SQLite
    // would turn the text '1' into a number in an integer column, and the case would test nothing.
    const std::vector<SCase> cases = {
        {"an empty database", nullptr, EStoreCode::wrongVersion},
        {"a newer version", "UPDATE rql_schema SET version = 2", EStoreCode::wrongVersion},
        {"an older version", "UPDATE rql_schema SET version = 0", EStoreCode::wrongVersion},
        {"a version that is no number",
         "DROP TABLE rql_schema; CREATE TABLE rql_schema (version); "
         "INSERT INTO rql_schema VALUES ('1')",
         EStoreCode::wrongVersion},
        {"no version row", "DELETE FROM rql_schema", EStoreCode::wrongVersion},
        {"two version rows", "INSERT INTO rql_schema (version) VALUES (1)", EStoreCode::wrongVersion},
        {"no version table", "DROP TABLE rql_schema", EStoreCode::wrongVersion},
        {"a user table missing", "DROP TABLE kez_UserSettings", EStoreCode::damaged},
        {"a column missing", "ALTER TABLE sys_Alert DROP COLUMN EmailAccount", EStoreCode::damaged},
        {"a column added", "ALTER TABLE sys_Alert ADD COLUMN Extra TEXT", EStoreCode::damaged},
        {"a column renamed", "ALTER TABLE sys_Alert RENAME COLUMN Subject TO Topic", EStoreCode::damaged},
        {"an unknown type", "UPDATE rql_columns SET type = 42 WHERE name = 'Level'", EStoreCode::damaged},
        {"a gap in positions", "UPDATE rql_columns SET position = 7 WHERE name = 'Level'", EStoreCode::damaged},
        {"a bad default", "UPDATE rql_columns SET default_value = 'no' WHERE name = 'Paused'", EStoreCode::damaged},
        {"a UUID that is no UUID", "UPDATE rql_tables SET row_uuid_column = x'0102' WHERE name = 'sys_Scheduler_Task'",
         EStoreCode::damaged},
        {"no catalogue of columns", "DROP TABLE rql_columns", EStoreCode::damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (kez::test::TestEnvironment::MakeTempDir("catalogue") / "server.db").string();
        {
            // Lives in a block of its own, so that it is gone before the file is opened again
            // below.
            SqliteStore store;
            StoreError error;
            ASSERT_TRUE(store.Open(path, EOpenMode::createNew, error)) << error.message;
            if (c.change != nullptr) {
                ASSERT_TRUE(Catalogue::CreateServerDatabase(store, error)) << error.message;
                // Several statements: run one at a time.
                std::string text = c.change;
                // Cuts the text at semicolons. In "DROP TABLE rql_schema; CREATE ..." the first
                // piece ends at 21 and the next starts at 22. Without a further semicolon find
                // gives npos, which min turns into the length of the text. A change must therefore
                // not have a semicolon inside a literal.
                for (std::size_t start = 0; start < text.size();) {
                    const std::size_t end = std::min(text.find(';', start), text.size());
                    const std::string one = text.substr(start, end - start);
                    // Passes over a piece of nothing but blanks, as a trailing semicolon followed
                    // by a space would leave.
                    if (one.find_first_not_of(' ') != std::string::npos) {
                        ASSERT_TRUE(WriteOnce(store, one));
                    }
                    // Steps over the semicolon; after the last piece this is size + 1, which ends
                    // the loop.
                    start = end + 1;
                }
            }
        }
        SqliteStore store;
        StoreError error;
        ASSERT_TRUE(store.Open(path, EOpenMode::openExisting, error)) << error.message;
        Catalogue catalogue;
        EXPECT_FALSE(catalogue.Open(store, error));
        EXPECT_EQ(error.code, c.expected) << error.message;
        // A refused catalogue must not keep tables it had read before the refusal.
        EXPECT_TRUE(catalogue.Tables().empty());
    }
}

// Each round spoils one thing in otherwise valid definitions and expects misuse, with no table
// left in the database.
TEST(CatalogueCreateTest, ContradictoryDefinitionsAreRefusedBeforeAnythingIsCreated)
{
    struct SCase
    {
        const char* name;
        // Changes the definitions in place. The cases address tables and columns by their index in
        // SystemTables(), so a new order there changes what they spoil.
        std::function<void(std::vector<CatalogueTable>&)> spoil;
    };
    // Names differing only in case are refused because SQLite takes them for the same table. In
    // the case of the gap, the column at index 3 should have position 4 and gets 9.
    const std::vector<SCase> cases = {
        {"a column UUID in two tables", [](auto& t) { t[1].columns[0].uuid = t[0].columns[0].uuid; }},
        {"a table UUID twice", [](auto& t) { t[1].uuid = t[0].uuid; }},
        {"a null column UUID", [](auto& t) { t[2].columns[1].uuid = CUUID(); }},
        {"two names that differ in case", [](auto& t) { t[1].name = "SYS_SCHEDULER_TASK"; }},
        {"two columns of one name", [](auto& t) { t[3].columns[1].name = t[3].columns[0].name; }},
        {"a column named as the row UUID", [](auto& t) { t[0].columns[2].name = "RowUuid"; }},
        {"a reserved table name", [](auto& t) { t[4].name = "rql_rows"; }},
        {"a table name the engine keeps for itself", [](auto& t) { t[4].name = "Engine_Users"; }},
        {"a gap in positions", [](auto& t) { t[0].columns[3].position = 9; }},
        {"an unknown type", [](auto& t) { t[0].columns[3].type = KezDbDB::eDataTypeNull; }},
        {"a default of another type", [](auto& t) { t[0].columns[11].defaultValue = StoreValue::Text("0"); }},
        {"a row UUID column of text", [](auto& t) { t[0].rowUuidColumn = t[0].columns[7].uuid; }},
        {"a row UUID column of another table", [](auto& t) { t[0].rowUuidColumn = t[1].columns[0].uuid; }},
        {"a table without columns", [](auto& t) { t[5].columns.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy in each round, so that what one case spoils does not reach the next.
        std::vector<CatalogueTable> tables = SystemTables();
        c.spoil(tables);
        SqliteStore store;
        StoreError error;
        ASSERT_TRUE(store.Open((kez::test::TestEnvironment::MakeTempDir("catalogue") / "server.db").string(),
                               EOpenMode::createNew, error));
        EXPECT_FALSE(Catalogue::CreateServerDatabase(store, tables, error));
        // misuse and not alreadyExists: the database is empty, and it is the definitions passed in
        // that are refused.
        EXPECT_EQ(error.code, EStoreCode::misuse) << error.message;
        EXPECT_FALSE(TableExists(store, "rql_schema"));
        EXPECT_FALSE(TableExists(store, "sys_Scheduler_Task"));
    }
}

} // namespace
