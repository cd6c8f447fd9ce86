#pragma once

// Two embedded servers of a naming root of the case's own, with the administrator logged in on
// each, Tavik data imported into them from SQLite sources written for the case, and the four
// data tables read back by row UUID for comparison.

#include "TavikImporterFixture.h"
#include "base/platform/tavik/TavikDiffExecutor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace kez::tavik::test {

// The four data tables of a server by row UUID.
struct STavikRows
{
    std::map<CUUID, SElementKind> kinds;
    std::map<CUUID, SDataElement> elements;
    std::map<CUUID, SElementLink> links;
    std::map<CUUID, SSequence> sequences;
    // Rows whose key another row already has.
    std::size_t duplicates = 0;

    std::size_t Size() const { return kinds.size() + elements.size() + links.size() + sequences.size(); }
};

inline bool operator==(const STavikRows& a, const STavikRows& b)
{
    return a.kinds == b.kinds && a.elements == b.elements && a.links == b.links && a.sequences == b.sequences &&
           a.duplicates == b.duplicates;
}

template <class Row>
void Collect(const STableContent<Row>& content, std::map<CUUID, Row>& rows, std::size_t& duplicates)
{
    for (const auto& [key, stored] : content.rows)
        rows[stored.uuid] = stored.row;
    for (const auto& stored : content.duplicates)
        rows[stored.uuid] = stored.row;
    duplicates += content.duplicates.size();
}

inline STavikRows ReadTavikRows(CKezDbI& session)
{
    CServerTables tables(session);
    STableContent<SElementKind> kinds;
    STableContent<SDataElement> elements;
    STableContent<SElementLink> links;
    STableContent<SSequence> sequences;
    EXPECT_TRUE(tables.Read(kinds) && tables.Read(elements) && tables.Read(links) && tables.Read(sequences))
        << kez::win::WideToUtf8(tables.Error());
    STavikRows rows;
    Collect(kinds, rows.kinds, rows.duplicates);
    Collect(elements, rows.elements, rows.duplicates);
    Collect(links, rows.links, rows.duplicates);
    Collect(sequences, rows.sequences, rows.duplicates);
    return rows;
}

// Entries (by row UUID) that actual holds as neither their entry in older nor in newer, or
// lacks although both hold them.
template <class Row>
std::size_t CountNeitherOldNorNew(const std::map<CUUID, Row>& actual, const std::map<CUUID, Row>& older,
                                  const std::map<CUUID, Row>& newer)
{
    std::size_t neither = 0;
    for (const auto& [uuid, row] : actual) {
        const auto old = older.find(uuid);
        const auto fresh = newer.find(uuid);
        if (!((old != older.end() && old->second == row) || (fresh != newer.end() && fresh->second == row)))
            ++neither;
    }
    for (const auto& [uuid, row] : older)
        if (newer.contains(uuid) && !actual.contains(uuid))
            ++neither;
    return neither;
}

// Entries of newer that actual holds as in newer while older lacks them or holds them
// otherwise, plus entries of older that newer lacks and actual lacks too: what a deploy from
// newer onto older has done so far.
template <class Row>
std::size_t CountDeployed(const std::map<CUUID, Row>& actual, const std::map<CUUID, Row>& older,
                          const std::map<CUUID, Row>& newer)
{
    std::size_t done = 0;
    for (const auto& [uuid, row] : newer) {
        const auto old = older.find(uuid);
        const auto now = actual.find(uuid);
        if ((old == older.end() || !(old->second == row)) && now != actual.end() && now->second == row)
            ++done;
    }
    for (const auto& [uuid, row] : older)
        if (!newer.contains(uuid) && !actual.contains(uuid))
            ++done;
    return done;
}

inline std::size_t CountDeployed(const STavikRows& actual, const STavikRows& older, const STavikRows& newer)
{
    return CountDeployed(actual.kinds, older.kinds, newer.kinds) +
           CountDeployed(actual.elements, older.elements, newer.elements) +
           CountDeployed(actual.links, older.links, newer.links) +
           CountDeployed(actual.sequences, older.sequences, newer.sequences);
}

inline std::string DescribeError(const KezQZTavikDiff::CTavikDiffExecutor& executor)
{
    const auto [text, state] = executor.GetLastError();
    return "state " + std::to_string(state) + ": " + text;
}

class TavikDiffServers : public ::testing::Test
{
protected:
    explicit TavikDiffServers(std::string first = "DiffFirst", std::string second = "DiffSecond")
        : m_firstName(std::move(first)), m_secondName(std::move(second))
    {
    }

    void SetUp() override
    {
        m_previous = SetSessionSource(&m_sessions);
        m_dir = kez::test::TestEnvironment::MakeTempDir("tavikdiff");
        ASSERT_NO_FATAL_FAILURE(OpenServer(m_firstName, m_first));
        ASSERT_NO_FATAL_FAILURE(OpenServer(m_secondName, m_second));
    }
    void TearDown() override { SetSessionSource(m_previous); }

    void OpenServer(const std::string& name, CKezDbI& session)
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(name, failure)) << failure;
        ASSERT_TRUE(session.OpenServerAny(name.c_str(), "LOCALHOST", kez::test::kPort)) << session.GetLastErrorStr();
        ASSERT_TRUE(session.Login("Administrator", kez::test::kAdminPassword)) << session.GetLastErrorStr();
        m_sessions.Add(kez::win::Utf8ToWide(name), session);
    }

    // A session of its own on the server of other.
    static void OpenAnother(const CKezDbI& other, CKezDbI& session)
    {
        ASSERT_TRUE(session.openServer(&other)) << session.GetLastErrorStr();
        ASSERT_TRUE(session.Login("Administrator", kez::test::kAdminPassword)) << session.GetLastErrorStr();
    }

    // A source file of content, changed by the SQL (may be empty).
    void WriteSource(const std::filesystem::path& file, const SSourceContent& content, const std::string& sql = {})
    {
        std::wstring error;
        ASSERT_TRUE(WriteSqliteSource(file, content, error)) << kez::win::WideToUtf8(error);
        if (sql.empty())
            return;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message != nullptr ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }

    // Imports the source file into the named server through the session lent for it.
    void Import(const std::string& server, const std::filesystem::path& file)
    {
        SImporterSettingsNative settings(L"Tavik diff test");
        settings.strDestinationConnection = L"Server=LOCALHOST;Port=" + std::to_wstring(kez::test::kPort) +
                                            L";User Id=Administrator;Database=" + kez::win::Utf8ToWide(server) + L";";
        settings.strSourceConnection = SqliteOdbcConnection(file);
        settings.iSourceKind = eSourceDatabase;
        SRecorder recorder;
        IImporter importer(SRecorder::Callbacks(), &recorder);
        const auto logs = [&recorder] {
            std::string text;
            for (const auto& [level, line] : recorder.logs)
                text += kez::win::WideToUtf8(line) + "\n";
            return text;
        };
        ASSERT_EQ(importer.Init(settings, false), eImportReady) << server << "\n" << logs();
        ASSERT_GE(importer.Import(), 0) << server << "\n" << logs();
    }

    kez::test::TestServerRoot m_root;
    CTestSessionSource m_sessions;
    ISessionSource* m_previous = nullptr;
    std::filesystem::path m_dir;
    std::string m_firstName;
    std::string m_secondName;
    CKezDbI m_first;
    CKezDbI m_second;
};

} // namespace kez::tavik::test
