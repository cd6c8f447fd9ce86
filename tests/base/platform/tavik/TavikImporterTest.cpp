#include "TavikImporterFixture.h"

#include <sys/stat.h>

#include <ctime>

namespace kez::tavik::test {
namespace {

using TavikImporterImport = TavikImporterFixture;
using TavikImporterInit = TavikImporterFixture;
using TavikImporterDelete = TavikImporterFixture;
using TavikImporterCheck = TavikImporterFixture;

std::int64_t ChangeLogRows(CKezDbI& session, const std::string& table)
{
    CServerTables tables(session);
    std::int64_t rows = 0;
    EXPECT_TRUE(tables.Select("SELECT [Rows] FROM [tvk_ChangeLog] WHERE [TableName] = '" + table + "'",
                              [&](const CVDBRow& row) {
                                  rows += row[0].GetLong();
                                  return true;
                              }));
    return rows;
}

TEST_F(TavikImporterImport, CopiesEverySourceRowAndReports)
{
    SRecorder recorder;
    ASSERT_GE(RunImport(Settings(), recorder), 0);

    const SServerRows rows = ReadRows(m_session);
    ASSERT_EQ(rows.kinds.size(), 3u);
    ASSERT_EQ(rows.elements.size(), 12u);
    ASSERT_EQ(rows.links.size(), 11u);
    ASSERT_EQ(rows.sequences.size(), 2u);
    // Expected rows of the written source (element i has kind (i-1) % 3 + 1, every 4th from the
    // first is a library element).
    const struct
    {
        std::int32_t id;
        std::int32_t kind;
        bool library;
    } expected[] = {{1, 1, true}, {2, 2, false}, {3, 3, false}, {5, 2, true}, {12, 3, false}};
    for (const auto& row : expected) {
        SCOPED_TRACE(row.id);
        const SDataElement& element = rows.elements.at(row.id);
        EXPECT_EQ(element.kind, row.kind);
        EXPECT_EQ(element.library, row.library);
        EXPECT_EQ(element.name, "Element " + std::to_string(row.id));
        EXPECT_EQ(element.content, "Content of element " + std::to_string(row.id));
        EXPECT_EQ(element.modified, m_spec.newest - (row.id - 1) * m_spec.ageStep);
    }
    EXPECT_EQ(rows.kinds.at(2).name, "Concept");
    EXPECT_EQ(rows.links.at({4, 5}).position, 1);
    EXPECT_EQ(rows.sequences.at("SEQ_2").value, 14);

    const std::vector<EStatusInfo> statuses = {
        eStatusCleaning, eStatusCleaned,       eStatusResettingSequences,     eStatusSequencesReset,
        eStatusCopying,  eStatusTablesCreated, eStatusSynchronizingSequences, eStatusSequencesSynchronized,
        eStatusFinished};
    EXPECT_EQ(recorder.statuses, statuses);
    EXPECT_EQ(recorder.total, 3 + 12 + 11 + 2);
    ASSERT_EQ(recorder.targetInfo.size(), 2u);
    EXPECT_EQ(recorder.targetInfo.back()[1], (std::pair<std::wstring, std::int64_t>(L"tvk_DataElement", 12)));
    // The last copy report of the elements: its table's name, all rows done.
    std::optional<IImporter::SProgressData> last;
    for (const auto& [kind, data] : recorder.progress)
        if (kind == eProgressCopy && data.strText == L"TVK_DATA_ELEMENT")
            last = data;
    ASSERT_TRUE(last);
    EXPECT_EQ(last->iCurrent, 12);
    EXPECT_EQ(last->iMaximum, 12);

    CServerTables tables(m_session);
    std::vector<SImportStateRow> states;
    ASSERT_TRUE(tables.ReadImportStates(states));
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].status, eImportStateDone);
    EXPECT_EQ(states[0].elements, 12);
    EXPECT_EQ(states[0].sessionId, m_session.GetSessionID());
    EXPECT_EQ(states[0].schemaVersion, "3");
    EXPECT_EQ(ChangeLogRows(m_session, "tvk_DataElement"), 12);

