/*
 * Exports the manager's registry settings to a file or a server table and imports them again,
 * checking bytes, registry trees, message boxes and leftover files. An import has two stages:
 * accepted settings go into a pending file, and a later call applies that file to the registry and
 * removes it. One fixture logs in and registers its connection, because the table functions find
 * it by id; the other needs no server and builds its own settings files. In both, answers to
 * message boxes must be queued before the call that asks, and a fake shell stands in for the
 * application.
 */
#include "ServersTestSupport.h"

#include "base/abstractdata/RowKezUserSettings.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/singles/KnownFolders.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/platform/win/Registry.h"
#include "base/platform/win/SafeFile.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ManagerProfileShell.h"
#include "base/servers/ManagerProfileUtility.h"
#include "base/servers/ProfileExportTempFile.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VRegistryExportImport.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

using namespace kez::test::servers;
using kez::utils::ToUtf8;
namespace fs = std::filesystem;

// Both fixtures delete this whole tree in TearDown, so values written below it do not reach the
// next test.
const wchar_t* const kSettingsKey = L"SOFTWARE\\talmo\\kez|db\\manager";

// Stands in for the application while it lives: the constructor installs it and keeps the shell it
// replaced, the destructor puts that one back. Nested instances therefore have to go in reverse
// order of creation.
class FakeProfileShell : public IManagerProfileShell
{
public:
    FakeProfileShell() { m_previous = KezServers::SetManagerProfileShell(this); }
    ~FakeProfileShell() override { KezServers::SetManagerProfileShell(m_previous); }

    bool HasLayoutManager() const override { return m_hasLayoutManager; }
    // Matches the "Editing" layout key that FillSettings writes. Together with the locked state
    // below, an export that saves the layout in force is recorded as "Editing locked".
    std::wstring GetCurrentLayoutName() const override { return L"Editing"; }
    bool IsCurrentLayoutLocked() const override { return true; }
    bool SetCurrentLayout(const std::wstring& name, bool locked) override
    {
        m_layouts.push_back(name + (locked ? L" locked" : L" open"));
        return true;
    }
    // Counts the request and returns, so a test can go on after an accepted restart.
    void ExitApplication() override { ++m_exits; }

    // Public so that a test can switch it off for one call and play a shell that has no layout
    // manager yet.
    bool m_hasLayoutManager = true;
    std::vector<std::wstring> m_layouts;
    int m_exits = 0;

private:
    IManagerProfileShell* m_previous = nullptr;
};

