/*
 * Provides CRowTestGroup, a row class for a four-column table that exists on the server, and
 * UserTableServerFixture, which gives each test a server of its own. SetUp creates the server,
 * opens it and logs in, and each step needs the one before; Run then executes statements on that
 * session. Tests can reach a column by its id or by its UUID constant, and GetDescription ties the
 * two together.
 */
#pragma once

// The groups table as a user-table row class, and a fresh embedded server with the
// Administrator logged in, for the statement and utility tests.

#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace kez::test {

inline const CUUID kGroupsTable("D5C8DED3-6936-426A-B977F1C7A9AC4793");
inline const CUUID kGroupIdColumn("25EBAE41-2E0B-4BE3-AEA82B0D8EDBA681");
inline const CUUID kGroupNameColumn("1F86DC85-A815-4A70-8A17C9D0C6B3F733");
inline const CUUID kGroupSortIdColumn("64C1D2B4-5CBE-4322-85B771A0F542B54B");
inline const CUUID kParentIdColumn("4930708F-9B3D-4CB3-8B77324285690FD5");

// "sys_AddOn_Template_GroupInfo": 1 GroupID, 2 GroupName, 3 GroupSortID, 4 ParentID (nullable).
class CRowTestGroup : public CRowUserTablesGeneric
{
public:
    explicit CRowTestGroup(const CUUID& row = CUUID()) : CRowUserTablesGeneric(row) {}
    CRow* CreateNew() const override { return new CRowTestGroup(); }
    CRow* Clone() const override { return new CRowTestGroup(*this); }
    const SUserTableDescription& GetTableDescription() const override { return GetDescription(); }

    static const SUserTableDescription& GetDescription()
    {
        // Built once on the first call and kept until the program ends, so references to it stay
        // valid and all rows share one object.
        static const SUserTableDescription s_description = [] {
            SUserTableDescription description(kGroupsTable, L"sys_AddOn_Template_GroupInfo");
            // After the name come the value type, whether nulls are allowed and the storage
            // choice, 0 being the type's usual class.
            description.SetColumns({
                {1, {kGroupIdColumn, L"GroupID", 6, false, 0}},
                {2, {kGroupNameColumn, L"GroupName", 5, false, 0}},
                {3, {kGroupSortIdColumn, L"GroupSortID", 2, false, 0}},
                {4, {kParentIdColumn, L"ParentID", 6, true, 0}},
            });
            return description;
        }();
        return s_description;
    }
};

class UserTableServerFixture : public ::testing::Test
{
protected:
    static constexpr const char* kServer = "Tables";

    void SetUp() override
    {
        using namespace std::chrono_literals;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(m_admin.OpenServerAny(kServer, "LOCALHOST", kPort)) << m_admin.GetLastErrorStr();
        ASSERT_TRUE(m_admin.Login("Administrator", kAdminPassword)) << m_admin.GetLastErrorStr();
    }

    void TearDown() override {}

    // Executes and reads on the administrator's session; info receives the result's columns.
    int Run(const std::string& statement, CVDBResult* rows = nullptr, CVDBResultInfo* info = nullptr)
    {
        CVDBEngine engine(&m_admin);
        CVDBResult result;
        // The tests expect 1 here for a statement that succeeded. rows and info are filled
        // whatever the answer is, so callers check it first.
        const int answer = engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result);
        if (rows != nullptr)
            *rows = result;
        if (info != nullptr)
            *info = engine.GetDBResultInfo();
        return answer;
    }

    // Declared before m_admin so that it exists first and is destroyed last, after the session has
    // gone.
    kez::test::TestServerRoot m_root{"naming"};
    CKezDbI m_admin;
};

} // namespace kez::test
