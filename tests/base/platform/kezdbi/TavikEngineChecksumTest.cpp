// "RQL GET TVK CHECKSUM" as the server checksum page reads it, over two servers.

#include "RqlServerFixture.h"

#include "base/platform/engineapi/TavikTables.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace tvk = kez::tavik;

std::string Braced(const CUUID& uuid)
{
    return "{" + uuid.ToString() + "}";
}

std::string Kind(int id, const std::string& name)
{
    return "RQL REP #0#, '', " + Braced(tvk::RowUuidOfKind(id)) + " $ INSERT [KindID], Name, Description INTO " +
           "[tvk_ElementKind] VALUES (" + std::to_string(id) + ", '" + name + "', NULL)";
}

std::string Element(int id, const std::string& name, const std::string& content)
{
    return "RQL REP #0#, '', " + Braced(tvk::RowUuidOfElement(id)) +
           " $ INSERT [ElementID], KindID, Name, IsLibrary, Created, Modified, Content INTO [tvk_DataElement] VALUES "
           "(" +
           std::to_string(id) + ", 1, '" + name + "', 0, #100#, #200#, " + content + ")";
}

std::string Link(int parent, int child, int position)
{
    return "RQL REP #0#, '', " + Braced(tvk::RowUuidOfLink(parent, child)) +
           " $ INSERT [ParentID], ChildID, Position INTO [tvk_ElementLink] VALUES (" + std::to_string(parent) + ", " +
           std::to_string(child) + ", " + std::to_string(position) + ")";
}

std::string Sequence(const std::string& name, std::int64_t value)
{
    return "RQL REP #0#, '', " + Braced(tvk::RowUuidOfSequence(name)) +
           " $ INSERT [Name], Value INTO [tvk_Sequence] VALUES ('" + name + "', " + std::to_string(value) + ")";
}

class TavikEngineChecksumTest : public kez::test::RqlServerFixture
{
protected:
    static constexpr const char* kOtherServer = "RqlOther";

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RqlServerFixture::SetUp());
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(kOtherServer, failure, kez::test::kAdminPassword))
            << failure;
        ASSERT_TRUE(m_other.OpenServerAny(kOtherServer, "LOCALHOST", kez::test::kPort)) << m_other.GetLastErrorStr();
        ASSERT_TRUE(m_other.Login("Administrator", kez::test::kAdminPassword)) << m_other.GetLastErrorStr();
    }

    static void Run(CKezDbI& session, const std::vector<std::string>& statements)
    {
        CVDBEngine engine(&session);
        for (const std::string& statement : statements) {
            CVDBResult result;
            EXPECT_GT(engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result, 10, 30000), 0)
                << statement << ": " << Describe(session);
        }
    }

    // As the checksum page reads it: the first field of type 9 of the last row.
    static std::optional<std::uint64_t> Checksum(CKezDbI& session)
    {
        CVDBEngine engine(&session);
        CVDBResult result;
        if (engine.ExecuteRQLStatementAndGetDBResult("RQL GET TVK CHECKSUM", result, 10, 30000) <= 0) {
            ADD_FAILURE() << Describe(session);
            return std::nullopt;
        }
        std::optional<std::uint64_t> checksum;
        int rows = 0;
        for (const CVDBRow& row : result) {
            ++rows;
            EXPECT_EQ(row.size(), 1u);
            for (const CVDBField& field : row)
                if (field.GetType() == KezDbDB::eDataTypeInt64)
                    checksum = static_cast<std::uint64_t>(field.GetBigInt());
        }
        EXPECT_EQ(rows, 1);
        return checksum;
    }

    CKezDbI m_other;
};

TEST_F(TavikEngineChecksumTest, EmptyServersGiveOneFixedChecksum)
{
    EXPECT_TRUE(m_admin.Supports(CKezDbI::eFeatureTavik));
    const std::optional<std::uint64_t> own = Checksum(m_admin);
    ASSERT_TRUE(own);
    EXPECT_EQ(own, Checksum(m_other));
    EXPECT_EQ(own, Checksum(m_jane));
    // The value is part of what servers of other versions compare.
    EXPECT_EQ(*own, 0x9A3C6901FECD74DCULL) << std::hex << *own;
}

