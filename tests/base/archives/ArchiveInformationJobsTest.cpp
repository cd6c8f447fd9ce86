// The jobs that read an archive's header, statistics and file types or release it, run
// against archives the library writes, with a job thread's side that has no thread.

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTypeMap.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/abstractdata/VJobMessageArchiveGotStats.h"
#include "base/abstractdata/VJobMessageArchiveLoadAllFinished.h"
#include "base/abstractdata/VJobMessageArchiveUnload.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/archives/KezArchives.h"
#include "base/archives/KezArchivesOpenTables.h"
#include "base/archives/VDBArchiveForJobs.h"
#include "base/archives/VJobArchiveGetFileTypeMap.h"
#include "base/archives/VJobArchiveGetHeader.h"
#include "base/archives/VJobArchiveGetStats.h"
#include "base/archives/VJobArchiveUnload.h"
#include "base/platform/kezarchive/ArchiveFixture.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/VQZServersData.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A job thread's side without a thread: the test's handle, the running job, and when
// ShouldStopJob answers true (never unless the test says).
class CTestOwner : public CVThreadJobsBase
{
public:
    explicit CTestOwner(IArchiveJobHandle* pHandle) : m_pHandle(pHandle) {}

    UINT GetMessageId() const override { return KezAD::GetArchiveJobMessage(); }
    bool ShouldStopJob() override { return m_stopWhen && m_stopWhen(); }
    CVJobArchive* GetCurrentJob() const override { return m_pJob; }
    IArchiveJobHandle* GetArchiveHandle() const override { return m_pHandle; }

    // Runs the job as the job thread does, with the job as the current one.
    void Run(CVJobArchive& job, std::function<bool()> stopWhen = {})
    {
        m_stopWhen = std::move(stopWhen);
        m_pJob = &job;
        RunJob(&job);
        m_pJob = nullptr;
    }

private:
    IArchiveJobHandle* m_pHandle;
    CVJobArchive* m_pJob = nullptr;
    std::function<bool()> m_stopWhen;
};

// A window that keeps every archive message it receives.
class CKeepingWindow
{
public:
    CKeepingWindow()
    {
        m_target = std::make_shared<kez::test::RecordingWindowTarget>([this](const MSG& msg) -> LRESULT {
            if (msg.message == KezAD::GetArchiveJobMessage() && msg.wParam != 0)
                m_messages.emplace_back(reinterpret_cast<CVJobMessage*>(msg.wParam));
            return 0;
        });
        m_hWnd = kez::win::CreateWindowHandle(m_target);
    }
    ~CKeepingWindow() { kez::win::DestroyWindowHandle(m_hWnd); }

    HWND Handle() const { return m_hWnd; }

    // The messages delivered since the last call.
    std::vector<std::unique_ptr<CVJobMessage>> Take()
    {
        m_target->DeliverAll();
        return std::move(m_messages);
    }

private:
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
    HWND m_hWnd = nullptr;
    std::vector<std::unique_ptr<CVJobMessage>> m_messages;
};

std::vector<std::uint32_t> TypesOf(const std::vector<std::unique_ptr<CVJobMessage>>& messages)
{
    std::vector<std::uint32_t> types;
    for (const auto& message : messages) {
        if (message->m_uiMessageType != 5) // the library's progress, when a load takes long
            types.push_back(message->m_uiMessageType);
    }
    return types;
}

template <class T> const T* Find(const std::vector<std::unique_ptr<CVJobMessage>>& messages)
{
    for (const auto& message : messages) {
        if (const auto* found = dynamic_cast<const T*>(message.get()))
            return found;
    }
    return nullptr;
}

const SArchiveProperties* PropertiesIn(const std::vector<std::unique_ptr<CVJobMessage>>& messages)
{
    if (const auto* header = Find<CVJobMessageArchiveGotHeader>(messages))
        return &header->m_Properties;
    if (const auto* stats = Find<CVJobMessageArchiveGotStats>(messages))
        return &stats->m_Properties;
    return nullptr;
}

