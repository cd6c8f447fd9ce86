#include "base/archives/VDBArchiveForQZM.h"

#include "base/abstractdata/RowLog.h"
#include "base/servers/ServerConnectionShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LoggedRow
{
    std::wstring cause;
    unsigned int level = 0;
    std::wstring server;
    std::wstring application;
    unsigned int session = 0;
};

class RecordingShell : public IServerConnectionShell
{
public:
    RecordingShell() { m_previous = KezServers::SetServerConnectionShell(this); }
    ~RecordingShell() override { KezServers::SetServerConnectionShell(m_previous); }

    bool SendLogRowToMainFrame(CRowLog* row) override
    {
        rows.push_back(
            {row->GetCause(), row->GetEventLevel(), row->GetServer(), row->GetApplication(), row->GetSessionID()});
        delete row;
        return true;
    }
    DBVERSION GetApplicationVersion() const override { return DBVERSION(); }

    std::vector<LoggedRow> rows;

private:
    IServerConnectionShell* m_previous = nullptr;
};

// An entry with a name and, when validated, a UUID the running operation confirmed.
class TestEntry : public CAFileNameBase
{
public:
    TestEntry(std::string name, bool validated, CVDBArchive* archive) : m_name(std::move(name))
    {
        if (validated)
            SetValidatedUuid(CUUID(7));
        SetArchive(archive);
    }
    int GetARObjectType() const noexcept override { return eFileName; }
    const std::string& Name() const noexcept override { return m_name; }
    CUUID GetUuid() const noexcept override { return CUUID(); }
    std::uint16_t GetType() const noexcept override { return 47; }
    CUUID GetFolder() const noexcept override { return CUUID(); }

private:
    std::string m_name;
};

// The adapter with a way to set the library's last error, as a failed write leaves it.
class TestArchive : public CVDBArchiveForQZM
{
public:
    TestArchive() { SetFileName("/srv/archives/Studio Backup.kza"); }
    void SetLastError(int code) { Fail(code, "set by the test"); }
};

class ArchiveAdapterTest : public ::testing::Test
{
protected:
    RecordingShell shell;
    TestArchive archive;
};

TEST_F(ArchiveAdapterTest, LevelFollowsTheWordsOfTheText)
{
    const struct
    {
        const char* text;
        unsigned int level;
    } cases[] = {
        {"unit write FAILED", 8},  {"Error in table", 8},  {"a Warning only", 4},
        {"WARNING: error too", 8}, {"loading entries", 2}, {"", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVDBArchiveForQZM::LevelOfText(c.text), c.level) << c.text;
}

TEST_F(ArchiveAdapterTest, DebugTextsLogNothingWhileDebugOutputIsOff)
{
    archive.OnDebugInfo("read %d entries: failed", 3);
    EXPECT_TRUE(shell.rows.empty());
    EXPECT_FALSE(archive.IsDebugOutput());
}

TEST_F(ArchiveAdapterTest, FileErrorLogsOneTextWithItsLevelAndArchiveName)
{
    const struct
    {
        bool validated;
        std::uint32_t flags;
        const wchar_t* text;
        unsigned int level;
    } cases[] = {
        {false, CVDBArchive::eNotifyWriting, L"error: writing scene.dat", 8},
        {true, CVDBArchive::eNotifyWriting, L"warning: writing scene.dat", 4},
        {false, CVDBArchive::eNotifyLoading, L"error: reading scene.dat", 8},
        {true, CVDBArchive::eNotifyWriting | CVDBArchive::eNotifyFileData, L"warning: reading scene.dat", 4},
    };
    for (const auto& c : cases) {
        shell.rows.clear();
        TestEntry entry("scene.dat", c.validated, &archive);
        EXPECT_EQ(archive.OnFileError(&entry, c.flags), 0u);
        ASSERT_EQ(shell.rows.size(), 1u) << c.text;
        EXPECT_EQ(shell.rows[0].cause, c.text);
        EXPECT_EQ(shell.rows[0].level, c.level);
        EXPECT_EQ(shell.rows[0].server, L"Studio Backup.kza");
        EXPECT_EQ(shell.rows[0].application, L"Studio Backup.kza");
        EXPECT_EQ(shell.rows[0].session, 0u);
        EXPECT_FALSE(archive.IsDebugOutput());
    }
}

TEST_F(ArchiveAdapterTest, RetryOnlyForAWriteThatFailedWithTheRetryError)
{
    const struct
    {
        int lastError;
        std::uint32_t flags;
        std::uint32_t answer;
    } cases[] = {
        {CVDBArchive::eErrRetry, CVDBArchive::eNotifyWriting, CVDBArchive::eNotifyRetry},
        {CVDBArchive::eErrRetry, CVDBArchive::eNotifyLoading, 0},
        {CVDBArchive::eErrRetry, CVDBArchive::eNotifyWriting | CVDBArchive::eNotifyAll, 0},
        {CVDBArchive::eErrInUse, CVDBArchive::eNotifyWriting, 0},
    };
    for (const auto& c : cases) {
        archive.SetLastError(c.lastError);
        TestEntry entry("model.obj", false, &archive);
        EXPECT_EQ(archive.OnFileError(&entry, c.flags), c.answer) << c.lastError << " " << c.flags;
    }
}

TEST_F(ArchiveAdapterTest, EntryNameIsLoggedUnchangedNotReadAsAFormat)
{
    TestEntry entry("100%s done %n", true, &archive);
    archive.OnFileError(&entry, CVDBArchive::eNotifyLoading);
    ASSERT_EQ(shell.rows.size(), 1u);
    EXPECT_EQ(shell.rows[0].cause, L"warning: reading 100%s done %n");
}

TEST_F(ArchiveAdapterTest, NonAsciiNamesBecomeWideTextAsUtf8)
{
    TestEntry entry("Gr\xC3\xBC\xC3\x9F"
                    "e.png",
                    true, &archive);
    archive.OnFileError(&entry, CVDBArchive::eNotifyLoading);
    ASSERT_EQ(shell.rows.size(), 1u);
    EXPECT_EQ(shell.rows[0].cause, L"warning: reading Gr\u00FC\u00DFe.png");
}

} // namespace
