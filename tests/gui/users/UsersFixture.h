#pragma once

// The application with a logged-in embedded server "Studio", an engine session of the
// Administrator for changing users, groups, keywords and objects behind the console's back
// (as another console would), a plain user "paul" of the group "Artists", and a folder "work"
// of the Administrator. The console logs in as the Administrator unless a case's fixture sets
// consoleUser to "paul" before SetUp.

#include "base/abstractdata/RowFiles.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/GroupRecord.h"
#include "base/serverdata/ServerAttachment.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kez::users::test {

class UsersFixture : public kez::test::StudioServerTest
{
protected:
    UsersFixture() : StudioServerTest("users test") {}

    static constexpr std::uint16_t kTypeScene = 48;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AddPaul());
        folder = AddContainer(CUUID(), "work", 1);

        ASSERT_NO_FATAL_FAILURE(AttachConsole());
    }

    CUUID AddContainer(const CUUID& parent, const std::string& name, std::uint16_t type)
    {
        CVDBConstants::DBERROR error;
        CUUID uuid;
        EXPECT_TRUE(engine->AddContainer(admin, parent, name, type, uuid, error)) << error.GetText();
        return uuid;
    }

    CUUID AddFile(const std::string& name, std::uint16_t type = kTypeScene, std::uint64_t size = 10,
                  const CUUID* in = nullptr)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = size;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, in ? *in : folder, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }

    kez::engine::ObjectRecord Object(const CUUID& uuid)
    {
        CVDBConstants::DBERROR error;
        kez::engine::ObjectRecord object;
        EXPECT_TRUE(engine->GetObject(admin, uuid, CUUID(), object, error)) << error.GetText();
        return object;
    }

    // A row of the object as a list of the console holds it.
    std::unique_ptr<CRowFiles> Row(const CUUID& uuid, const std::wstring& name, unsigned short type = kTypeScene,
                                   std::uint64_t size = 10)
    {
        return std::make_unique<CRowFiles>(serverId, uuid, name, type, size, false);
    }

    CUUID folder;
};

} // namespace kez::users::test
