/*
 * Gives RQL tests a server of their own with two logged-in sessions, one with administrator rights
 * and one without, so a statement can be run from either side. SetUp builds them in a fixed order:
 * the server, the administrator's session, the user added through that session's engine, and then
 * the second session, opened from the first. A derived fixture that overrides SetUp has to call
 * this one first and stop if it failed fatally. Quoted serves the tests that paste text into
 * statements.
 */
#pragma once

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kez::test {

// A fresh embedded server "Rql" with the Administrator (1) and "jane" (2, group "Users"), and
// both logged in on sessions of their own.
class RqlServerFixture : public ::testing::Test
{
protected:
    static constexpr const char* kServer = "Rql";
    static constexpr const char* kUserPassword = "jane's secret";

    void SetUp() override
    {
        std::string failure;
        ASSERT_TRUE(TestServerRoot::CreateServer(kServer, failure, kAdminPassword)) << failure;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(m_admin.OpenServerAny(kServer, "LOCALHOST", kPort)) << m_admin.GetLastErrorStr();
        ASSERT_TRUE(m_admin.Login("Administrator", kAdminPassword)) << m_admin.GetLastErrorStr();
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(m_admin.GetEngineSession(engine, session));
        int id = 0;
        ASSERT_TRUE(engine->AddUser(session, {0, "jane", "Jane Doe", 0, 2, {}, true}, kUserPassword, id, error))
            << error.GetText();
        // Tests write this id out as a number in their rows, so any other id has to stop the
        // set-up here.
        ASSERT_EQ(id, 2);
        // Opened from m_admin, which therefore has to be open already.
        ASSERT_TRUE(m_jane.openServer(&m_admin));
        ASSERT_TRUE(m_jane.Login("jane", kUserPassword)) << m_jane.GetLastErrorStr();
    }

    // A new image "clip.png" in /data, added by the Administrator.
    void AddDataFile(CUUID& made)
    {
        // The new id goes out through the parameter because ASSERT macros need a void function;
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop with it.
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(m_admin.GetEngineSession(engine, session));
        CVDBConstants::DBERROR error;
        CUUID data;
        bool found = false;
        ASSERT_TRUE(engine->ResolvePath(session, "/data", 3, data, found, error)) << error.GetText();
        ASSERT_TRUE(found);
        kez::engine::NewFileRecord file;
        file.name = "clip.png";
        file.type = 49;
        std::vector<CUUID> files;
        ASSERT_TRUE(engine->AddFiles(session, data, {file}, files, error)) << error.GetText();
        ASSERT_EQ(files.size(), 1u);
        made = files.front();
    }

    static std::string Describe(const CKezDbI& session)
    {
        const CVDBConstants::DBERROR error = session.GetLastErrorDetail();
        return std::to_string(error.GetCode()) + " [" + std::to_string(error[1]) + "," + std::to_string(error[2]) +
               "," + std::to_string(error[3]) + "," + std::to_string(error[4]) + "] " + error.GetText();
    }

    // Declared before the sessions and so destroyed after them.
    TestServerRoot m_root;
    CKezDbI m_admin;
    CKezDbI m_jane;
};

// text as an RQL string literal: in single quotes, each quote inside doubled.
inline std::string Quoted(std::string text)
{
    // The search resumes two places on, past the pair just made; one place on, it would find the
    // inserted quote again and never end. In "It's" the quote is at 2, the text becomes "It''s"
    // and the search goes on at 4.
    for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2))
        text.insert(at, 1, '\'');
    return "'" + text + "'";
}

} // namespace kez::test
