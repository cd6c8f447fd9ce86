// Two real servers holding rows of the same objects (same row UUIDs): both sides are read as
// the table kinds read them, paired, and the differences copied to the right server and
// deleted there; the statements sent, what the servers hold afterwards and what a plain user
// may not do. Runs over both engines.
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "support/TestServerRoot.h"

#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/tables/RQLTableDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kez::serverdiff;
using namespace kez::serverdiff::tables;
using kez::test::TestServerRoot;

namespace {

constexpr const char* kUserPassword = "jane's secret";
const CUUID kRowSame("0BADF00D-0000-4000-8000000000000011");
const CUUID kRowChanged("0BADF00D-0000-4000-8000000000000012");
const CUUID kRowLeftOnly("0BADF00D-0000-4000-8000000000000013");
const CUUID kRowRightOnly("0BADF00D-0000-4000-8000000000000014");

std::string Quoted(std::string text)
{
    for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2))
        text.insert(at, 1, '\'');
    return "'" + text + "'";
}

std::string TemplateXml(const CUUID& id, const std::string& name)
{
    using namespace NVQZAddons;
    CVQZTemplate made(id, name, 1, eStageDraft, eTemplateTypeUserDefined, CTimeVQZA(), 0, "", CUUID(), false, true,
                      CVQZTemplateData());
    std::string xml;
    EXPECT_EQ(CVQZAddonXML::GetTemplateXML(made, xml, false), eErrorSuccess);
    return xml;
}

// One kind's table and how a row of it is written on a server: value is the text that the
// copy has to carry (with a quote in it).
struct STable
{
    const char* table;
    std::string select; // as the kind reads the table
    std::function<std::string(const CUUID& row, const std::string& value)> rep;
};

const std::vector<STable>& Tables()
{
    static const std::vector<STable> s_tables = {
        {"kez_VRStudio_Setup", "SELECT * FROM [kez_VRStudio_Setup]",
         [](const CUUID& row, const std::string& value) {
             const std::string n = std::to_string(row.ToString().back() - '0');
             return "RQL REP #0#, '', {" + row.ToString() +
                    "} $ INSERT [StudioID], [CameraID], [Value] INTO [kez_VRStudio_Setup] VALUES (" + n + ", " + n +
                    ", " + Quoted(value) + ")";
         }},
        {"sys_AddOn_Template", "SELECT * FROM [sys_AddOn_Template]",
         [](const CUUID& row, const std::string& value) {
             const std::string name = "Template " + row.ToString().substr(30);
             return "RQL REP #0#, '', {" + row.ToString() +
                    "} $ INSERT [Name], [SortID], [StageID], [TypeID], [ModifiedBy], [ModifiedAt], [Data], [GroupID], "
                    "[AdvancedInfo] INTO [sys_AddOn_Template] VALUES (" +
                    Quoted(name) + ", 1, 0, 0, 1, #0000000042#, " + Quoted(TemplateXml(row, name)) + ", NULL, " +
                    Quoted(value) + ")";
         }},
        {"sys_Scheduler_Task",
         "SELECT * FROM [sys_Scheduler_Task] WHERE ApplicationID = {49DEE533-C6FB-4837-9841B0BF403E0C89}",
         [](const CUUID& row, const std::string& value) {
             return "RQL REP #0#, '', {" + row.ToString() +
                    "} $ INSERT [TaskID], [Interval], [CreationDate], [OwnerID], [ApplicationID], [Host], [Name], "
                    "[Cleanup], [Command] INTO [sys_Scheduler_Task] VALUES ({" +
                    row.ToString() + "}, 3600, #1700000000#, 1, {49DEE533-C6FB-4837-9841B0BF403E0C89}, 'agent', " +
                    Quoted(value) + ", 0, '<Commands/>')";
         }},
    };
    return s_tables;
}

struct SSide
{
    CVDBResultInfo info;
    std::vector<std::vector<CVDBField>> rows;
};

} // namespace

class SDRemoteTablesCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"Left", "Right"}) {
            std::string failure;
            ASSERT_TRUE(TestServerRoot::CreateServer(name, failure)) << failure;
        }
        ASSERT_TRUE(m_left.OpenServerAny("Left", "LOCALHOST", TestServerRoot::kPort)) << m_left.GetLastErrorStr();
        ASSERT_TRUE(m_left.Login("Administrator", TestServerRoot::kAdminPassword)) << m_left.GetLastErrorStr();
        ASSERT_TRUE(m_right.OpenServerAny("Right", "LOCALHOST", TestServerRoot::kPort)) << m_right.GetLastErrorStr();
        ASSERT_TRUE(m_right.Login("Administrator", TestServerRoot::kAdminPassword)) << m_right.GetLastErrorStr();
    }

    void Write(CKezDbI& server, const std::string& statement)
    {
        CVDBEngine engine(&server);
        CVDBResult result;
        ASSERT_EQ(engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result), 1)
            << statement << ": " << server.GetLastErrorStr();
    }

    static bool Collect(const CVDBRow* row, void* data)
    {
        static_cast<SSide*>(data)->rows.push_back(*row);
        return true;
    }

    SSide Read(CKezDbI& server, const std::string& select)
    {
        SSide side;
        CVDBEngine engine(&server);
        engine.ExecuteRQLStatementAndEnumDBRow(select.c_str(), &Collect, &side, 10, 30000, nullptr, nullptr, false,
                                               false);
        side.info = engine.GetDBResultInfo();
        return side;
    }

    // The list rows of the table as the kind lists them.
    std::vector<std::unique_ptr<CRowColorable>> Compare(const STable& table, CVDBResultInfo& info)
    {
        const SSide left = Read(m_left, table.select);
        const SSide right = Read(m_right, table.select);
        info = left.info.empty() ? right.info : left.info;
        CRQLRowMatcher matcher;
        CRQLRowMatcher::SOptions options;
        options.uuidColumnId = static_cast<std::uint32_t>(info.size() + 1);
        std::vector<std::unique_ptr<CRowColorable>> rows;
        bool failed = false;
        // The right side first for some rows, as the two threads interleave.
        for (std::size_t i = 0; i < std::max(left.rows.size(), right.rows.size()); ++i) {
            if (i < right.rows.size())
                if (CRowColorable* row = matcher.Process(right.rows[i], true, right.info, options, true, failed))
                    rows.emplace_back(row);
            if (i < left.rows.size())
                if (CRowColorable* row = matcher.Process(left.rows[i], false, left.info, options, true, failed))
                    rows.emplace_back(row);
        }
        for (CRowColorable* row : matcher.TakeUnmatched(options, nullptr, nullptr))
            rows.emplace_back(row);
        return rows;
    }

    static CUUID KeyOf(const CRow& row, const CVDBResultInfo& info)
    {
        return row.GetColumn<CUUID>(static_cast<unsigned>(info.size() + 1));
    }

    TestServerRoot m_root;
    CKezDbI m_left;
    CKezDbI m_right;
};

