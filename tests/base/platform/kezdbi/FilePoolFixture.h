#pragma once

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kez::test {

// An embedded server with a small tree, built by the administrator:
//   /Assets            folder
//   /Assets/Show       project
//   /Assets/Show/scene.scn   file, type 48, 100 bytes
//   /Assets/Show/wood.png    file, type 49, 200 bytes
//   /Empty             folder
// beside the project "/data" that every new server holds.
class FilePoolFixture : public ::testing::Test
{
protected:
    static constexpr const char* kServer = "Pool";
    static constexpr std::uint16_t kTypeScene = 48;
    static constexpr std::uint16_t kTypeImage = 49;

    void SetUp() override
    {
        using namespace std::chrono_literals;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kAdminPassword}, error))
            << error.GetText();
        ASSERT_TRUE(m_db.OpenServerAny(kServer, "LOCALHOST", kPort)) << Describe(m_db);
        ASSERT_TRUE(m_db.Login("Administrator", kAdminPassword)) << Describe(m_db);

        m_assets = m_db.AddFolder(CUUID(), "Assets");
        ASSERT_FALSE(m_assets.IsNull()) << Describe(m_db);
        m_show = m_db.AddProject(m_assets, "Show");
        ASSERT_FALSE(m_show.IsNull()) << Describe(m_db);
        m_empty = m_db.AddFolder(CUUID(), "Empty");
        ASSERT_FALSE(m_empty.IsNull()) << Describe(m_db);

        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId session = 0;
        ASSERT_TRUE(m_db.GetEngineSession(engine, session));
        ASSERT_TRUE(engine->AddKeyword(session, "Wood", m_keyword, error)) << error.GetText();
        kez::engine::NewFileRecord scene;
        scene.name = "scene.scn";
        scene.type = kTypeScene;
        scene.size = 100;
        scene.created = 1000;
        scene.modified = 2000;
        scene.checksum = CCRC64(1, 2);
        kez::engine::NewFileRecord image;
        image.name = "wood.png";
        image.type = kTypeImage;
        image.size = 200;
        image.keywords = {m_keyword};
        std::vector<CUUID> files;
        ASSERT_TRUE(engine->AddFiles(session, m_show, {scene, image}, files, error)) << error.GetText();
        ASSERT_EQ(files.size(), 2u);
        m_scene = files[0];
        m_image = files[1];
    }

    void TearDown() override {}

    // A new user of group 2 (password: the name followed by " secret"), logged in on a session
    // of its own.
    std::unique_ptr<CKezDbI> LoginUser(const std::string& name)
    {
        const std::string password = name + " secret";
        const int id = CVDBUserTable(&m_db).Add(name.c_str(), password.c_str(), 0, 2, name.c_str(), true, 0);
        EXPECT_NE(id, 0) << Describe(m_db);
        auto session = std::make_unique<CKezDbI>();
        EXPECT_TRUE(session->OpenServerAny(kServer, "LOCALHOST", kPort)) << Describe(*session);
        EXPECT_TRUE(session->Login(name.c_str(), password.c_str())) << Describe(*session);
        return session;
    }

    static std::string Describe(const CKezDbI& session)
    {
        const CVDBConstants::DBERROR error = session.GetLastErrorDetail();
        return std::to_string(error.GetCode()) + " " + error.GetText();
    }

    CKezDbI m_db;
    CUUID m_assets;
    CUUID m_show;
    CUUID m_empty;
    CUUID m_scene;
    CUUID m_image;
    std::int16_t m_keyword = 0;
    kez::test::TestServerRoot m_root{"naming"};
};

} // namespace kez::test