    // One private log file for the run.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir / "logs")) {
        ++files;
        struct stat info
        {
        };
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(files, 1u);
    struct stat folder
    {
    };
    ASSERT_EQ(::stat((m_dir / "logs").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(TavikImporterImport, ReimportRewritesOnlyChangedRows)
{
    SRecorder first;
    ASSERT_GE(RunImport(Settings(), first), 0);
    ASSERT_NO_FATAL_FAILURE(ChangeSource("UPDATE TVK_DATA_ELEMENT SET NAME = 'It''s new' WHERE ELEMENT_ID IN (3, 7);"
                                         "DELETE FROM TVK_ELEMENT_LINK WHERE PARENT_ID = 1;"));
    SRecorder second;
    EXPECT_EQ(RunImport(Settings(), second), 3); // two elements written, one link deleted
    const SServerRows rows = ReadRows(m_session);
    EXPECT_EQ(rows.elements.at(3).name, "It's new");
    EXPECT_EQ(rows.elements.at(4).name, "Element 4");
    EXPECT_FALSE(rows.links.contains({1, 2}));
    EXPECT_EQ(ChangeLogRows(m_session, "tvk_DataElement"), 12 + 2);
    EXPECT_EQ(ChangeLogRows(m_session, "tvk_ElementLink"), 11 + 1);
}

TEST_F(TavikImporterImport, CancelAtRowRollsBackToTheOldContent)
{
    SRecorder first;
    ASSERT_GE(RunImport(Settings(), first), 0);
    const SServerRows before = ReadRows(m_session);

    // A different source: other names, more elements, fewer kinds.
    m_spec.elements = 20;
    m_spec.kinds = 2;
    m_spec.newest -= 1000;
    ASSERT_NO_FATAL_FAILURE(WriteSource());
    for (const int cancelAt : {1, 9, 19}) {
        SCOPED_TRACE(cancelAt);
        SRecorder recorder;
        recorder.onProgress = [&](EProgressInfo kind, const IImporter::SProgressData& data) {
            if (kind == eProgressCopy && data.strText == L"TVK_DATA_ELEMENT" && data.iCurrent == cancelAt)
                m_importer->Cancel();
        };
        EXPECT_LT(RunImport(Settings(), recorder), 0);
        EXPECT_EQ(ReadRows(m_session), before);
        ASSERT_GE(recorder.statuses.size(), 2u);
        EXPECT_EQ(recorder.statuses[recorder.statuses.size() - 2], eStatusRollback);
        EXPECT_EQ(recorder.statuses.back(), eStatusCanceled);
    }
    CServerTables tables(m_session);
    std::vector<SImportStateRow> states;
    ASSERT_TRUE(tables.ReadImportStates(states));
    EXPECT_EQ(std::count_if(states.begin(), states.end(), [](auto& s) { return s.status == eImportStateCanceled; }), 3);
    // A cancel while nothing runs is forgotten.
    SRecorder idle;
    IImporter importer(SRecorder::Callbacks(), &idle);
    importer.Cancel();
    ASSERT_EQ(importer.Init(Settings(), false), eImportReady);
    EXPECT_GE(importer.Import(), 0);
    EXPECT_EQ(ReadRows(m_session).elements.size(), 20u);
}

TEST_F(TavikImporterImport, OnlyLibraryAndDeleteOnly)
{
    SRecorder full;
    ASSERT_GE(RunImport(Settings(), full), 0);

    SImporterSettingsNative library = Settings();
    library.bOnlyLibraryElements = true;
    SRecorder onlyLibrary;
    ASSERT_GE(RunImport(library, onlyLibrary), 0);
    SServerRows rows = ReadRows(m_session);
    EXPECT_EQ(rows.elements.size(), 3u); // 1, 5, 9
    for (const auto& [id, element] : rows.elements)
        EXPECT_TRUE(element.library) << id;
    EXPECT_TRUE(rows.links.empty()); // no two library elements are linked
    EXPECT_EQ(rows.kinds.size(), 3u);

    SRecorder deleteOnly;
    ASSERT_GE(RunImport(Settings(eSourceNone), deleteOnly), 0);
    rows = ReadRows(m_session);
    EXPECT_TRUE(rows.kinds.empty() && rows.elements.empty() && rows.links.empty() && rows.sequences.empty());
    const std::vector<EStatusInfo> statuses = {eStatusCleaning, eStatusCleaned, eStatusResettingSequences,
                                               eStatusSequencesReset, eStatusFinished};
    EXPECT_EQ(deleteOnly.statuses, statuses);
}

TEST_F(TavikImporterInit, ErrorCodes)
{
    SRecorder setup;
    ASSERT_GE(RunImport(Settings(), setup), 0);
    CServerTables tables(m_session);
    CKezDbI other;
    ASSERT_TRUE(other.openServer(&m_session));
    ASSERT_TRUE(other.Login("Administrator", kez::test::kAdminPassword));

    const struct
    {
        const char* name;
        std::function<void(SImporterSettingsNative&)> change;
        std::string serverRow; // an extra row written before Init
        EImportTestError expected;
    } cases[] = {
        {"ready", [](auto&) {}, "", eImportReady},
        {"unparsable destination", [](auto& s) { s.strDestinationConnection = L"Server=x;Database"; }, "",
         eNoDestinationConnection},
        {"unknown server", [](auto& s) { s.strDestinationConnection = L"Server=x;Database=Elsewhere;"; }, "",
         eNoDestinationConnection},
        {"no driver", [](auto& s) { s.strSourceConnection = L"Driver=NoSuchDriver;Database=x;PWD=secret;"; }, "",
         eNoSourceConnection},
        {"wrong schema",
         [this](auto&) {
             ChangeSource("UPDATE TVK_SCHEMA_INFO SET INFO_VALUE = '2' WHERE INFO_KEY = "
                          "'SCHEMA_VERSION';");
         },
         "", eWrongSourceSchema},
        {"wrong encoding",
         [this](auto&) {
             ChangeSource("UPDATE TVK_SCHEMA_INFO SET INFO_VALUE = 'LATIN1' WHERE "
                          "INFO_KEY = 'CHARACTER_SET';");
         },
         "", eWrongSourceEncoding},
        {"running import", [](auto&) {}, "running", eImportRunningOnTarget},
        {"stale import", [](auto&) {}, "stale", eAnotherImportRegistered},
        {"locked", [](auto&) {}, "lock", eTargetTablesLocked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(WriteSource());
        SImporterSettingsNative settings = Settings();
        c.change(settings);
        CUUID extra;
        if (c.serverRow == "running" || c.serverRow == "stale") {
            SImportStateRow state;
            state.started = state.updated = std::time(nullptr);
            state.sessionId = c.serverRow == "running" ? other.GetSessionID() : 987654;
            ASSERT_TRUE(tables.InsertImportState(state, extra));
        } else if (c.serverRow == "lock") {
            ASSERT_TRUE(tables.Execute("INSERT [SessionID],[LockedAt] INTO [tvk_Lock] VALUES (" +
                                       std::to_string(other.GetSessionID()) + ", #1#)"));
        }
        SRecorder recorder;
        IImporter importer(SRecorder::Callbacks(), &recorder);
        EXPECT_EQ(importer.Init(settings, false), c.expected);
        for (const auto& [level, text] : recorder.logs)
            EXPECT_EQ(text.find(L"secret"), std::wstring::npos);
        if (c.serverRow == "stale") {
            // Forced, the import takes over and marks the stale row overruled.
            ASSERT_EQ(importer.Init(settings, true), eImportReady);
            ASSERT_GE(importer.Import(), 0);
            std::vector<SImportStateRow> states;
            ASSERT_TRUE(tables.ReadImportStates(states));
            for (const auto& state : states) {
                if (state.uuid == extra) {
                    EXPECT_EQ(state.status, eImportStateOverruled);
                }
            }
        } else if (!extra.IsNull()) {
            ASSERT_TRUE(tables.Delete(ImportState::kStatusUuid, extra));
        } else if (c.serverRow == "lock") {
            ASSERT_TRUE(tables.Execute("DELETE FROM [tvk_Lock]"));
        }
    }
}

TEST_F(TavikImporterDelete, CountsAndDeletesOldElements)
{
    // Element i was modified (i - 1) days and half an hour ago, away from every boundary.
    m_spec.newest -= 1800;
    ASSERT_NO_FATAL_FAILURE(WriteSource());
    SRecorder setup;
    ASSERT_GE(RunImport(Settings(), setup), 0);
    IImporter importer(SRecorder::Callbacks(), &setup);
    ASSERT_EQ(importer.Init(Settings(eSourceNone), false), eImportReady);

    // Library elements are 1, 5, 9.
    SVTavikDataElementBaseCounts counts;
    importer.GetTavikDataElementBaseCounts(counts);
    EXPECT_EQ(counts.week[eDataElementAll], 5);     // 8..12
    EXPECT_EQ(counts.week[eDataElementLibrary], 1); // 9
    EXPECT_EQ(counts.week[eDataElementNonLibrary], 4);
    EXPECT_EQ(counts.month[eDataElementAll], 0);
    EXPECT_EQ(counts.year[eDataElementLibrary], 0);

    const struct
    {
        std::int64_t days;
        EVDataElementKind kind;
        std::int64_t expected;
    } countCases[] = {{0, eDataElementAll, 12},
                      {4, eDataElementAll, 8},
                      {4, eDataElementLibrary, 2},
                      {4, eDataElementNonLibrary, 6},
                      {20, eDataElementAll, 0}};
    for (const auto& c : countCases)
        EXPECT_EQ(importer.GetTavikDataElementCountBeforeTime(c.days * 86400 + 60, c.kind), c.expected)
            << c.days << " " << c.kind;
    EXPECT_EQ(importer.GetTavikDataElementCountBeforeTime(-1, eDataElementAll), -1);

    // A broken link only the integrity clean-up removes.
    CServerTables tables(m_session);
    ASSERT_TRUE(tables.Write(SElementLink{2, 99, 1}));
    SRecorder deletion;
    IImporter deleter(SRecorder::Callbacks(), &deletion);
    ASSERT_EQ(deleter.Init(Settings(eSourceNone), false), eImportReady);
    ASSERT_TRUE(deleter.ExecuteDataElementDeletionTask(8 * 86400 + 60, eDataElementNonLibrary, false));
    SServerRows rows = ReadRows(m_session);
    EXPECT_EQ(rows.elements.size(), 9u); // 10, 11, 12 gone
    EXPECT_FALSE(rows.links.contains({9, 10}));
    EXPECT_FALSE(rows.links.contains({11, 12}));
    EXPECT_TRUE(rows.links.contains({2, 99}));
    EXPECT_EQ(deletion.statuses.front(), eStatusDeleting);
    EXPECT_EQ(deletion.statuses.back(), eStatusDeleteDone);
    EXPECT_EQ(deletion.progress.back().second.iCurrent, deletion.progress.back().second.iMaximum);
    EXPECT_EQ(deletion.progress.back().first, eProgressDelete);

    ASSERT_TRUE(deleter.ExecuteDataElementDeletionTask(8 * 86400 + 60, eDataElementAll, true));
    rows = ReadRows(m_session);
    EXPECT_EQ(rows.elements.size(), 8u); // 9 gone
    EXPECT_FALSE(rows.links.contains({2, 99}));
    EXPECT_FALSE(rows.links.contains({8, 9}));
    EXPECT_TRUE(rows.links.contains({7, 8}));

    // Canceled at the first row: nothing changes.
    const SServerRows before = ReadRows(m_session);
    deletion.onProgress = [&](EProgressInfo kind, const IImporter::SProgressData& data) {
        if (kind == eProgressDelete && data.iCurrent == 1)
            deleter.Cancel();
    };
    EXPECT_FALSE(deleter.ExecuteDataElementDeletionTask(0, eDataElementAll, false));
    EXPECT_EQ(ReadRows(m_session), before);
    EXPECT_EQ(deletion.statuses.back(), eStatusDeleteAborted);
}

TEST_F(TavikImporterCheck, FindsAndCleansBrokenRows)
{
    SRecorder setup;
    ASSERT_GE(RunImport(Settings(), setup), 0);
    IImporter importer(SRecorder::Callbacks(), &setup);
    importer.Init(Settings(eSourceNone), true);
    EXPECT_TRUE(importer.CheckTavikDataIntegrity().empty());

    CServerTables tables(m_session);
    ASSERT_TRUE(tables.Write(SElementLink{99, 2, 1}));
    ASSERT_TRUE(tables.Write(SDataElement{50, 77, "Orphan", false, 1, 1, std::nullopt}));
    ASSERT_TRUE(tables.Write(SElementLink{50, 1, 1}));
    const TextTable findings = importer.CheckTavikDataIntegrity();
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0], (std::vector<std::wstring>{L"Table", L"Key", L"Column", L"Value", L"Finding"}));
    EXPECT_EQ(findings[1][0], L"tvk_DataElement");
    EXPECT_EQ(findings[1][2], L"KindID");
    EXPECT_EQ(findings[1][3], L"77");
    EXPECT_EQ(findings[2][1], L"99/2");
    EXPECT_EQ(findings[2][2], L"ParentID");

    ASSERT_TRUE(importer.StartIntegrityCleanup());
    EXPECT_TRUE(importer.CheckTavikDataIntegrity().empty());
    const SServerRows rows = ReadRows(m_session);
    EXPECT_FALSE(rows.elements.contains(50));
    EXPECT_FALSE(rows.links.contains({50, 1}));
    EXPECT_EQ(rows.elements.size(), 12u);
    EXPECT_EQ(ChangeLogRows(m_session, "tvk_ElementLink"), 11 + 2);
}

TEST_F(TavikImporterImport, HistoryNewestFirst)
{
    SRecorder first;
    ASSERT_GE(RunImport(Settings(), first), 0);
    CServerTables tables(m_session);
    ASSERT_TRUE(tables.Execute("RQL SET {" + std::string(ImportState::kStartedUuid) + "}.{" + [&] {
        std::vector<SImportStateRow> states;
        EXPECT_TRUE(tables.ReadImportStates(states));
        return states.at(0).uuid.ToString();
    }() + "} = #1000#"));
    SRecorder second;
    ASSERT_GE(RunImport(Settings(eSourceNone), second), 0);
    IImporter importer(SRecorder::Callbacks(), &second);
    ASSERT_EQ(importer.Init(Settings(), false), eImportReady);
    const TextTable history = importer.GetImporterHistory();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0], (std::vector<std::wstring>{L"Started", L"Updated", L"Status", L"Oracle schema version",
                                                     L"QZ version", L"User", L"Host", L"Elements"}));
    EXPECT_EQ(history[1][2], L"1");
    EXPECT_EQ(history[1][7], L"0");  // the deletion, newest
    EXPECT_EQ(history[2][7], L"12"); // the first import
    EXPECT_EQ(history[2][3], L"3");
    EXPECT_EQ(history[2][5], L"Administrator");
}

