// The open-archive registry: its ids, the change flags of a properties read, the modes of
// FindOrRegister, and the tables it serves to the per-server data.

#include "base/archives/KezArchives.h"
#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/VJobMessage.h"
#include "base/archives/KezArchivesOpenTables.h"
#include "base/archives/VArchivesInterface.h"
#include "base/platform/kezarchive/ArchiveFixture.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/VQZServersData.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Table = std::map<std::uint16_t, std::string>;

SOpenArchiveEntry Record(const std::wstring& name, const std::wstring& userName = L"")
{
    SOpenArchiveEntry record;
    record.m_Archive = SFilePathParts(L"/srv/archives", name, true);
    record.m_Properties.m_UserName = userName;
    return record;
}

SArchiveProperties Tables(const Table& users, const Table& keywords, const Table& types)
{
    SArchiveProperties properties;
    properties.m_mapUsers = users;
    properties.m_mapKeywords = keywords;
    properties.m_mapFileTypes = types;
    return properties;
}

class KezArchivesTest : public ::testing::Test
{
protected:
    void SetUp() override { CKezArchives::Instance(CKezArchives::eDelete); }
    void TearDown() override { CKezArchives::Instance(CKezArchives::eDelete); }

    CKezArchives& Registry() { return *CKezArchives::GetInstance(); }
};