struct SArchiveOptions
{
    const char* userName = "alice";
    const char* comment = nullptr;
    bool extHeader = false;
    const char* password = nullptr;
};

void WriteArchive(const fs::path& path, const SArchiveOptions& options = {})
{
    kez::test::ArchiveFixture fixture;
    kez::kza::ArchiveModel model = fixture.Model();
    model.info.userName = options.userName;
    if (options.comment != nullptr) {
        model.info.hasComment = true;
        model.info.comment = options.comment;
    }
    if (options.extHeader)
        model.extHeader = {{3, "origin", "KZSERVER:/data", 0}, {1, "DefaultExtHdr", "on", 0}};
    CVDBArchive archive;
    ASSERT_TRUE(archive.LoadModel(model));
    if (options.password != nullptr) {
        ASSERT_TRUE(archive.SetCrypted(options.password));
    }
    ASSERT_TRUE(archive.Save(path.string().c_str())) << archive.GetLastErrorStr();
}

SFilePathParts PartsOf(const fs::path& path)
{
    return SFilePathParts(path.parent_path().wstring(), path.filename().wstring(), true);
}

class ArchiveInformationJobsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CKezArchives::Instance(CKezArchives::eDelete);
        WriteArchive(m_path);
        m_handle.SetFileName(m_path.string());
        m_handle.SetJobThread(&m_owner);
    }
    void TearDown() override
    {
        m_handle.SetJobThread(nullptr);
        CKezArchives::Instance(CKezArchives::eDelete);
    }

    fs::path m_dir = kez::test::TestEnvironment::MakeTempDir("infojobs");
    fs::path m_path = m_dir / "Spring Export.kza";
    SFilePathParts m_archive = PartsOf(m_path);
    CKeepingWindow m_window;
    CVDBArchiveForJobs m_handle;
    CTestOwner m_owner{&m_handle};
};

