#include "base/archives/VThreadFileOperation.h"

#include "base/platform/win/Messages.h"
#include "support/RecordingWindowTarget.h"
#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kez::test::RecordingWindowTarget;
using kez::test::TestEnvironment;
using Message = CVThreadFileOperation::CVFinishedMessage;

struct CountedUserData : CDynamicCastEnabler
{
    explicit CountedUserData(std::atomic<int>& deleted) : deleted(deleted) {}
    ~CountedUserData() override { ++deleted; }
    std::atomic<int>& deleted;
};

void WriteOperationFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

SFilePathParts Parts(const fs::path& path)
{
    SFilePathParts parts;
    parts.SetFullPath(path.wstring(), true, nullptr);
    return parts;
}

class ThreadFileOperationTest : public ::testing::Test
{
protected:
    ThreadFileOperationTest()
        : root(TestEnvironment::MakeTempDir("fileop")), target(std::make_shared<RecordingWindowTarget>()),
          hwnd(kez::win::CreateWindowHandle(target))
    {
        fs::create_directories(root / "from");
        fs::create_directories(root / "to");
        target->SetHandler([this](const MSG& msg) {
            EXPECT_EQ(msg.message, CVThreadFileOperation::GetFinishedMessageId());
            EXPECT_EQ(msg.lParam, 0);
            messages.emplace_back(reinterpret_cast<Message*>(msg.wParam));
            return LRESULT(0);
        });
    }
    ~ThreadFileOperationTest() override { kez::win::DestroyWindowHandle(hwnd); }

    // Runs the thread to its end and takes the messages it posted.
    DWORD Run(CVThreadFileOperation& thread)
    {
        EXPECT_TRUE(thread.Start(nullptr));
        EXPECT_EQ(WaitForSingleObject(thread.GetThreadHandle(), 20000), WAIT_OBJECT_0);
        DWORD exitCode = 0;
        GetExitCodeThread(thread.GetThreadHandle(), &exitCode);
        target->DeliverAll();
        return exitCode;
    }

    fs::path root;
    std::shared_ptr<RecordingWindowTarget> target;
    HWND hwnd;
    std::vector<std::unique_ptr<Message>> messages;
};

TEST_F(ThreadFileOperationTest, CopiesAndMovesIntoAnotherFolder)
{
    struct Case
    {
        bool copy;
        bool silent;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.copy ? "copy" : "move") + (c.silent ? " silent" : ""));
        messages.clear();
        const fs::path source = root / "from" / "a.kza";
        const fs::path destination = root / "to" / "a.kza";
        fs::remove(destination);
        WriteOperationFile(source, "archive");
        CVThreadFileOperation thread(hwnd, source.wstring(), destination.wstring(), c.copy, c.silent, nullptr, false,
                                     nullptr, false);
        EXPECT_EQ(Run(thread), 0u);

        EXPECT_EQ(ReadFile(destination), "archive");
        EXPECT_EQ(fs::exists(source), c.copy);
        ASSERT_EQ(messages.size(), 1u);
        const Message& message = *messages[0];
        EXPECT_EQ(message.m_bCopy, c.copy);
        EXPECT_FALSE(message.m_bFailed);
        EXPECT_FALSE(message.m_bAborted);
        EXPECT_EQ(message.m_pThread, &thread);
        ASSERT_EQ(message.m_vecOrder.size(), 1u);
        EXPECT_EQ(message.m_vecOrder[0], Parts(destination));
        const auto& entry = message.m_mapOperations.at(Parts(destination));
        EXPECT_EQ(entry.first, Parts(source));
        EXPECT_TRUE(entry.second.GetFullPath().empty());
    }
}

TEST_F(ThreadFileOperationTest, CopyIntoItsOwnFolderRenamesOnCollision)
{
    const fs::path source = root / "from" / "a.kza";
    WriteOperationFile(source, "archive");
    WriteOperationFile(root / "from" / "a (2).kza", "taken");
    CVThreadFileOperation thread(hwnd, Parts(source), Parts(source), true, false, nullptr, false, nullptr, false);
    EXPECT_EQ(Run(thread), 0u);

    const fs::path renamed = root / "from" / "a (3).kza";
    EXPECT_EQ(ReadFile(renamed), "archive");
    EXPECT_EQ(ReadFile(root / "from" / "a (2).kza"), "taken");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0]->m_bFailed);
    EXPECT_EQ(messages[0]->m_mapOperations.at(Parts(source)).second, Parts(renamed));
}

TEST_F(ThreadFileOperationTest, ExistingDestinationInAnotherFolder)
{
    // Silent: overwritten without asking, no renamed target. Otherwise there is nobody to
    // confirm the overwrite here, so the shell refuses it and the file stays.
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "asking");
        messages.clear();
        const fs::path source = root / "from" / "a.kza";
        const fs::path destination = root / "to" / "a.kza";
        WriteOperationFile(source, "new");
        WriteOperationFile(destination, "old");
        CVThreadFileOperation thread(hwnd, source.wstring(), destination.wstring(), true, silent, nullptr, false,
                                     nullptr, false);
        EXPECT_EQ(Run(thread), silent ? 0u : 1u);
        EXPECT_EQ(ReadFile(destination), silent ? "new" : "old");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0]->m_bFailed, !silent);
        EXPECT_TRUE(messages[0]->m_mapOperations.at(Parts(destination)).second.GetFullPath().empty());
    }
}

