// An import killed midway: a child process imports into a server of this test's naming root and
// is killed at a row it reports; the server stays sound, every entry old or new, and the dead
// import's marker is stale.

#include "KillChildPipe.h"
#include "TavikImporterFixture.h"
#include "support/PeerProcess.h"

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace kez::tavik::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kRootVariable = "KEZ_TAVIK_KILL_NAMING_ROOT";
constexpr const char* kServerVariable = "KEZ_TAVIK_KILL_SERVER";
constexpr const char* kSourceVariable = "KEZ_TAVIK_KILL_SOURCE";
constexpr auto kChildTimeout = 30s;

std::wstring Destination(const std::string& server)
{
    return L"Server=LOCALHOST;Port=19396;User Id=Administrator;Database=" + kez::win::Utf8ToWide(server) + L";";
}

// The child: imports the source into the server on a session of its own, reports each row
// as "row <n>" and goes on only when told; the parent kills it.
TEST(TavikImporterKillChild, Run)
{
    const char* root = std::getenv(kRootVariable);
    if (root == nullptr)
        GTEST_SKIP() << "runs only as the child of the kill test";
    const kez::test::TestServerRoot engineSettings("kill-child");
    ::setenv("KEZ_NAMING_ROOT", root, 1);
    const std::string server = std::getenv(kServerVariable);
    CKezDbI session;
    if (!session.OpenServerAny(server.c_str(), "LOCALHOST", kez::test::kPort) ||
        !session.Login("Administrator", kez::test::kAdminPassword)) {
        Say("failed to log in: " + std::string(session.GetLastErrorStr()));
        std::_Exit(1);
    }
    CTestSessionSource sessions;
    sessions.Add(kez::win::Utf8ToWide(server), session);
    SetSessionSource(&sessions);

    SImporterSettingsNative settings(L"Tavik kill test");
    settings.strDestinationConnection = Destination(server);
    settings.strSourceConnection = SqliteOdbcConnection(std::getenv(kSourceVariable));
    settings.iSourceKind = eSourceDatabase;
    IImporter::SCallbacks callbacks;
    callbacks.pfnProgress = [](EProgressInfo kind, const IImporter::SProgressData& data, void* context) {
        if (kind == eProgressRollback || data.iCurrent == 0)
            return;
        auto* rows = static_cast<std::int64_t*>(context);
        Say("row " + std::to_string(++*rows));
        AwaitGo();
    };
    std::int64_t rows = 0;
    IImporter importer(callbacks, &rows);
    const EImportTestError init = importer.Init(settings, false);
    if (init != eImportReady) {
        Say("failed Init: " + std::to_string(init));
        std::_Exit(1);
    }
    Say("finished " + std::to_string(importer.Import()));
    std::_Exit(0);
}

template <class Key> std::string KeyText(const Key& key)
{
    return std::to_string(key);
}
std::string KeyText(const std::string& key)
{
    return key;
}
std::string KeyText(const std::pair<std::int32_t, std::int32_t>& key)
{
    return std::to_string(key.first) + "/" + std::to_string(key.second);
}

// Each entry of actual equals its value in older or in newer.
template <class Map> void ExpectOldOrNew(const char* table, const Map& actual, const Map& older, const Map& newer)
{
    for (const auto& [key, row] : actual) {
        const auto old = older.find(key);
        const auto fresh = newer.find(key);
        EXPECT_TRUE((old != older.end() && old->second == row) || (fresh != newer.end() && fresh->second == row))
            << table << " " << KeyText(key) << " is neither its old nor its new entry";
    }
}

template <class Map> std::int64_t MissingFrom(const Map& older, const Map& newer)
{
    std::int64_t missing = 0;
    for (const auto& [key, row] : older)
        missing += newer.contains(key) ? 0 : 1;
    return missing;
}