// Creates the key with any missing parents, or opens it if it exists. A failed ASSERT leaves only
// this helper; the calling test goes on with its failure recorded.
void SetDword(const std::wstring& subKey, const wchar_t* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The length comes from the string's size and not from a terminator, so zero bytes inside the
// value are stored too.
void SetBinary(const std::wstring& subKey, const wchar_t* name, const std::string& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void FillSettings()
{
    SetDword(kSettingsKey, L"Version", 7);
    SetDword(std::wstring(kSettingsKey) + L"\\Layouts\\Editing", L"Locked", 1);
    // The explicit length of 5 keeps what follows the zero byte; without it the string would end
    // after one byte. The two quote characters make the value one that careless text handling
    // would damage.
    SetBinary(std::wstring(kSettingsKey) + L"\\Layouts\\Editing", L"State", std::string("\x01\x00\xff'\"", 5));
}

// Compares two trees node by node and then descends into the subkeys. Values and subkeys are
// matched by position, so the same entries in another order count as a difference.
void ExpectSameTree(const SRegistryKeyNode& expected, const SRegistryKeyNode& actual)
{
    EXPECT_EQ(actual.name, expected.name);
    // Has to be an ASSERT: the loop below indexes both lists with the expected size and would run
    // past a shorter one.
    ASSERT_EQ(actual.values.size(), expected.values.size()) << ToUtf8(expected.name);
    for (std::size_t i = 0; i < expected.values.size(); ++i) {
        EXPECT_EQ(actual.values[i].name, expected.values[i].name);
        EXPECT_EQ(actual.values[i].type, expected.values[i].type);
        EXPECT_EQ(actual.values[i].text, expected.values[i].text);
    }
    ASSERT_EQ(actual.subKeys.size(), expected.subKeys.size()) << ToUtf8(expected.name);
    for (std::size_t i = 0; i < expected.subKeys.size(); ++i)
        ExpectSameTree(expected.subKeys[i], actual.subKeys[i]);
}

// Reads the settings afresh at each call, so a comparison sees the registry as it is at that
// moment. A failed read is recorded and the tree is returned as far as it was filled.
SRegistryKeyNode RegistryTree()
{
    SRegistryKeyNode tree;
    EXPECT_TRUE(CVRegistryExportImport::ReadRegistryTree(HKEY_CURRENT_USER, CVRegistryExportImport::kBasePath,
                                                         L"manager", tree));
    return tree;
}

SRegistryKeyNode FileTree(const fs::path& file)
{
    SRegistryKeyNode tree;
    EXPECT_TRUE(CVRegistryExportImport::ReadSettingsFile(kez::utils::FromUtf8(file.string()), "manager", tree));
    return tree;
}

// The export folders left in the private temp folder.
std::size_t LeftoverExportFolders()
{
    std::size_t count = 0;
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields an empty loop and a count
    // of 0 instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(KezSingles::GetPrivateTempFolder(), error)) {
        // Searching backwards from position 0 can match only at the very start, so this is a plain
        // prefix test.
        if (entry.path().filename().string().rfind(CProfileExportTempFile::kFolderPrefix, 0) == 0)
            ++count;
    }
    return count;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Drops the file type and keeps the permission bits: 0100600 for a regular file becomes 0600.
    return info.st_mode & 07777;
}

// Copies by iterators, so zero bytes survive; Text does the same in the other direction.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string Text(const std::vector<unsigned char>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

class ManagerProfileUtilityTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        const std::string computer = ToUtf8(GetLocalComputerName());
        // Gives localhost and this computer's own name fixed addresses, so the tests do not depend
        // on how the machine resolves names. The resolver replaced here is kept for TearDown.
        m_previousResolver = kez::win::NameResolution::Install(
            std::make_shared<kez::win::NameResolutionTable>(std::vector<kez::win::NameResolutionTable::SHost>{
                {"localhost", {"127.0.0.1"}, {}}, {computer, {"10.1.2.99"}, {}}}));
        // Emptied before the registration, so entries left by earlier tests cannot meet this
        // connection in the shared table.
        ClearTable();
        m_server = LoggedInConnection();
        m_id = CKezDbServers::GetInstance()->RegisterServer(m_server.get());
        // An id of 0 means the registration failed; the tests address the connection by this id,
        // so going on would be pointless.
        ASSERT_NE(m_id, 0);
        m_pools = std::make_unique<FakePools>(4, 2);
        FillSettings();
        m_folder = kez::test::TestEnvironment::MakeTempDir("profile");
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the pools go while the connection is still
        // registered.
        m_pools.reset();
        // The name is asked of the connection itself, so this has to come before the reset below.
        CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(m_server.get()));
        m_server.reset();
        CKezDbServers::Instance(CKezDbServers::eDelete);
        ClearTable();
        kez::win::NameResolution::Install(m_previousResolver);
        // Undoes FillSettings, and with it whatever else a test put below the key.
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        ServerFixture::TearDown();
    }

    static void ClearTable()
    {
        // The table is shared by the process, so its lock is held until the clearing is done.
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().Clear();
    }

    // The Application column of every row of the table, read on the login connection.
    std::vector<std::string> StoredApplications()
    {
        std::vector<std::string> applications;
        CVDBEngine engine(m_server.get());
        CVDBResult result;
        EXPECT_EQ(engine.ExecuteRQLStatementAndGetDBResult("SELECT [Application] FROM [kez_UserSettings]", result), 1)
            << engine.ErrorToString();
        for (const CVDBRow& row : result) {
            // An empty row or a null column is listed as an empty text, so the row still counts
            // and an unexpected one shows up in the comparison.
            const char* text = row.empty() ? nullptr : row.front().GetString();
            applications.push_back(text ? text : "");
        }
        return applications;
    }

    kez::test::MessageBoxResponder m_boxes;
    // Hides the m_shell of ServerFixture, which records log rows; in this fixture the name means
    // the fake profile shell.
    FakeProfileShell m_shell;
    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
    std::unique_ptr<CKezDbServer> m_server;
    std::uint16_t m_id = 0;
    std::unique_ptr<FakePools> m_pools;
    fs::path m_folder;
};