TEST_F(ThreadFileOperationTest, PairsWithTheSameDestinationRunOnlyTheFirst)
{
    WriteOperationFile(root / "from" / "a.kza", "first");
    WriteOperationFile(root / "from" / "b.kza", "second");
    WriteOperationFile(root / "from" / "c.kza", "third");
    const CVThreadFileOperation::TPairs pairs = {
        {Parts(root / "from" / "c.kza"), Parts(root / "to" / "c.kza")},
        {Parts(root / "from" / "a.kza"), Parts(root / "to" / "a.kza")},
        {Parts(root / "from" / "b.kza"), Parts(root / "to" / "a.kza")},
    };
    CVThreadFileOperation thread(hwnd, pairs, false, false, nullptr, false, nullptr, false);
    EXPECT_EQ(thread.GetOrder(), (CVThreadFileOperation::TOrder{pairs[0].second, pairs[1].second}));
    EXPECT_EQ(Run(thread), 0u);

    EXPECT_EQ(ReadFile(root / "to" / "a.kza"), "first");
    EXPECT_EQ(ReadFile(root / "to" / "c.kza"), "third");
    EXPECT_TRUE(fs::exists(root / "from" / "b.kza"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]->m_vecOrder, thread.GetOrder());
    EXPECT_EQ(messages[0]->m_mapOperations.size(), 2u);
}

TEST_F(ThreadFileOperationTest, FailuresAreReported)
{
    WriteOperationFile(root / "from" / "a.kza", "archive");
    fs::create_symlink(root / "from" / "a.kza", root / "from" / "link.kza");
    struct Case
    {
        const char* what;
        CVThreadFileOperation::TPairs pairs;
    };
    const Case cases[] = {
        {"no pair", {}},
        {"missing source", {{Parts(root / "from" / "none.kza"), Parts(root / "to" / "none.kza")}}},
        {"missing folder", {{Parts(root / "from" / "a.kza"), Parts(root / "nowhere" / "a.kza")}}},
        {"linked source", {{Parts(root / "from" / "link.kza"), Parts(root / "to" / "link.kza")}}},
        {"invalid path", {{SFilePathParts(), Parts(root / "to" / "x.kza")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        std::atomic<int> deleted{0};
        {
            CVThreadFileOperation thread(hwnd, c.pairs, false, true, nullptr, false, new CountedUserData(deleted),
                                         false);
            EXPECT_EQ(Run(thread), 1u);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0]->m_bFailed);
            EXPECT_FALSE(messages[0]->m_bAborted);
            EXPECT_NE(dynamic_cast<CountedUserData*>(messages[0]->m_pUserData.get()), nullptr);
        }
        EXPECT_EQ(deleted, 0);
        messages.clear();
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_TRUE(fs::exists(root / "from" / "a.kza"));
    EXPECT_FALSE(fs::exists(root / "to" / "link.kza"));
}

TEST_F(ThreadFileOperationTest, StopBeforeTheStartIsReportedAsAborted)
{
    const fs::path source = root / "from" / "a.kza";
    WriteOperationFile(source, "archive");
    CVThreadFileOperation thread(hwnd, source.wstring(), (root / "to" / "a.kza").wstring(), false, false, nullptr,
                                 false, nullptr, false);
    ASSERT_TRUE(thread.Pause(nullptr, 1));
    ASSERT_TRUE(thread.Start(nullptr));
    ASSERT_TRUE(thread.Stop(nullptr, 1));
    target->DeliverAll();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0]->m_bAborted);
    EXPECT_FALSE(messages[0]->m_bFailed);
    EXPECT_TRUE(fs::exists(source));
}

TEST_F(ThreadFileOperationTest, WithoutANotifyWindowTheUserDataIsDeleted)
{
    const fs::path source = root / "from" / "a.kza";
    WriteOperationFile(source, "archive");
    std::atomic<int> deleted{0};
    CVThreadFileOperation thread(nullptr, source.wstring(), (root / "to" / "a.kza").wstring(), true, false, nullptr,
                                 false, new CountedUserData(deleted), false);
    EXPECT_EQ(Run(thread), 0u);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadFile(root / "to" / "a.kza"), "archive");
}

TEST_F(ThreadFileOperationTest, SelfDeletingThreadIsNotNamedInItsMessage)
{
    const fs::path source = root / "from" / "a.kza";
    WriteOperationFile(source, "archive");
    auto* thread = new CVThreadFileOperation(hwnd, source.wstring(), (root / "to" / "a.kza").wstring(), true, true,
                                             nullptr, true, nullptr, false);
    ASSERT_TRUE(thread->Start(nullptr));
    ASSERT_TRUE(kez::test::WaitUntil([&] { return target->PendingCount() == 1; }));
    target->DeliverAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]->m_pThread, nullptr);
    EXPECT_FALSE(messages[0]->m_bFailed);
}

TEST(ThreadFileOperation, CannotBeAbortedOnThisSystem)
{
    EXPECT_FALSE(CVThreadFileOperation::CanBeAborted());
}

} // namespace