TEST_F(ArchiveInformationJobsTest, EachJobPostsItsMessagesThenFinished)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CVJobArchive>(const SFilePathParts&, HWND)> make;
        std::uint32_t jobType;
        std::vector<std::uint32_t> types;
        int levelAfter;
    };
    const std::vector<Case> cases = {
        {"header", [](auto& a, HWND w) { return std::make_unique<CVJobArchiveGetHeader>(a, w); }, 3, {2, 0}, 1},
        {"stats", [](auto& a, HWND w) { return std::make_unique<CVJobArchiveGetStats>(a, 9, w); }, 9, {3, 0}, 2},
        {"file types",
         [](auto& a, HWND w) { return std::make_unique<CVJobArchiveGetFileTypeMap>(a, 5, w); },
         5,
         {4, 6, 7, 0},
         3},
        {"unload", [](auto& a, HWND w) { return std::make_unique<CVJobArchiveUnload>(a, w); }, 2, {1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_handle.Unload();
        const auto job = c.make(m_archive, m_window.Handle());
        EXPECT_EQ(job->m_uiJobType, c.jobType);
        m_owner.Run(*job);
        const auto messages = m_window.Take();
        EXPECT_EQ(TypesOf(messages), c.types);
        for (const auto& message : messages) {
            EXPECT_EQ(message->m_uiJobType, c.jobType);
            const auto* general = dynamic_cast<const CVJobMessageArchiveGeneral*>(message.get());
            ASSERT_NE(general, nullptr);
            EXPECT_EQ(general->m_Archive.GetFullPath(), m_archive.GetFullPath());
        }
        EXPECT_EQ(m_handle.GetLoadLevel(), c.levelAfter);

        if (const auto* types = Find<CVJobMessageArchiveGotFileTypeMap>(messages)) {
            const std::map<std::uint16_t, std::string> expected = {{3, "Image"}, {5, "Text"}};
            EXPECT_EQ(types->m_mapFileTypes, expected);
        }
        if (const auto* unload = Find<CVJobMessageArchiveUnload>(messages)) {
            EXPECT_TRUE(unload->m_bResult);
        }
        if (const auto* loaded = Find<CVJobMessageArchiveLoadAllFinished>(messages)) {
            EXPECT_EQ(loaded->m_uiResult, CVJobMessageArchiveLoadAllFinished::eLoaded);
        }
    }
}

TEST_F(ArchiveInformationJobsTest, PropertiesHoldTheArchivesHeaderAndTables)
{
    CVJobArchiveGetStats job(m_archive, 4, m_window.Handle());
    m_owner.Run(job);
    const auto messages = m_window.Take();
    const SArchiveProperties* properties = PropertiesIn(messages);
    ASSERT_NE(properties, nullptr);

    EXPECT_EQ(properties->m_UserName, L"alice");
    EXPECT_EQ(properties->m_ServerName, L"KZSERVER");
    EXPECT_EQ(properties->m_Application, L"console");
    EXPECT_EQ(properties->m_Root, L"/data");
    EXPECT_EQ(properties->m_FileName, m_path.wstring());
    EXPECT_EQ(properties->m_usUserId, 2);
    EXPECT_NE(properties->m_usHeaderSize, 0);
    EXPECT_EQ(properties->m_uiEntryCount, 3u);
    EXPECT_EQ(properties->m_uiPathEntryCount, 4u);
    EXPECT_EQ(properties->m_uiEntryPointCount, 2u);
    EXPECT_FALSE(properties->m_bNeedsPassword);
    EXPECT_TRUE(properties->m_bHasAddOnTemplates);
    EXPECT_EQ(properties->m_bHasQuickInfo, properties->m_ui64QuickInfoPosition != 0);
    EXPECT_EQ(properties->m_ui64QuickInfoPosition, properties->m_ui64QuickInfoHeaderPosition);
    EXPECT_NE(properties->m_ui64FirstFilePosition, 0u);
    EXPECT_NE(properties->m_ui64FirstUserPosition, 0u);
    EXPECT_EQ(properties->m_Comment, L"N/A");
    EXPECT_EQ(properties->m_ui64CommentPosition, 0u);
    EXPECT_EQ(properties->m_ui64ExtendedHeaderPosition, 0u);
    EXPECT_TRUE(properties->m_vecExtHeaderItems.empty());
    const std::map<std::uint16_t, std::string> users = {{1, "Administrator"}, {2, "alice"}};
    const std::map<std::uint16_t, std::string> keywords = {{1, "red"}, {2, "blue"}};
    const std::map<std::uint16_t, std::string> types = {{3, "Image"}, {5, "Text"}};
    EXPECT_EQ(properties->m_mapUsers, users);
    EXPECT_EQ(properties->m_mapKeywords, keywords);
    EXPECT_EQ(properties->m_mapFileTypes, types);
}

TEST_F(ArchiveInformationJobsTest, CommentAndExtendedHeaderItemsAreRead)
{
    WriteArchive(m_path, {"Anna Gärtner", "Spring catalogue", true, nullptr});
    CVJobArchiveGetHeader job(m_archive, m_window.Handle(), true);
    m_owner.Run(job);
    const auto messages = m_window.Take();
    const SArchiveProperties* properties = PropertiesIn(messages);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->m_UserName, L"Anna G\u00e4rtner");
    EXPECT_EQ(properties->m_Comment, L"Spring catalogue");
    EXPECT_NE(properties->m_ui64CommentPosition, 0u);
    EXPECT_NE(properties->m_ui64ExtendedHeaderPosition, 0u);
    ASSERT_EQ(properties->m_vecExtHeaderItems.size(), 2u);
    // By name, each detached from the archive.
    EXPECT_EQ(properties->m_vecExtHeaderItems[0].ToString(), "DefaultExtHdr=on");
    EXPECT_EQ(properties->m_vecExtHeaderItems[1].ToString(), "origin=KZSERVER:/data");
    for (const auto& item : properties->m_vecExtHeaderItems)
        EXPECT_EQ(item.GetArchive(), nullptr);
}