class TavikImporterKill : public TavikImporterFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TavikImporterFixture::SetUp());
        m_older = m_file;
        // The newer source: four more elements, three dropped with their links, two renamed,
        // a kind renamed, a sequence dropped and one moved on.
        m_newer = m_dir / "newer.db";
        m_file = m_newer;
        m_spec.elements = 16;
        ASSERT_NO_FATAL_FAILURE(WriteSource());
        ASSERT_NO_FATAL_FAILURE(
            ChangeSource("DELETE FROM TVK_ELEMENT_LINK WHERE PARENT_ID IN (2, 3, 5) OR CHILD_ID IN (2, 3, 5);"
                         "DELETE FROM TVK_DATA_ELEMENT WHERE ELEMENT_ID IN (2, 3, 5);"
                         "UPDATE TVK_DATA_ELEMENT SET NAME = 'Renamed ' || ELEMENT_ID WHERE ELEMENT_ID IN (7, 8);"
                         "UPDATE TVK_ELEMENT_KIND SET NAME = 'Kind two' WHERE KIND_ID = 2;"
                         "DELETE FROM TVK_SEQUENCE WHERE SEQUENCE_NAME = 'SEQ_1';"
                         "UPDATE TVK_SEQUENCE SET LAST_VALUE = LAST_VALUE + 5;"));
        m_file = m_older;
        // The fixture's server holds the newer content, for comparison.
        SRecorder recorder;
        ASSERT_GE(RunImport(SettingsFor(kServer, m_newer), recorder), 0);
        m_newRows = ReadRows(m_session);
    }

    SImporterSettingsNative SettingsFor(const std::string& server, const std::filesystem::path& source) const
    {
        SImporterSettingsNative settings = Settings();
        settings.strDestinationConnection = Destination(server);
        settings.strSourceConnection = SqliteOdbcConnection(source);
        return settings;
    }

    // "qzserver check" finds the server sound.
    static void ExpectSound(const std::string& server)
    {
        kez::test::PeerProcess tool;
        ASSERT_TRUE(tool.Start({KEZ_QZSERVER_BINARY, "check", server}));
        ASSERT_TRUE(tool.WriteLine(kez::test::kAdminPassword));
        tool.CloseInput();
        std::string line;
        std::string output;
        while (tool.ReadLine(line, kChildTimeout))
            output += line + "\n";
        const int status = tool.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        EXPECT_EQ(output, "Server \"" + server + "\" is sound.\n");
    }

    std::filesystem::path m_older;
    std::filesystem::path m_newer;
    SServerRows m_newRows;
};