TEST_F(SDRemoteTablesCopy, DifferencesAreCopiedAndDeletedWithTheirQuotes)
{
    for (const STable& t : Tables()) {
        SCOPED_TRACE(t.table);
        Write(m_left, t.rep(kRowSame, "same"));
        Write(m_right, t.rep(kRowSame, "same"));
        Write(m_left, t.rep(kRowChanged, "it's new"));
        Write(m_right, t.rep(kRowChanged, "old"));
        Write(m_left, t.rep(kRowLeftOnly, "left's"));
        Write(m_right, t.rep(kRowRightOnly, "right"));

        CVDBResultInfo info;
        std::vector<std::unique_ptr<CRowColorable>> rows = Compare(t, info);
        std::vector<CUUID> keys;
        for (const auto& row : rows)
            keys.push_back(KeyOf(*row, info));
        std::sort(keys.begin(), keys.end());
        ASSERT_EQ(keys, (std::vector<CUUID>{kRowChanged, kRowLeftOnly, kRowRightOnly}));

        CVDBEngine right(&m_right);
        SCopyCounts counts;
        std::vector<std::string> sent;
        for (const auto& row : rows) {
            switch (CopyListedRow(right, *row, info, 0, kRightColumnOffset, t.table, nullptr, &sent)) {
            case ECopyOutcome::copied:
                ++counts.copied;
                break;
            case ECopyOutcome::updated:
                ++counts.updated;
                break;
            case ECopyOutcome::missing:
                ++counts.missing;
                break;
            default:
                ADD_FAILURE() << "not copied: " << m_right.GetLastErrorStr();
            }
        }
        EXPECT_EQ(counts.copied, 1u);
        EXPECT_EQ(counts.updated, 1u);
        EXPECT_EQ(counts.missing, 1u) << "the right server's own row is not on the source side";
        ASSERT_EQ(sent.size(), 2u);
        const auto rep =
            std::find_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("RQL REP", 0) == 0; });
        ASSERT_NE(rep, sent.end());
        EXPECT_NE(rep->find("{" + kRowLeftOnly.ToString() + "} $ INSERT ["), std::string::npos) << *rep;
        EXPECT_NE(rep->find("'left''s'"), std::string::npos) << *rep;
        const auto set =
            std::find_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("RQL SET", 0) == 0; });
        ASSERT_NE(set, sent.end());
        EXPECT_NE(set->find("}.{" + kRowChanged.ToString() + "} = 'it''s new'"), std::string::npos) << *set;

        // Compared again, only the right server's own row differs; delete it there.
        rows = Compare(t, info);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(KeyOf(*rows[0], info), kRowRightOnly);
        EXPECT_EQ(DeleteListedRow(right, *rows[0], info, 0), EDeleteOutcome::missing);
        sent.clear();
        EXPECT_EQ(DeleteListedRow(right, *rows[0], info, kRightColumnOffset, &sent), EDeleteOutcome::deleted)
            << m_right.GetLastErrorStr();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], "RQL DEL {" + info[0].GetUUID().ToString() + "}.{" + kRowRightOnly.ToString() + "}");
        EXPECT_TRUE(Compare(t, info).empty());
        // A row that is gone already is not deleted twice.
        EXPECT_EQ(DeleteListedRow(right, *rows[0], info, kRightColumnOffset), EDeleteOutcome::notDeleted);
    }
}

// A plain user's copy of an add-on template or a task is refused by the server; the object
// counts as not copied or not updated.
TEST_F(SDRemoteTablesCopy, APlainUsersCopyIsRefusedByTheServer)
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(m_right.GetEngineSession(engine, session));
    CVDBConstants::DBERROR error;
    int id = 0;
    ASSERT_TRUE(engine->AddUser(session, {0, "jane", "Jane Doe", 0, 2, {}, true}, kUserPassword, id, error))
        << error.GetText();
    CKezDbI jane;
    ASSERT_TRUE(jane.openServer(&m_right));
    ASSERT_TRUE(jane.Login("jane", kUserPassword)) << jane.GetLastErrorStr();

    for (const STable& t : Tables()) {
        if (std::string(t.table) == "kez_VRStudio_Setup")
            continue;
        SCOPED_TRACE(t.table);
        Write(m_left, t.rep(kRowChanged, "it's new"));
        Write(m_right, t.rep(kRowChanged, "old"));
        Write(m_left, t.rep(kRowLeftOnly, "left"));
        CVDBResultInfo info;
        const std::vector<std::unique_ptr<CRowColorable>> rows = Compare(t, info);
        ASSERT_EQ(rows.size(), 2u);
        CVDBEngine target(&jane);
        for (const auto& row : rows) {
            const ECopyOutcome outcome = CopyListedRow(target, *row, info, 0, kRightColumnOffset, t.table, nullptr);
            EXPECT_TRUE(outcome == ECopyOutcome::notCopied || outcome == ECopyOutcome::notUpdated);
            EXPECT_EQ(DeleteListedRow(target, *row, info, kRightColumnOffset),
                      KeyOf(*row, info) == kRowLeftOnly ? EDeleteOutcome::missing : EDeleteOutcome::notDeleted);
        }
        EXPECT_EQ(Compare(t, info).size(), 2u) << "nothing changed";
    }
}