TEST(TavikSessions, ParseServerConnection)
{
    const struct
    {
        const wchar_t* text;
        bool ok;
        const wchar_t* server;
        std::uint32_t port;
        const wchar_t* user;
        const wchar_t* database;
    } cases[] = {
        {L"Server=host;Port=19396;User Id=jane;Password=pw;Database=Main;", true, L"host", 19396, L"jane", L"Main"},
        {L" server = host ; DATABASE = Main ", true, L"host", 0, L"", L"Main"},
        {L"Server={a;b}};c};Database={x=y};", true, L"a;b};c", 0, L"", L"x=y"},
        {L"Server=h;Database=d;Password={p;w}}x};Extra=1", true, L"h", 0, L"", L"d"},
        {L"Server=h;Database=d;;", true, L"h", 0, L"", L"d"},
        {L"Server=h;", false, L"", 0, L"", L""},
        {L"Database=d;", false, L"", 0, L"", L""},
        {L"Server=;Database=d;", false, L"", 0, L"", L""},
        {L"Server=h;Database=d;Port=65536;", false, L"", 0, L"", L""},
        {L"Server=h;Database=d;Port=12a;", false, L"", 0, L"", L""},
        {L"Server={h;Database=d;", false, L"", 0, L"", L""},
        {L"Server={h}x;Database=d;", false, L"", 0, L"", L""},
        {L"Server=h;Database=d;junk;", false, L"", 0, L"", L""},
        {L"", false, L"", 0, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kez::win::WideToUtf8(c.text));
        SServerConnectionValues values;
        values.server = L"untouched";
        ASSERT_EQ(ParseServerConnection(c.text, values), c.ok);
        if (!c.ok) {
            EXPECT_EQ(values.server, L"untouched");
            continue;
        }
        EXPECT_EQ(values.server, c.server);
        EXPECT_EQ(values.port, c.port);
        EXPECT_EQ(values.user, c.user);
        EXPECT_EQ(values.database, c.database);
    }
}

TEST(TavikSessions, AcquireWithoutSourceGivesNone)
{
    ISessionSource* previous = SetSessionSource(nullptr);
    EXPECT_EQ(AcquireSession({L"h", 0, L"u", L"d"}, L"test"), nullptr);
    CTestSessionSource source;
    EXPECT_EQ(SetSessionSource(&source), nullptr);
    EXPECT_EQ(AcquireSession({L"h", 0, L"u", L"d"}, L"test"), nullptr);
    EXPECT_EQ(SetSessionSource(previous), &source);
}

} // namespace
} // namespace kez::tavik::test
