#pragma once

// The Tavik importer: copies the data of a Tavik installation, read from its database through
// ODBC (TavikSource.h), into the Tavik tables of a server (engineapi/TavikTables.h), deletes old
// data elements, checks and cleans up the integrity of those tables.
//
// The server is reached only through the client library, on a session that the installed
// session source (TavikSessions.h) lends for the server the destination connection text names;
// the password part of that text is never read or kept. Every call blocks its thread until it
// is done; the callbacks run on that thread. Cancel may be called from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TalmoQZImporterWrapper {

enum EImportLogLevel : int
{
    eLogDebug = 0,
    eLogInfo = 1,
    eLogWarning = 2,
    eLogError = 3,
    // A warning the operator is shown once at the end of the import.
    eLogUserWarning = 4,
};

enum EImportTestError : int
{
    eImportReady = 1,
    eNoSourceConnection = -1,
    eWrongSourceEncoding = -2,
    eWrongTargetVersion = -3,
    eWrongSourceSchema = -4,
    // A running import is registered on the server whose session has ended; force overrides.
    eAnotherImportRegistered = -5,
    // An import runs on the server (its session is alive).
    eImportRunningOnTarget = -6,
    // A live session holds a lock of the server's Tavik tables.
    eTargetTablesLocked = -7,
    eNoDestinationConnection = -8,
    eUnknownImportError = -99,
};

// The import's steps as it reports them through the status callback.
enum EStatusInfo : int
{
    eStatusCleaning = 0,
    eStatusCleaned = 1,
    eStatusResettingSequences = 2,
    eStatusSequencesReset = 3,
    eStatusSynchronizingSequences = 4,
    eStatusSequencesSynchronized = 5,
    eStatusCopying = 6,
    eStatusTablesCreated = 7,
    eStatusRollback = 8,
    eStatusCanceled = 9,
    eStatusFinished = 10,
    eStatusFailed = 11,
    eStatusCleanup = 12,
    eStatusCleanupDone = 13,
    eStatusCleanupAborted = 14,
    eStatusDeleting = 15,
    eStatusDeleteDone = 16,
    eStatusDeleteAborted = 17,
    eStatusChecking = 18,
    eStatusCheckFinished = 19,
    eStatusCheckAborted = 20,
};

// What a progress report is about; its text names the table (or is empty).
enum EProgressInfo : int
{
    eProgressClean = 0,
    eProgressResetSequences = 1,
    eProgressCopy = 2,
    eProgressSyncSequences = 3,
    eProgressRollback = 4,
    eProgressDelete = 5,
    eProgressCheck = 6,
    eProgressCleanup = 7,
};

// Which data elements a count or a deletion concerns.
enum EVDataElementKind : int
{
    eDataElementAll = 0,
    eDataElementLibrary = 1,
    eDataElementNonLibrary = 2,
};

// Counts of the data elements older than one week, one month (28 days) and one year (365
// days), by kind (all three kinds are present after a successful count).
struct SVTavikDataElementBaseCounts
{
    std::map<EVDataElementKind, std::int64_t> week;
    std::map<EVDataElementKind, std::int64_t> month;
    std::map<EVDataElementKind, std::int64_t> year;
};

// (table name, row count) pairs.
using TableList = std::vector<std::pair<std::wstring, std::int64_t>>;
// A table of texts: a header row first, then one row per entry.
using TextTable = std::vector<std::vector<std::wstring>>;

enum ESourceKind : std::int32_t
{
    eSourceNone = 0,
    eSourceDatabase = 2,
};

struct SImporterSettingsNative
{
    explicit SImporterSettingsNative(std::wstring application) : strApplication(std::move(application)) {}
    SImporterSettingsNative(const SImporterSettingsNative&) = default;
    SImporterSettingsNative& operator=(const SImporterSettingsNative&) = default;
    // Wipes both connection texts.
    ~SImporterSettingsNative();

    std::wstring strApplication;
    // "Server=...;Port=...;User Id=...;[Password=...;]Database=...;" naming a connected server.
    std::wstring strDestinationConnection;
    // The ODBC connection text of the Tavik database; may hold its password: never logged.
    std::wstring strSourceConnection;
    std::vector<std::wstring> listReserved;
    std::wstring strReserved;
    bool bOnlyLibraryElements = false;
    std::int32_t iSourceKind = eSourceNone;
    // Where the importer writes its log files (created when missing); none when empty.
    std::wstring strLogFolder;
    // The server check and its clean-up set it to 4.
    std::int32_t iIntegrityLevel = 0;
};

class IImporter
{
public:
    struct SProgressData
    {
        std::wstring strText;
        std::int64_t iMaximum = 0;
        std::int64_t iCurrent = 0;
    };

    // Each gets the context the importer was built with; any may be null.
    struct SCallbacks
    {
        void (*pfnLog)(const std::wstring& text, EImportLogLevel level, void* context) = nullptr;
        void (*pfnStatus)(EStatusInfo status, void* context) = nullptr;
        void (*pfnProgress)(EProgressInfo kind, const SProgressData& progress, void* context) = nullptr;
        void (*pfnTotalCount)(std::int64_t total, void* context) = nullptr;
        void (*pfnTargetInfo)(const TableList& tables, void* context) = nullptr;
    };

    IImporter(const SCallbacks& callbacks, void* context);
    ~IImporter();
    IImporter(const IImporter&) = delete;
    IImporter& operator=(const IImporter&) = delete;

    // Checks both connections (the source only with iSourceKind eSourceDatabase) and keeps the
    // settings; eImportReady when an import may start. force lets it start over a stale
    // running import (eAnotherImportRegistered).
    EImportTestError Init(const SImporterSettingsNative& settings, bool force);
    // Init again with new settings; true when ready.
    bool UpdateSettings(const SImporterSettingsNative& settings, bool force);

    // After a successful Init. Empty on failure.
    TableList SourceTablesInformation();
    TableList TargetTablesInformation();
    // Header "Started", "Updated", "Status", "Oracle schema version", "QZ version", "User",
    // "Host", "Elements", then the server's imports, newest first; Status as a decimal text.
    TextTable GetImporterHistory();

    // Cleans the server's Tavik tables and, with a source, copies the source into them; rolls
    // everything back when it fails or is canceled. 0 or more on success, negative otherwise.
    int Import();
    // Makes a running Import, deletion or clean-up fail (rolled back where it writes); a call
    // while nothing runs is forgotten.
    void Cancel();

    // On the server of the last Init. A count that fails is left out of the maps.
    void GetTavikDataElementBaseCounts(SVTavikDataElementBaseCounts& counts);
    // Elements whose modification lies more than ageSeconds in the past; -1 on failure.
    std::int64_t GetTavikDataElementCountBeforeTime(std::int64_t ageSeconds, EVDataElementKind kind);
    // Deletes those elements with their links; with integrityCleanup also every link and
    // element the integrity check finds broken. Progress reports eProgressDelete.
    bool ExecuteDataElementDeletionTask(std::int32_t ageSeconds, EVDataElementKind kind, bool integrityCleanup);

    // What is broken in the server's Tavik tables: a header row, then one row per finding;
    // empty when nothing is. Progress reports eProgressCheck (maximum, current).
    TextTable CheckTavikDataIntegrity();
    // Deletes what CheckTavikDataIntegrity finds. Progress reports eProgressCleanup.
    bool StartIntegrityCleanup();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace TalmoQZImporterWrapper
