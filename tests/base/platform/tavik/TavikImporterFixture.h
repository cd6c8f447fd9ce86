/*
 * Sets up an embedded server and a SQLite source, runs the importer from one to the other and
 * reads the server's rows back for comparison. The fixture's session is registered by database
 * name in a session source that SetUp installs for the whole process, and the importer gets it by
 * naming that database in its destination connection. What the importer reports goes through
 * context-pointer callbacks into a recorder the test owns. SetUp has to finish before an import
 * runs, and TearDown puts the previous session source back.
 */
#pragma once

#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/tavik/TavikImporter.h"
#include "base/platform/tavik/TavikServerTables.h"
#include "base/platform/tavik/TavikSessions.h"
#include "base/platform/tavik/TavikSourceWriter.h"
#include "base/platform/win/Text.h"
#include "support/TestEnvironment.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kez::tavik {

// Row equality for the tests' comparisons.
inline bool operator==(const SElementKind& a, const SElementKind& b)
{
    // These operators stand in kez::tavik, not in the test namespace, so that argument-dependent
    // lookup finds them when std::map compares its values.
    return SameRow(a, b);
}
inline bool operator==(const SDataElement& a, const SDataElement& b)
{
    return SameRow(a, b);
}
inline bool operator==(const SElementLink& a, const SElementLink& b)
{
    return SameRow(a, b);
}
inline bool operator==(const SSequence& a, const SSequence& b)
{
    return SameRow(a, b);
}
} // namespace kez::tavik

namespace kez::tavik::test {

using namespace TalmoQZImporterWrapper;

// Lends the sessions of named servers (by database name, as the console's pool does).
class CTestSessionSource : public ISessionSource
{
public:
    // Keeps only a pointer, so the session must outlive its entry; adding the same name again
    // replaces the earlier session.
    void Add(const std::wstring& database, CKezDbI& session) { m_sessions[database] = &session; }
    std::unique_ptr<ISessionLease> Acquire(const SServerConnectionValues& values, const std::wstring&) override
    {
        // Only the database name selects the session; the other connection values and the second
        // argument play no part.
        const auto found = m_sessions.find(values.database);
        if (found == m_sessions.end())
            return nullptr;
        // Each call makes a new lease, but leases for one name all refer to the same session.
        return std::make_unique<CBorrowedSession>(*found->second);
    }

private:
    std::map<std::wstring, CKezDbI*> m_sessions;
};

// What the importer reported.
struct SRecorder
{
    std::vector<EStatusInfo> statuses;
    std::vector<std::pair<EProgressInfo, IImporter::SProgressData>> progress;
    std::vector<std::pair<EImportLogLevel, std::wstring>> logs;
    std::vector<TableList> targetInfo;
    // Stays -1 until a total is reported, which tells "no report" from a reported total of 0.
    std::int64_t total = -1;
    // Called on every progress report.
    std::function<void(EProgressInfo, const IImporter::SProgressData&)> onProgress;

    // The lambdas capture nothing and cast the context back to SRecorder, so the importer must be
    // given the address of a recorder as its context, and that recorder must outlive the
    // importer's calls.
    static IImporter::SCallbacks Callbacks()
    {
        IImporter::SCallbacks callbacks;
        callbacks.pfnLog = [](const std::wstring& text, EImportLogLevel level, void* context) {
            static_cast<SRecorder*>(context)->logs.emplace_back(level, text);
        };
        callbacks.pfnStatus = [](EStatusInfo status, void* context) {
            static_cast<SRecorder*>(context)->statuses.push_back(status);
        };
        callbacks.pfnProgress = [](EProgressInfo kind, const IImporter::SProgressData& data, void* context) {
            auto* recorder = static_cast<SRecorder*>(context);
            // Stored before the hook runs, so onProgress already finds the current report at the
            // end of progress.
            recorder->progress.emplace_back(kind, data);
            if (recorder->onProgress)
                recorder->onProgress(kind, data);
        };
        callbacks.pfnTotalCount = [](std::int64_t total, void* context) {
            static_cast<SRecorder*>(context)->total = total;
        };
        callbacks.pfnTargetInfo = [](const TableList& tables, void* context) {
            static_cast<SRecorder*>(context)->targetInfo.push_back(tables);
        };
        return callbacks;
    }
};

// The four data tables of a server, as plain rows.
struct SServerRows
{
    std::map<std::int32_t, SElementKind> kinds;
    std::map<std::int32_t, SDataElement> elements;
    std::map<std::pair<std::int32_t, std::int32_t>, SElementLink> links;
    std::map<std::string, SSequence> sequences;
};

inline bool operator==(const SServerRows& a, const SServerRows& b)
{
    return a.kinds == b.kinds && a.elements == b.elements && a.links == b.links && a.sequences == b.sequences;
}

// A fresh embedded server "Tavik" with the administrator logged in, lent to the importer, and a
// Tavik source file of the case's own.
class TavikImporterFixture : public ::testing::Test
{
protected:
    // The name is spelled out again in SetUp's call to Add and in the connection string of
    // Settings; all three must agree, or the importer is lent no session.
    static constexpr const char* kServer = "Tavik";