// Equal rows give equal checksums whatever the order they were written in; each difference in
// the four data tables shows, and nothing outside them counts.
TEST_F(TavikEngineChecksumTest, TheChecksumFollowsTheDataTablesRows)
{
    const std::vector<std::string> content = {
        Kind(1, "Voice"), Kind(2, "Music"),           Element(10, "Intro", "'la'"), Element(11, "Outro", "NULL"),
        Link(10, 11, 1),  Sequence("ElementSeq", 12),
    };
    Run(m_admin, content);
    Run(m_other, std::vector<std::string>(content.rbegin(), content.rend()));
    const std::optional<std::uint64_t> base = Checksum(m_admin);
    ASSERT_TRUE(base);
    ASSERT_EQ(Checksum(m_other), base);
    EXPECT_EQ(*base, 0x692DC6E97E9CB7C5ULL) << std::hex << *base;

    struct SCase
    {
        const char* name;
        std::vector<std::string> change;
        std::vector<std::string> undo;
        bool differs;
    };
    const std::string nameColumn = Braced(CUUID(tvk::DataElement::kNameUuid));
    const std::vector<SCase> cases = {
        {"a changed text", {Element(10, "Intro!", "'la'")}, {Element(10, "Intro", "'la'")}, true},
        {"an empty text for NULL", {Element(11, "Outro", "''")}, {Element(11, "Outro", "NULL")}, true},
        {"a changed number", {Sequence("ElementSeq", 13)}, {Sequence("ElementSeq", 12)}, true},
        {"a missing row", {"DELETE FROM [tvk_ElementLink] WHERE ParentID = 10"}, {Link(10, 11, 1)}, true},
        {"an extra row", {Kind(3, "Video")}, {"DELETE FROM [tvk_ElementKind] WHERE KindID = 3"}, true},
        {"a row of the same values under another UUID",
         {"DELETE FROM [tvk_ElementKind] WHERE KindID = 2",
          "INSERT [KindID], Name INTO [tvk_ElementKind] VALUES (2, 'Music')"},
         {"DELETE FROM [tvk_ElementKind] WHERE KindID = 2", Kind(2, "Music")},
         true},
        {"a field set and set back",
         {"RQL SET " + nameColumn + "." + Braced(tvk::RowUuidOfElement(10)) + " = 'x'",
          "RQL SET " + nameColumn + "." + Braced(tvk::RowUuidOfElement(10)) + " = 'Intro'"},
         {},
         false},
        {"a change log and a lock",
         {"INSERT [ChangedAt], TableName, Action, Rows INTO [tvk_ChangeLog] VALUES (#5#, 'tvk_Sequence', 1, 1)",
          "INSERT [SessionID], LockedAt INTO [tvk_Lock] VALUES (9, #5#)"},
         {"DELETE FROM [tvk_ChangeLog]", "DELETE FROM [tvk_Lock]"},
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run(m_other, c.change);
        const std::optional<std::uint64_t> changed = Checksum(m_other);
        ASSERT_TRUE(changed);
        EXPECT_EQ(*changed != *base, c.differs);
        EXPECT_NE(*changed, 0u);
        Run(m_other, c.undo);
        EXPECT_EQ(Checksum(m_other), base);
    }
    // Another session, opened afresh, reads the same.
    CKezDbI again;
    ASSERT_TRUE(again.OpenServerAny(kOtherServer, "LOCALHOST", kez::test::kPort)) << again.GetLastErrorStr();
    ASSERT_TRUE(again.Login("Administrator", kez::test::kAdminPassword)) << again.GetLastErrorStr();
    EXPECT_EQ(Checksum(again), base);
}

} // namespace