TEST_F(TavikImporterKill, KilledImportLeavesOldOrNewEntriesAndAStaleMarker)
{
    CKezDbI session;
    ASSERT_NO_FATAL_FAILURE(OpenServer("KillProbe", session));
    m_sessions.Add(L"KillProbe", session);
    SRecorder probe;
    ASSERT_GE(RunImport(SettingsFor("KillProbe", m_older), probe), 0);
    const SServerRows oldRows = ReadRows(session);
    ASSERT_NE(oldRows, m_newRows);

    // The child reports one row per deletion of the cleaning, then one per source row copied.
    const std::int64_t cleaned =
        MissingFrom(oldRows.kinds, m_newRows.kinds) + MissingFrom(oldRows.elements, m_newRows.elements) +
        MissingFrom(oldRows.links, m_newRows.links) + MissingFrom(oldRows.sequences, m_newRows.sequences);
    const auto total = static_cast<std::int64_t>(cleaned + m_newRows.kinds.size() + m_newRows.elements.size() +
                                                 m_newRows.links.size() + m_newRows.sequences.size());
    ASSERT_GT(cleaned, 3);
    const struct
    {
        const char* name;
        std::int64_t killAt;
    } cases[] = {
        {"cleaning", 2},
        {"copying", cleaned + (total - cleaned) / 2},
        {"near the end", total - 1},
    };
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string server = "Kill" + std::to_string(++index);
        CKezDbI owner;
        ASSERT_NO_FATAL_FAILURE(OpenServer(server.c_str(), owner));
        m_sessions.Add(kez::win::Utf8ToWide(server), owner);
        SRecorder first;
        ASSERT_GE(RunImport(SettingsFor(server, m_older), first), 0);

        kez::test::PeerProcess child;
        ASSERT_TRUE(child.Start({exe, "--gtest_filter=TavikImporterKillChild.Run"},
                                {std::string(kRootVariable) + "=" + m_root.Path().string(),
                                 std::string(kServerVariable) + "=" + server,
                                 std::string(kSourceVariable) + "=" + m_newer.string()}));
        std::int64_t reported = 0;
        std::string line;
        while (reported < c.killAt) {
            ASSERT_TRUE(child.ReadLine(line, kChildTimeout)) << "the child stopped after row " << reported;
            ASSERT_FALSE(line.starts_with("failed") || line.starts_with("finished")) << line;
            if (!line.starts_with("row "))
                continue; // the test framework's own lines
            reported = std::stoll(line.substr(4));
            ASSERT_TRUE(child.WriteLine("go"));
        }
        // Killed while it writes the next row (it waits again after that one).
        const int status = child.Kill();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        ASSERT_NO_FATAL_FAILURE(ExpectSound(server));
        CKezDbI fresh;
        ASSERT_TRUE(fresh.openServer(&owner));
        ASSERT_TRUE(fresh.Login("Administrator", kez::test::kAdminPassword));
        m_sessions.Add(kez::win::Utf8ToWide(server), fresh);
        {
            CServerTables tables(fresh);
            STableContent<SElementKind> kinds;
            STableContent<SDataElement> elements;
            STableContent<SElementLink> links;
            STableContent<SSequence> sequences;
            ASSERT_TRUE(tables.Read(kinds) && tables.Read(elements) && tables.Read(links) && tables.Read(sequences));
            EXPECT_TRUE(kinds.duplicates.empty() && elements.duplicates.empty() && links.duplicates.empty() &&
                        sequences.duplicates.empty());
        }
        const SServerRows rows = ReadRows(fresh);
        ExpectOldOrNew("tvk_ElementKind", rows.kinds, oldRows.kinds, m_newRows.kinds);
        ExpectOldOrNew("tvk_DataElement", rows.elements, oldRows.elements, m_newRows.elements);
        ExpectOldOrNew("tvk_ElementLink", rows.links, oldRows.links, m_newRows.links);
        ExpectOldOrNew("tvk_Sequence", rows.sequences, oldRows.sequences, m_newRows.sequences);

        // The dead child's import is still registered as running; its session is gone.
        CServerTables tables(fresh);
        std::vector<SImportStateRow> states;
        ASSERT_TRUE(tables.ReadImportStates(states));
        CUUID stale;
        for (const auto& state : states)
            if (state.status == eImportStateRunning)
                stale = state.uuid;
        ASSERT_FALSE(stale.IsNull());
        SRecorder recorder;
        IImporter importer(SRecorder::Callbacks(), &recorder);
        EXPECT_EQ(importer.Init(SettingsFor(server, m_newer), false), eAnotherImportRegistered);
        ASSERT_EQ(importer.Init(SettingsFor(server, m_newer), true), eImportReady);
        ASSERT_GE(importer.Import(), 0);
        EXPECT_EQ(ReadRows(fresh), m_newRows);
        states.clear();
        ASSERT_TRUE(tables.ReadImportStates(states));
        int ours = 0;
        for (const auto& state : states) {
            if (state.uuid == stale) {
                EXPECT_EQ(state.status, eImportStateOverruled);
            }
            if (state.sessionId == fresh.GetSessionID()) {
                ++ours;
                EXPECT_EQ(state.status, eImportStateDone);
            }
        }
        EXPECT_EQ(ours, 1);
        m_sessions.Add(kez::win::Utf8ToWide(server), owner);
    }
}

} // namespace
} // namespace kez::tavik::test