TEST_F(ManagerProfileUtilityTest, AProfileStoredOnTheServerReadsBackAsTheRegistry)
{
    ASSERT_TRUE(CManagerProfileUtility::ExportToUserTable(m_id, L"Workstation 7", L"alice"));
    // One entry, so the layout was set exactly once, with the name and the lock state that the
    // shell reported.
    EXPECT_EQ(m_shell.m_layouts, std::vector<std::wstring>{L"Editing locked"}) << "the layout in force is saved";

    std::vector<unsigned char> buffer;
    std::size_t size = 0;
    ASSERT_TRUE(CManagerProfileUtility::ImportUserTableIntoBuf(m_id, buffer, size));
    EXPECT_EQ(size, buffer.size());
    const fs::path file = m_folder / "read-back.kqzms";
    // The tree and header readers take a path, so the bytes from the table go through a file
    // before they can be compared.
    ASSERT_TRUE(CManagerProfileUtility::WriteBufIntoFile(kez::utils::FromUtf8(file.string()), buffer.data(), size));

    ExpectSameTree(RegistryTree(), FileTree(file));
    std::wstring computer;
    std::wstring user;
    // The two names given to the export travel in the file's header, outside the registry tree
    // that was compared above.
    EXPECT_EQ(CVRegistryExportImport::ReadSettingsFileHeader(kez::utils::FromUtf8(file.string()), &computer, &user), 0);
    EXPECT_EQ(computer, L"Workstation 7");
    EXPECT_EQ(user, L"alice");
    EXPECT_EQ(LeftoverExportFolders(), 0u);
    // Every session the export and the import borrowed for this id has been given back.
    EXPECT_FALSE(m_pools->m_execute.IsAnySessionInUse(m_id, nullptr, false, CVExecuteSessions::eInUseAll));
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(ManagerProfileUtilityTest, TheFirstExportInsertsTheRowAndTheNextUpdatesIt)
{
    // Names with quotes must stay literals: each keeps a row of its own, stored as written.
    const std::vector<std::wstring> applications = {
        CManagerProfileUtility::GetTableApplicationName(),
        L"O'Brien's Manager",
        L"x') OR ('1'='1",
        L"Kez QZ Manager' OR Application <> '",
    };
    // Grows by one name per round and is compared with the whole column, so a lost, doubled or
    // altered name of an earlier round is noticed as well.
    std::vector<std::string> expected;
    for (const std::wstring& application : applications) {
        SCOPED_TRACE(ToUtf8(application));
        std::vector<unsigned char> buffer;
        std::size_t size = 0;
        // From the second round on the table already holds rows. If the quotes in a name ended the
        // literal, a condition such as '1'='1' would find one of them and this import would
        // succeed.
        EXPECT_FALSE(CManagerProfileUtility::ImportUserTableIntoBuf(m_id, buffer, size, application)) << "no row yet";

        const std::vector<unsigned char> first = Bytes("first profile of " + ToUtf8(application));
        ASSERT_TRUE(CManagerProfileUtility::ExportBufIntoUserTable(m_id, first.data(), first.size(), application));
        expected.push_back(ToUtf8(application));
        EXPECT_EQ(StoredApplications(), expected);
        ASSERT_TRUE(CManagerProfileUtility::ImportUserTableIntoBuf(m_id, buffer, size, application));
        EXPECT_EQ(Text(buffer), Text(first));

        // The count is 6 + 1 + 7 = 14: the zero byte in the middle must neither end the stored
        // value nor be dropped on the way back.
        const std::vector<unsigned char> second = Bytes(std::string("second\0profile", 14));
        ASSERT_TRUE(CManagerProfileUtility::ExportBufIntoUserTable(m_id, second.data(), second.size(), application));
        EXPECT_EQ(StoredApplications(), expected) << "updated, not inserted again";
        ASSERT_TRUE(CManagerProfileUtility::ImportUserTableIntoBuf(m_id, buffer, size, application));
        EXPECT_EQ(Text(buffer), Text(second));
    }
    std::vector<unsigned char> buffer;
    std::size_t size = 0;
    // Leaves out the application, so the default name has to lead to the row written in the first
    // round.
    ASSERT_TRUE(CManagerProfileUtility::ImportUserTableIntoBuf(m_id, buffer, size));
    EXPECT_EQ(Text(buffer), std::string("second\0profile", 14)) << "the others' updates left this row alone";
}

// One way to make an export fail. The run function returns the export's own result and has to undo
// whatever it changed, since the steps share one fixture.
struct SFailingStep
{
    const char* name;
    std::function<bool(const fs::path& target)> run;
    const wchar_t* box; // the one box shown, or null
};

TEST_F(ManagerProfileUtilityTest, AFailingStepReportsFailureAndLeavesNoTemporaryFile)
{
    const auto toFile = [](const fs::path& target) {
        return CManagerProfileUtility::ExportToFile(kez::utils::FromUtf8(target.string()), L"pc", L"bob");
    };
    const std::vector<SFailingStep> steps = {
        {"no layout manager yet",
         [&](const fs::path& target) {
             m_shell.m_hasLayoutManager = false;
             const bool result = toFile(target);
             // Restored before returning, because the later steps need an export that gets past
             // this check.
             m_shell.m_hasLayoutManager = true;
             return result;
         },
         nullptr},
        {"target folder missing", [&](const fs::path& target) { return toFile(target.parent_path() / "no" / "x"); },
         nullptr},
        {"disk full",
         [&](const fs::path& target) {
             // Makes the file write fail with "no space left". The plan outlives the call, so it
             // is cleared again right after it.
             kez::win::SafeFile::SetFaultPlan(kez::win::SafeFile::FaultPlan{100, false, ENOSPC});
             const bool result = toFile(target);
             kez::win::SafeFile::SetFaultPlan(std::nullopt);
             return result;
         },
         nullptr},
        {"server not connected",
         [&](const fs::path&) { return CManagerProfileUtility::ExportToUserTable(77, L"pc", L"bob"); },
         CManagerProfileUtility::kServerNotAvailableText},
    };
    for (const SFailingStep& step : steps) {
        SCOPED_TRACE(step.name);
        m_boxes.Clear();
        const fs::path target = m_folder / (std::string(step.name) + ".kqzms");
        EXPECT_FALSE(step.run(target));
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(LeftoverExportFolders(), 0u);
        // An ASSERT, because the text of the last box may be read only if there was one.
        ASSERT_EQ(m_boxes.Count(), step.box ? 1u : 0u);
        if (step.box != nullptr) {
            EXPECT_EQ(m_boxes.Last().text, step.box);
        }
    }
    // None of the failing exports got as far as inserting a row.
    EXPECT_EQ(StoredApplications(), std::vector<std::string>{});
}

TEST_F(ManagerProfileUtilityTest, AnExportToAFileIsTheRegistryAndOnlyTheUserMayReadIt)
{
    const fs::path target = m_folder / "settings.kqzms";
    {
        // The inner block closes the stream, so the old content is on disk before the export
        // replaces it.
        std::ofstream old(target);
        old << "older export";
    }
    ASSERT_TRUE(CManagerProfileUtility::ExportToFile(kez::utils::FromUtf8(target.string()), L"pc", L"bob"));
    ExpectSameTree(RegistryTree(), FileTree(target));
    // The older file was created with the stream's default mode; the exported settings must not
    // take that over and are readable and writable by their owner alone.
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(LeftoverExportFolders(), 0u);
}

TEST_F(ManagerProfileUtilityTest, AnImportFromTheTableAsksFirstAndThenWritesThePendingFile)
{
    std::wstring pending;
    // Only names the pending file and does not create it, as the check after the declined question
    // shows.
    ASSERT_TRUE(CManagerProfileUtility::GetTempFileToImportFrom(pending));
    ASSERT_TRUE(CManagerProfileUtility::ExportToUserTable(m_id, L"pc", L"alice"));
    std::vector<unsigned char> stored;
    std::size_t size = 0;
    ASSERT_TRUE(CManagerProfileUtility::ImportUserTableIntoBuf(m_id, stored, size));

    // Declining the overwrite question ends the import with false, before anything is written.
    m_boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(CManagerProfileUtility::PrepareImportFromUserTable(m_id));
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text,
              L"All registry entries that are 'Kez QZ Manager' related will be overwritten!\n\nContinue anyway?");
    // MB_DEFBUTTON2 preselects No, so pressing Enter without reading does not overwrite the
    // settings.
    EXPECT_EQ(m_boxes.Last().type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SYSTEMMODAL);
    EXPECT_FALSE(fs::exists(ToUtf8(pending)));

    // The first answer accepts the overwriting, the second declines the restart. The result is
    // still true, because the pending file is in place and waits for the next start.
    m_boxes.QueueAnswers({IDYES, IDNO});
    EXPECT_TRUE(CManagerProfileUtility::PrepareImportFromUserTable(m_id));
    // The responder was not cleared in between: one box from the declined attempt plus two from
    // this one.
    EXPECT_EQ(m_boxes.Count(), 3u);
    EXPECT_EQ(m_shell.m_exits, 0) << "the restart was declined";
    std::vector<unsigned char> written;
    ASSERT_TRUE(CManagerProfileUtility::LoadFileIntoBuf(pending, written, size));
    EXPECT_EQ(Text(written), Text(stored));
    // This fixture's TearDown does not touch the pending file, and a leftover would look like an
    // import waiting to be applied.
    fs::remove(ToUtf8(pending));
}

