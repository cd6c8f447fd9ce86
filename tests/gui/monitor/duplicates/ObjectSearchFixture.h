#pragma once

// An embedded server "Studio" with the console logged in as the Administrator, helpers that
// add files with given checksums, links and references, and a navigation that records where
// the windows send the user instead of opening sheets or the explorer.

#include "base/platform/kezdbi/KezDbI.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "gui/properties/PropPageObjectNavigation.h"
#include "gui/shell/StudioServerFixture.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kez::monitor::test {

inline constexpr std::uint16_t kTypeScene = 48;
inline constexpr std::uint16_t kTypeImage = 49;

class RecordingNavigation : public kez::properties::IPropPageObjectNavigation
{
public:
    struct SProperties
    {
        unsigned short serverId = 0;
        CUUID uuid;
        std::wstring name;
        unsigned short type = 0;
        std::uint64_t size = 0;
    };
    struct SExplorer
    {
        unsigned short serverId = 0;
        CUUID folder;
        CUUID object;
    };

    HWND ShowProperties(CWnd*, unsigned short serverId, const CUUID& uuid, const std::wstring& name,
                        unsigned short type, std::uint64_t size) override
    {
        properties.push_back({serverId, uuid, name, type, size});
        return nullptr;
    }
    bool SelectInExplorer(unsigned short serverId, const CUUID& folder, const CUUID& object) override
    {
        explorer.push_back({serverId, folder, object});
        return true;
    }

    std::vector<SProperties> properties;
    std::vector<SExplorer> explorer;
};

class ObjectSearchTest : public kez::test::StudioServerTest
{
protected:
    ObjectSearchTest() : StudioServerTest("object search test") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStudio());
        ASSERT_NO_FATAL_FAILURE(AttachConsole());
        m_previousNavigation = kez::properties::SetPropPageObjectNavigation(&navigation);
    }

    void TearDown() override
    {
        kez::properties::SetPropPageObjectNavigation(m_previousNavigation);
        EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 0u)
            << kez::utils::WideToUtf8(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.message);
        StudioServerTest::TearDown();
    }

    CUUID AddFolder(const char* name)
    {
        const CUUID folder = connection->AddFolder(CUUID(), name);
        EXPECT_FALSE(folder.IsNull()) << name;
        return folder;
    }

    CUUID AddFile(const CUUID& folder, const char* name, std::uint16_t type, std::uint32_t checksum,
                  std::int64_t created, std::uint64_t size = 100)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = type;
        file.size = size;
        file.created = created;
        file.modified = created;
        file.checksum = CCRC64(0, checksum);
        std::vector<CUUID> uuids;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->AddFiles(admin, folder, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }

    void Link(const CUUID& file, const CUUID& folder, const char* name)
    {
        EXPECT_TRUE(connection->WriteFolderLinkEx(file, folder, name)) << name;
    }

    void Reference(const CUUID& from, const std::vector<CUUID>& to)
    {
        EXPECT_TRUE(connection->SetReferences(from, to));
    }

    RecordingNavigation navigation;

private:
    kez::properties::IPropPageObjectNavigation* m_previousNavigation = nullptr;
};

} // namespace kez::monitor::test