TEST_F(ArchiveInformationJobsTest, AProtectedArchiveSaysSoAndYieldsNoPassword)
{
    WriteArchive(m_path, {"alice", nullptr, true, "spring secret"});
    CVJobArchiveGetHeader job(m_archive, m_window.Handle(), true);
    m_owner.Run(job);
    const auto messages = m_window.Take();
    EXPECT_EQ(TypesOf(messages), (std::vector<std::uint32_t>{2, 0}));
    const SArchiveProperties* properties = PropertiesIn(messages);
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(properties->m_bNeedsPassword);
    EXPECT_EQ(properties->m_uiEntryCount, 3u);
    EXPECT_EQ(properties->m_FileName, m_path.wstring());
    for (const auto& item : properties->m_vecExtHeaderItems) {
        EXPECT_NE(item.type, 2u);
        EXPECT_EQ(item.text.find("secret"), std::string::npos) << item.ToString();
    }
}

TEST_F(ArchiveInformationJobsTest, AMissingArchivePostsNoResult)
{
    fs::remove(m_path);
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CVJobArchive>(const SFilePathParts&, HWND)> make;
        std::vector<std::uint32_t> types;
    };
    const std::vector<Case> cases = {
        {"header", [](auto& a, HWND w) { return std::make_unique<CVJobArchiveGetHeader>(a, w); }, {6, 0}},
        {"stats", [](auto& a, HWND w) { return std::make_unique<CVJobArchiveGetStats>(a, 4, w); }, {6, 0}},
        {"file types",
         [](auto& a, HWND w) { return std::make_unique<CVJobArchiveGetFileTypeMap>(a, 5, w); },
         {4, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto job = c.make(m_archive, m_window.Handle());
        m_owner.Run(*job);
        const auto messages = m_window.Take();
        EXPECT_EQ(TypesOf(messages), c.types);
        const auto* loaded = Find<CVJobMessageArchiveLoadAllFinished>(messages);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->m_uiResult, CVJobMessageArchiveLoadAllFinished::eNotFound);
        EXPECT_EQ(m_handle.GetLoadLevel(), 0);
    }
    EXPECT_FALSE(CKezArchives::GetInstance()->FindOrRegister(m_archive, CKezArchives::eFindOnly, nullptr));
}

TEST_F(ArchiveInformationJobsTest, AStopBetweenStepsPostsOnlyTheFinishedMessage)
{
    // Told to stop before the load, and once the load is done.
    for (bool afterLoad : {false, true}) {
        SCOPED_TRACE(afterLoad);
        m_handle.Unload();
        CVJobArchiveGetStats job(m_archive, 4, m_window.Handle());
        m_owner.Run(job, [this, afterLoad] { return !afterLoad || m_handle.GetLoadLevel() >= 2; });
        EXPECT_EQ(TypesOf(m_window.Take()), std::vector<std::uint32_t>{0});
        EXPECT_EQ(m_handle.GetLoadLevel(), afterLoad ? 2 : 0);
    }
}

TEST_F(ArchiveInformationJobsTest, ForceReloadReadsTheFileAgain)
{
    CVJobArchiveGetFileTypeMap full(m_archive, 5, m_window.Handle());
    m_owner.Run(full);
    ASSERT_EQ(m_handle.GetLoadLevel(), 3);
    WriteArchive(m_path, {"ben"});
    m_window.Take();

    struct Case
    {
        bool force;
        const wchar_t* userName;
        int levelAfter;
    };
    for (const Case& c : {Case{false, L"alice", 3}, Case{true, L"ben", 1}}) {
        SCOPED_TRACE(c.force);
        CVJobArchiveGetHeader job(m_archive, m_window.Handle(), c.force);
        m_owner.Run(job);
        const auto messages = m_window.Take();
        const SArchiveProperties* properties = PropertiesIn(messages);
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(properties->m_UserName, c.userName);
        EXPECT_EQ(m_handle.GetLoadLevel(), c.levelAfter);
    }
}

TEST_F(ArchiveInformationJobsTest, StatsLoadTheTablesOnAnArchiveAtTheHeaderLevel)
{
    CVJobArchiveGetHeader header(m_archive, m_window.Handle());
    m_owner.Run(header);
    ASSERT_EQ(m_handle.GetLoadLevel(), 1);
    m_owner.Run(header);
    EXPECT_EQ(m_handle.GetLoadLevel(), 1);
    CVJobArchiveGetStats stats(m_archive, 4, m_window.Handle());
    m_owner.Run(stats);
    EXPECT_EQ(m_handle.GetLoadLevel(), 2);
    EXPECT_EQ(TypesOf(m_window.Take()), (std::vector<std::uint32_t>{2, 0, 2, 0, 3, 0}));
}