TEST(ProfileExportTempFileTest, LivesInAPrivateFolderThatGoesWithIt)
{
    fs::path folder;
    {
        // The inner block ends the object's life while the test goes on, so the removal of the
        // folder and the file in it can be seen from outside.
        CProfileExportTempFile temp(CManagerProfileUtility::kTempFileName);
        ASSERT_TRUE(temp.IsValid());
        folder = fs::path(ToUtf8(temp.GetFolder()));
        EXPECT_EQ(folder.parent_path(), KezSingles::GetPrivateTempFolder());
        // Only the owner may enter the folder, which also shields the file inside, whatever mode
        // that file is created with.
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(fs::path(ToUtf8(temp.GetPath())).filename(), "VQZManagerPreferencesToImport.tmp");
        std::ofstream(ToUtf8(temp.GetPath())) << "settings";
        CProfileExportTempFile other(CManagerProfileUtility::kTempFileName);
        EXPECT_NE(other.GetFolder(), temp.GetFolder()) << "two exports never share a file";
    }
    EXPECT_FALSE(fs::exists(folder));
    // A name with a slash would point below the private folder, so the object declares itself
    // invalid.
    EXPECT_FALSE(CProfileExportTempFile(L"a/b").IsValid());
}

// ---- The import stages and the file helpers, without a server ----

class ManagerProfileImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        m_folder = kez::test::TestEnvironment::MakeTempDir("import");
        ASSERT_TRUE(CManagerProfileUtility::GetTempFileToImportFrom(m_pending));
        // A pending file left by an earlier run would spoil the checks that a refused import
        // writes none.
        fs::remove(ToUtf8(m_pending));
    }
    void TearDown() override
    {
        fs::remove(ToUtf8(m_pending));
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    }

    // A settings file of the registry's tree; user and time as the header should carry them.
    std::wstring SettingsFile(const char* name, const std::wstring& user, bool withTime)
    {
        SRegistryKeyNode tree;
        tree.name = L"manager";
        // The value that the accepted import must finally bring into the registry as the number
        // 42.
        tree.values.push_back({L"Imported", REG_DWORD, "42"});
        const fs::path file = m_folder / name;
        const std::uint64_t time = 1700000000;
        EXPECT_TRUE(CVRegistryExportImport::WriteSettingsFile(kez::utils::FromUtf8(file.string()), L"Studio PC",
                                                              L"placeholder", &time, tree));
        // The writer always names a user and a time; older files may lack both.
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Replaces the first occurrence and fails the test if there is none, so a changed header
        // format is noticed here and not as a puzzling question text later. The ASSERT leaves only
        // the lambda.
        const auto replace = [&](const std::string& from, const std::string& to) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        };
        // An empty user leaves the attribute in place with nothing in it, whereas a missing time
        // removes its attribute altogether.
        replace("User=\"placeholder\"", "User=\"" + ToUtf8(user) + "\"");
        if (!withTime)
            replace(" Time=\"1700000000\"", "");
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the path is handed out.
        std::ofstream(file, std::ios::trunc) << text;
        return kez::utils::FromUtf8(file.string());
    }

    kez::test::MessageBoxResponder m_boxes;
    FakeProfileShell m_shell;
    fs::path m_folder;
    std::wstring m_pending;
};