    void SetUp() override
    {
        // An ASSERT inside a helper leaves only that helper; this wrapper makes SetUp stop too.
        ASSERT_NO_FATAL_FAILURE(OpenServer(kServer, m_session));
        m_sessions.Add(L"Tavik", m_session);
        // The installed source is a member of this fixture, so the earlier one is kept for
        // TearDown to restore before the member is destroyed.
        m_previous = SetSessionSource(&m_sessions);
        m_dir = kez::test::TestEnvironment::MakeTempDir("tavik");
        m_file = m_dir / "source.db";
        m_spec.kinds = 3;
        m_spec.elements = 12;
        m_spec.libraryEvery = 4;
        m_spec.linksPerElement = 1;
        m_spec.sequences = 2;
        m_spec.ageStep = 86400;
        m_spec.newest = std::time(nullptr);
        ASSERT_NO_FATAL_FAILURE(WriteSource());
    }
    void TearDown() override { SetSessionSource(m_previous); }

    // Does not register the session; a test that opens a further server must also call
    // m_sessions.Add before importing into it.
    void OpenServer(const char* name, CKezDbI& session)
    {
        std::string failure;
        ASSERT_TRUE(kez::test::TestServerRoot::CreateServer(name, failure)) << failure;
        ASSERT_TRUE(session.OpenServerAny(name, "LOCALHOST", kez::test::kPort)) << session.GetLastErrorStr();
        ASSERT_TRUE(session.Login("Administrator", kez::test::kAdminPassword)) << session.GetLastErrorStr();
    }

    void WriteSource()
    {
        std::wstring error;
        ASSERT_TRUE(WriteSqliteSource(m_file, m_spec, error)) << kez::win::WideToUtf8(error);
    }

    // Runs SQL on the source file.
    void ChangeSource(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        // Copied before sqlite3_free releases the message, which is null when the SQL succeeded.
        // The result is checked only after the close, because a failing ASSERT returns at once.
        // With several statements, sqlite3_exec stops at the first that fails.
        const std::string text = message != nullptr ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << text;
    }

    SImporterSettingsNative Settings(std::int32_t sourceKind = eSourceDatabase) const
    {
        SImporterSettingsNative settings(L"Tavik test");
        settings.strDestinationConnection =
            L"Server=LOCALHOST;Port=19396;User Id=Administrator;Password=never used;Database=Tavik;";
        settings.strSourceConnection = SqliteOdbcConnection(m_file);
        settings.iSourceKind = sourceKind;
        settings.strLogFolder = (m_dir / "logs").wstring();
        return settings;
    }

    // Init and Import with a new importer; the import's result.
    int RunImport(const SImporterSettingsNative& settings, SRecorder& recorder, bool force = false)
    {
        IImporter importer(SRecorder::Callbacks(), &recorder);
        // Lets an onProgress hook reach the importer while it runs; reset below before the local
        // importer goes out of scope.
        m_importer = &importer;
        const EImportTestError init = importer.Init(settings, force);
        EXPECT_EQ(init, eImportReady);
        // When Init does not report eImportReady, Import is skipped and Init's code is returned in
        // its place, with the test already marked as failed.
        const int result = init == eImportReady ? importer.Import() : init;
        m_importer = nullptr;
        return result;
    }

    static SServerRows ReadRows(CKezDbI& session)
    {
        CServerTables tables(session);
        SServerRows rows;
        STableContent<SElementKind> kinds;
        STableContent<SDataElement> elements;
        STableContent<SElementLink> links;
        STableContent<SSequence> sequences;
        // The first failing read stops the rest. EXPECT is used because ASSERT cannot return from
        // a function with a result, so after a failure the rows may be incomplete.
        EXPECT_TRUE(tables.Read(kinds) && tables.Read(elements) && tables.Read(links) && tables.Read(sequences))
            << kez::win::WideToUtf8(tables.Error());
        // Rows are keyed by their own key and stored.uuid is left out; entries in the duplicates
        // list are not copied either.
        for (const auto& [key, stored] : kinds.rows)
            rows.kinds[key] = stored.row;
        for (const auto& [key, stored] : elements.rows)
            rows.elements[key] = stored.row;
        for (const auto& [key, stored] : links.rows)
            rows.links[key] = stored.row;
        for (const auto& [key, stored] : sequences.rows)
            rows.sequences[key] = stored.row;
        return rows;
    }

    // Declared first, so it is built before the session and destroyed after it.
    kez::test::TestServerRoot m_root;
    CKezDbI m_session;
    CTestSessionSource m_sessions;
    ISessionSource* m_previous = nullptr;
    std::filesystem::path m_dir;
    std::filesystem::path m_file;
    SSourceContent m_spec;
    IImporter* m_importer = nullptr;
};

} // namespace kez::tavik::test