TEST_F(ArchiveInformationJobsTest, UnloadOfAnArchiveNeverLoadedAndTheNextJobLoadsIt)
{
    CVJobArchiveUnload unload(m_archive, m_window.Handle());
    m_owner.Run(unload);
    auto messages = m_window.Take();
    EXPECT_EQ(TypesOf(messages), (std::vector<std::uint32_t>{1, 0}));
    const auto* result = Find<CVJobMessageArchiveUnload>(messages);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->m_bResult);

    CVJobArchiveGetHeader header(m_archive, m_window.Handle());
    m_owner.Run(header);
    EXPECT_EQ(TypesOf(m_window.Take()), (std::vector<std::uint32_t>{2, 0}));
    EXPECT_EQ(m_handle.GetLoadLevel(), 1);
}

TEST_F(ArchiveInformationJobsTest, AJobWithoutReceiverRunsAndUpdatesTheRegistry)
{
    CVJobArchiveGetStats job(m_archive, 4, nullptr);
    m_owner.Run(job);
    EXPECT_TRUE(m_window.Take().empty());
    EXPECT_EQ(m_handle.GetLoadLevel(), 2);
    const auto record = CKezArchives::GetInstance()->FindOrRegister(m_archive, CKezArchives::eFindOnly, nullptr);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->m_usHandle, CKezArchives::kFirstArchiveId);
    EXPECT_EQ(record->m_Properties.m_mapUsers.size(), 2u);
    EXPECT_EQ(record->m_Properties.m_UserName, L"alice");
}

TEST_F(ArchiveInformationJobsTest, StepsWithoutCurrentJobOrHandlePostNothing)
{
    CVThreadJobsBase bare;
    SArchiveProperties properties;
    properties.m_Comment = L"untouched";
    EXPECT_FALSE(KezArchiveJobs::ReadArchiveProperties(&bare, properties));
    EXPECT_FALSE(KezArchiveJobs::ReadArchiveProperties(nullptr, properties));
    EXPECT_EQ(properties.m_Comment, L"untouched");
    for (CVThreadJobsBase* owner : {static_cast<CVThreadJobsBase*>(&bare), static_cast<CVThreadJobsBase*>(&m_owner)}) {
        EXPECT_FALSE(KezArchiveJobs::PostHeader(owner));
        EXPECT_FALSE(KezArchiveJobs::PostStats(owner));
        EXPECT_FALSE(KezArchiveJobs::PostFileTypeMap(owner));
    }
    EXPECT_TRUE(m_window.Take().empty());
}

TEST_F(ArchiveInformationJobsTest, ThePerServerDataServesTheArchivesTablesAfterItsReads)
{
    CVQZServersData serversData;
    CVQZServersData* previousData = KezServerData::SetServersData(&serversData);
    CKezArchivesOpenTables tables;
    const IOpenArchiveTables* previousTables = KezServerData::SetOpenArchiveTables(&tables);

    CVJobArchiveGetHeader header(m_archive, m_window.Handle());
    m_owner.Run(header);
    CVJobArchiveGetStats stats(m_archive, 4, m_window.Handle());
    m_owner.Run(stats);
    const std::uint16_t id = CKezArchives::kFirstArchiveId;
    EXPECT_NE(serversData.GetServerData(id), serversData.GetServerData(0));
    EXPECT_EQ(CVQZServersData::GetUserName(id, 2), L"alice");
    EXPECT_EQ(CVQZServersData::GetKeywordName(id, 2), L"blue");
    EXPECT_EQ(CVQZServersData::GetTypeName(id, 3), L"Image");

    KezServerData::SetOpenArchiveTables(previousTables);
    KezServerData::SetServersData(previousData);
}

} // namespace