// One header variant and the wording it must lead to in the import question.
struct SQuestionCase
{
    const char* name;
    const wchar_t* user;
    bool withTime;
    const wchar_t* origin; // the question's text between the first line and its ending
};

TEST_F(ManagerProfileImportTest, TheQuestionNamesWhatTheHeaderHolds)
{
    const std::vector<SQuestionCase> cases = {
        {"user and time", L"alice", true, L"from user 'alice' on computer 'Studio PC' exported at "},
        {"no user", L"", true, L"from computer 'Studio PC' exported at "},
        {"no time", L"alice", false, L"from user 'alice' on computer 'Studio PC'."},
    };
    for (const SQuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        m_boxes.QueueAnswer(IDNO);
        EXPECT_FALSE(CManagerProfileUtility::PrepareImportFromFile(SettingsFile("question.kqzms", c.user, c.withTime)));
        ASSERT_EQ(m_boxes.Count(), 1u);
        const kez::test::MessageBoxResponder::Box box = m_boxes.Last();
        EXPECT_EQ(box.type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SYSTEMMODAL);
        const std::wstring head = L"You are about to import the 'Kez QZ Manager' settings\n";
        // Position 0 is the only acceptable hit, so the text has to begin with this line; the next
        // check then compares what follows directly after it.
        ASSERT_EQ(box.text.rfind(head, 0), 0u) << ToUtf8(box.text);
        EXPECT_EQ(box.text.compare(head.size(), std::wcslen(c.origin), c.origin), 0) << ToUtf8(box.text);
        // The text between the origin and this ending, which is the formatted time, is not
        // compared. Without a time the full stop ends the origin and starts this ending at once.
        EXPECT_NE(box.text.find(L".\n\nAll registry entries that are 'Kez QZ Manager' related will be "
                                L"overwritten!\n\nContinue anyway?"),
                  std::wstring::npos);
        // Works both ways: the words must appear with a time and must be missing without one.
        EXPECT_EQ(box.text.find(L"exported at") != std::wstring::npos, c.withTime);
        EXPECT_FALSE(fs::exists(ToUtf8(m_pending)));
    }
}