TEST_F(KezArchivesTest, IdsStartAt257AndAPathKeepsItsId)
{
    const auto first = Registry().Store(Record(L"spring.kza", L"anna"));
    const auto second = Registry().Store(Record(L"summer.kza"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_usHandle, 257);
    EXPECT_EQ(second->m_usHandle, 258);

    const auto again = Registry().Store(Record(L"spring.kza", L"ben"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_usHandle, 257);
    const auto found = Registry().FindArchive(257);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->m_Properties.m_UserName, L"ben");
    EXPECT_EQ(found->m_Archive.GetFullPath(), L"/srv/archives/spring.kza");
    EXPECT_FALSE(Registry().FindArchive(259));
    EXPECT_FALSE(Registry().FindArchive(0));

    // Paths differ code unit by code unit: another case is another archive.
    const auto other = Registry().Store(Record(L"Spring.kza"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->m_usHandle, 259);
}

TEST_F(KezArchivesTest, InvalidPathsAreRefused)
{
    struct Case
    {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* extension;
        bool stored;
    };
    const Case cases[] = {
        {L"/srv/archives", L"spring", L"kza", true},
        {L"/srv/archives", L"spring", L"", true},
        {L"", L"spring", L"kza", false},
        {L"srv/archives", L"spring", L"kza", false},
        {L"/srv/../etc", L"spring", L"kza", false},
        {L"/srv/archives", L"", L"kza", false},
        {L"/srv/archives", L"sp/ring", L"kza", false},
        {L"/srv/archives", L"spring", L"k.za", false},
    };
    for (const Case& c : cases) {
        SOpenArchiveEntry record;
        record.m_Archive.m_Folder = c.folder;
        record.m_Archive.m_Name = c.name;
        record.m_Archive.m_Extension = c.extension;
        EXPECT_EQ(Registry().Store(record).has_value(), c.stored) << c.folder << " " << c.name << " " << c.extension;
        EXPECT_EQ(Registry().FindOrRegister(record.m_Archive, CKezArchives::eRegister, nullptr).has_value(), c.stored);
    }
}

TEST_F(KezArchivesTest, NoIdIsGivenOutAfter65535)
{
    for (unsigned n = 257; n <= 65535; ++n)
        ASSERT_TRUE(Registry().Store(Record(std::to_wstring(n) + L".kza"))) << n;
    EXPECT_FALSE(Registry().Store(Record(L"one more.kza")));
    const auto last = Registry().FindArchive(65535);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->m_Archive.m_Name, L"65535");
    // A known path is still replaced.
    const auto known = Registry().Store(Record(L"300.kza", L"anna"));
    ASSERT_TRUE(known);
    EXPECT_EQ(known->m_usHandle, 300);
}

TEST_F(KezArchivesTest, ChangeFlagsNameTheTablesThatDiffer)
{
    const Table users = {{1, "anna"}, {2, "ben"}};
    const Table keywords = {{7, "red"}};
    const Table types = {{3, "Image"}};
    struct Case
    {
        const char* name;
        SArchiveProperties fresh;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {"same", Tables(users, keywords, types), 0},
        {"user renamed", Tables({{1, "anna"}, {2, "bert"}}, keywords, types), CKezArchives::kChangedUsers},
        {"keyword added", Tables(users, {{7, "red"}, {8, "blue"}}, types), CKezArchives::kChangedKeywords},
        {"type id", Tables(users, keywords, {{4, "Image"}}), CKezArchives::kChangedTypes},
        {"empty tables", Tables({}, {}, {}), 0},
        {"all", Tables({{1, "x"}}, {{1, "y"}}, {{1, "z"}}), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKezArchives::Instance(CKezArchives::eDelete);
        const SFilePathParts path(L"/srv/archives", L"spring.kza", true);
        std::uint8_t flags = 0;
        ASSERT_TRUE(Registry().UpdateFromProperties(path, Tables(users, keywords, types), &flags));
        EXPECT_EQ(flags, CKezArchives::kNotRegistered);
        ASSERT_TRUE(Registry().UpdateFromProperties(path, c.fresh, &flags));
        EXPECT_EQ(flags, c.flags);
        const auto record = Registry().FindArchive(257);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->m_Properties.m_mapUsers, c.fresh.m_mapUsers);
    }
}

TEST_F(KezArchivesTest, UpdatesReachThePerServerDataOfTheArchiveId)
{
    CVQZServersData serversData;
    CVQZServersData* previous = KezServerData::SetServersData(&serversData);
    const SFilePathParts path(L"/srv/archives", L"spring.kza", true);
    SArchiveProperties properties = Tables({{2, "anna"}}, {}, {});
    properties.m_usUserId = 2;
    EXPECT_TRUE(Registry().UpdateFromProperties(path, properties));
    CVQZServerData* data = serversData.GetServerData(257);
    EXPECT_NE(data, serversData.GetServerData(0));
    EXPECT_EQ(data->GetUserId(), 2);

    // Refused paths reach nothing.
    EXPECT_FALSE(Registry().UpdateFromProperties(SFilePathParts(L"", L"x.kza", true), properties));
    EXPECT_EQ(serversData.GetServerData(258), serversData.GetServerData(0));
    KezServerData::SetServersData(previous);
}

TEST_F(KezArchivesTest, FindOrRegisterWithoutJobs)
{
    const SFilePathParts path(L"/srv/archives", L"spring.kza", true);
    EXPECT_FALSE(Registry().FindOrRegister(path, CKezArchives::eFindOnly, nullptr));
    EXPECT_FALSE(Registry().FindOrRegister(path, 4, nullptr));
    EXPECT_FALSE(Registry().FindOrRegister(path, -1, nullptr));
    EXPECT_FALSE(Registry().FindArchive(257));

    const auto registered = Registry().FindOrRegister(path, CKezArchives::eRegister, nullptr);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->m_usHandle, 257);
    EXPECT_TRUE(registered->m_Properties.m_mapUsers.empty());
    for (int mode : {0, 1, 2}) {
        const auto found = Registry().FindOrRegister(path, mode, nullptr);
        ASSERT_TRUE(found) << mode;
        EXPECT_EQ(found->m_usHandle, 257);
    }
    EXPECT_FALSE(Registry().FindOrRegister(path, 4, nullptr)) << "an unknown mode finds nothing";

    // Mode 3 takes a record with users as it is.
    ASSERT_TRUE(Registry().UpdateFromProperties(path, Tables({{1, "anna"}}, {}, {})));
    const auto withUsers = Registry().FindOrRegister(path, CKezArchives::eRegisterAndReadTypes, nullptr);
    ASSERT_TRUE(withUsers);
    EXPECT_EQ(withUsers->m_Properties.m_mapUsers.size(), 1u);
}

TEST_F(KezArchivesTest, OpenTablesServeTheRecordsTablesWithoutIdZero)
{
    const SFilePathParts path(L"/srv/archives", L"spring.kza", true);
    ASSERT_TRUE(
        Registry().UpdateFromProperties(path, Tables({{0, ""}, {2, "anna"}}, {{0, ""}, {7, "red"}}, {{3, "Image"}})));
    const CKezArchivesOpenTables tables;
    SOpenArchiveTables found;
    ASSERT_TRUE(tables.FindArchive(257, found));
    EXPECT_EQ(found.m_mapUsers, (Table{{2, "anna"}}));
    EXPECT_EQ(found.m_mapKeywords, (Table{{7, "red"}}));
    EXPECT_EQ(found.m_mapTypes, (Table{{3, "Image"}}));
    EXPECT_FALSE(tables.FindArchive(258, found));
}

// A window that records the request and message codes of the archive messages it receives.
class CCodesWindow
{
public:
    CCodesWindow()
    {
        m_target = std::make_shared<kez::test::RecordingWindowTarget>([this](const MSG& msg) -> LRESULT {
            if (msg.message == KezAD::GetArchiveJobMessage() && msg.wParam != 0) {
                std::unique_ptr<CVJobMessage> message(reinterpret_cast<CVJobMessage*>(msg.wParam));
                if (message->m_uiMessageType != 5)
                    m_codes.emplace_back(message->m_uiJobType, message->m_uiMessageType);
            }
            return 0;
        });
        m_hWnd = kez::win::CreateWindowHandle(m_target);
    }
    ~CCodesWindow() { kez::win::DestroyWindowHandle(m_hWnd); }

    HWND Handle() const { return m_hWnd; }
    // Delivers until the finished message has come; the codes received.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> WaitFinished()
    {
        kez::test::WaitUntil([this] {
            m_target->DeliverAll();
            return !m_codes.empty() && m_codes.back().second == 0;
        });
        return m_codes;
    }

private:
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
    HWND m_hWnd = nullptr;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_codes;
};

TEST_F(KezArchivesTest, FindOrRegisterQueuesAReadOfAnArchiveNotYetRead)
{
    const fs::path dir = kez::test::TestEnvironment::MakeTempDir("registry");
    const fs::path file = dir / "spring.kza";
    {
        CVDBArchive archive;
        ASSERT_TRUE(archive.LoadModel(kez::test::ArchiveFixture().Model()));
        ASSERT_TRUE(archive.Save(file.string().c_str()));
    }
    const SFilePathParts path(dir.wstring(), L"spring.kza", true);
    struct Case
    {
        int mode;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> codes;
    };
    const Case cases[] = {
        {CKezArchives::eRegisterAndReadStats, {{4, 3}, {4, 0}}},
        {CKezArchives::eRegisterAndReadTypes, {{5, 4}, {5, 6}, {5, 7}, {5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CKezArchives::Instance(CKezArchives::eDelete);
        CCodesWindow window;
        const auto registered = Registry().FindOrRegister(path, c.mode, window.Handle());
        ASSERT_TRUE(registered);
        EXPECT_EQ(registered->m_usHandle, 257);
        EXPECT_TRUE(registered->m_Properties.m_mapUsers.empty());
        EXPECT_EQ(window.WaitFinished(), c.codes);
        const auto read = Registry().FindArchive(257);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->m_Properties.m_mapUsers.size(), 2u);
        EXPECT_EQ(read->m_Properties.m_UserName, L"alice");
        CVArchivesInterface::GetInstance()->Shutdown();
    }

    // Mode 3 on a record registered bare stores it again under its id and reads it.
    CKezArchives::Instance(CKezArchives::eDelete);
    ASSERT_TRUE(Registry().FindOrRegister(path, CKezArchives::eRegister, nullptr));
    CCodesWindow window;
    const auto again = Registry().FindOrRegister(path, CKezArchives::eRegisterAndReadTypes, window.Handle());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_usHandle, 257);
    EXPECT_EQ(window.WaitFinished().back(), (std::pair<std::uint32_t, std::uint32_t>{5, 0}));
    CVArchivesInterface::GetInstance()->Shutdown();
}

} // namespace