TEST_F(ManagerProfileImportTest, AnAcceptedImportIsAppliedAtTheNextStartAndThenRemoved)
{
    const std::wstring source = SettingsFile("accepted.kqzms", L"alice", true);
    // Yes to overwriting, then Yes to exiting; the exit reaches the fake shell and is only
    // counted.
    m_boxes.QueueAnswers({IDYES, IDYES});
    ASSERT_TRUE(CManagerProfileUtility::PrepareImportFromFile(source));
    ASSERT_EQ(m_boxes.Count(), 2u);
    EXPECT_EQ(m_boxes.Last().text,
              L"The imported settings will only get applied after a restart of the 'Kez QZ Manager'.\n\nShould the "
              L"'Kez QZ Manager' automatically exit now?\n\n\tNote: You have to manually start the 'Kez QZ Manager'.");
    EXPECT_EQ(m_shell.m_exits, 1);
    // The pending file holds the same settings as an export, so it too is restricted to its owner.
    EXPECT_EQ(ModeOf(ToUtf8(m_pending)), 0600u);

    // Declining the first question leaves the pending file as it is.
    const std::string pendingBytes = [&] {
        std::ifstream in(ToUtf8(m_pending), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    m_boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(CManagerProfileUtility::PrepareImportFromFile(SettingsFile("other.kqzms", L"bob", false)));
    std::vector<unsigned char> now;
    std::size_t size = 0;
    ASSERT_TRUE(CManagerProfileUtility::LoadFileIntoBuf(m_pending, now, size));
    EXPECT_EQ(Text(now), pendingBytes);

    std::wstring path;
    ASSERT_TRUE(CManagerProfileUtility::ExistsTempFileToImportFrom(path));
    EXPECT_EQ(path, m_pending);
    // Plays the next start: the pending file is applied to the registry and, having succeeded,
    // deleted. A second start would find nothing to do.
    ASSERT_TRUE(CManagerProfileUtility::FinishImport(path));
    EXPECT_FALSE(fs::exists(ToUtf8(m_pending)));
    EXPECT_FALSE(CManagerProfileUtility::ExistsTempFileToImportFrom(path));
    EXPECT_EQ(path, m_pending) << "the path is set in every case";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 0;
    // Read and written by the query: it must hold the buffer's size on the way in.
    DWORD length = sizeof(value);
    EXPECT_EQ(RegQueryValueExW(key, L"Imported", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &length),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The text "42" from SettingsFile has passed through the settings file and the pending file
    // and arrives as a DWORD.
    EXPECT_EQ(value, 42u);
}

TEST_F(ManagerProfileImportTest, FilesThatAreNotSettingsAreRefusedAndARefusedImportStays)
{
    const fs::path junk = m_folder / "junk.kqzms";
    std::ofstream(junk) << "<not-settings/>";
    EXPECT_FALSE(CManagerProfileUtility::PrepareImportFromFile(kez::utils::FromUtf8(junk.string())));
    // A single box means that the file was refused before the overwrite question was asked.
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text, L"The file '" + kez::utils::FromUtf8(junk.string()) +
                                       L"' is not a valid 'Kez QZ Manager' settings file!\n\nSettings cannot be "
                                       L"imported from it!");
    EXPECT_EQ(m_boxes.Last().type, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    EXPECT_FALSE(fs::exists(ToUtf8(m_pending)));

    // Put in place directly, as the first stage would have refused such a file, so that the second
    // stage meets content it cannot parse.
    std::ofstream(ToUtf8(m_pending)) << "<broken";
    std::wstring path;
    ASSERT_TRUE(CManagerProfileUtility::ExistsTempFileToImportFrom(path));
    EXPECT_FALSE(CManagerProfileUtility::FinishImport(path));
    EXPECT_TRUE(fs::exists(ToUtf8(m_pending))) << "tried again at the next start";
}

TEST_F(ManagerProfileImportTest, ANewerFileOrAFailedCopyIsReportedAndNothingIsOffered)
{
    const std::wstring newer = SettingsFile("newer.kqzms", L"alice", true);
    {
        std::ifstream in(ToUtf8(newer));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = text.find("Version=\"");
        ASSERT_NE(at, std::string::npos);
        // The 9 is the length of Version=" up to and including the quote. With a hit at 10 and the
        // closing quote at 22 the value starts at 19 and has 22 - 10 - 9 = 3 characters, which are
        // replaced.
        const std::size_t end = text.find('"', at + 9);
        text.replace(at + 9, end - at - 9, "99.0.0.0");
        std::ofstream(ToUtf8(newer), std::ios::trunc) << text;
    }
    EXPECT_FALSE(CManagerProfileUtility::PrepareImportFromFile(newer));
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Last().text,
              L"The file '" + newer +
                  L"' is a valid 'Kez QZ Manager' settings file,\nbut it has been exported with a newer version of "
                  L"the 'Kez QZ Manager'!\n\nTo be able to import the settings from it,\nplease update this 'Kez QZ "
                  L"Manager' to the latest version first!");

    // Resets the count, so the 2 expected below are the overwrite question and the error message
    // of this attempt alone.
    m_boxes.Clear();
    m_boxes.QueueAnswer(IDYES);
    const std::wstring full = SettingsFile("full.kqzms", L"alice", true);
    // The copy into the pending file breaks off, although the question was answered with Yes. The
    // source file is written before the plan is set, as its writing could fail too.
    kez::win::SafeFile::SetFaultPlan(kez::win::SafeFile::FaultPlan{10, false, ENOSPC});
    EXPECT_FALSE(CManagerProfileUtility::PrepareImportFromFile(full));
    kez::win::SafeFile::SetFaultPlan(std::nullopt);
    ASSERT_EQ(m_boxes.Count(), 2u) << "no restart is offered";
    EXPECT_EQ(m_boxes.Last().text, L"Importing 'Kez QZ Manager' settings failed,\n because it was not possible to "
                                   L"write them to the temporary file\n'" +
                                       m_pending + L"'.\n\nThe error message is:\n\n" +
                                       kez::utils::FromUtf8(std::strerror(ENOSPC)));
    // Part of a file must not stay behind, since the next start would take it for an import to
    // apply.
    EXPECT_FALSE(fs::exists(ToUtf8(m_pending)));
    EXPECT_EQ(m_shell.m_exits, 0);
}

// One call with its limit and its request for a closing zero byte; the expected text includes that
// byte, because the reported size counts it.
struct SLoadCase
{
    // Negative reads the whole file, 0 reads nothing and still succeeds, and a limit beyond the
    // end gives what is there: 100 yields the 7 bytes.
    std::int64_t limit;
    bool nul;
    std::string expected;
};

TEST_F(ManagerProfileImportTest, LoadFileIntoBufHonoursTheLimitAndTheNul)
{
    const std::wstring file = kez::utils::FromUtf8((m_folder / "bytes.bin").string());
    const std::string bytes("abc\0def", 7);
    ASSERT_TRUE(CManagerProfileUtility::WriteBufIntoFile(file, Bytes(bytes).data(), bytes.size()));
    // The zero byte comes on top of the limit: 3 with it gives "abc" plus one byte, so a size of
    // 4. The zero byte that is part of the file is ordinary content and does not stop the reading.
    const std::vector<SLoadCase> cases = {
        {-1, false, bytes}, {-1, true, bytes + std::string(1, '\0')},
        {3, false, "abc"},  {3, true, std::string("abc\0", 4)},
        {0, false, ""},     {100, false, bytes},
    };
    for (const SLoadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.nul);
        std::vector<unsigned char> buffer;
        // Starts at a value that no case expects, so a size the call failed to set would be
        // noticed.
        std::size_t size = 99;
        ASSERT_TRUE(CManagerProfileUtility::LoadFileIntoBuf(file, buffer, size, c.limit, c.nul));
        EXPECT_EQ(size, c.expected.size());
        EXPECT_EQ(Text(buffer), c.expected);
    }
    std::vector<unsigned char> buffer;
    std::size_t size = 99;
    EXPECT_FALSE(CManagerProfileUtility::LoadFileIntoBuf(file + L".missing", buffer, size));
    // A failed load sets the size to 0, so a caller that overlooks the result does not work with
    // an old size.
    EXPECT_EQ(size, 0u);
}

TEST_F(ManagerProfileImportTest, WriteBufIntoFileFailsCleanly)
{
    const std::wstring file = kez::utils::FromUtf8((m_folder / "kept.bin").string());
    ASSERT_TRUE(CManagerProfileUtility::WriteBufIntoFile(file, Bytes("old").data(), 3));
    // Lets the write break off before the 5 bytes of "newer" are complete.
    kez::win::SafeFile::SetFaultPlan(kez::win::SafeFile::FaultPlan{2, false, ENOSPC});
    int error = 0;
    EXPECT_FALSE(CManagerProfileUtility::WriteBufIntoFile(file, Bytes("newer").data(), 5, &error));
    kez::win::SafeFile::SetFaultPlan(std::nullopt);
    EXPECT_EQ(error, ENOSPC);
    std::vector<unsigned char> buffer;
    std::size_t size = 0;
    ASSERT_TRUE(CManagerProfileUtility::LoadFileIntoBuf(file, buffer, size));
    EXPECT_EQ(Text(buffer), "old") << "a short write leaves the old file";
    std::size_t files = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(m_folder))
        ++files;
    // The folder holds kept.bin and nothing else, so whatever the failed attempt wrote has been
    // removed.
    EXPECT_EQ(files, 1u) << "no temporary file stays";

    // A null buffer is refused and reported as an error. The count of 1 also shows that the full
    // disk above made no such report: it came back through the error argument alone.
    EXPECT_FALSE(CManagerProfileUtility::WriteBufIntoFile(file, nullptr, 0));
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
}

} // namespace
