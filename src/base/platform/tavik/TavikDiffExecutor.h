#pragma once

// The Tavik diff executor: compares the Tavik data tables of two servers (kinds, elements,
// links, sequences: what "RQL GET TVK CHECKSUM" covers), gives the entries of one table on
// both servers, deploys the differences from one server to the other, and locks and unlocks
// both servers' Tavik tables (a row of tvk_Lock naming the holder's session; a lock whose
// session has ended is free).
//
// Every call works on the sessions it is given (the caller's own connections); it never
// logs in. All int results are 0 on success; on failure GetLastError tells why. One executor
// serves one thread; only Cancel and IsCancelable may be called from another one meanwhile.
//
// Entries are paired by their row UUID. A deploy writes each entry of the source that the
// target lacks or holds otherwise with "RQL REP" under the source's row UUID and deletes what
// only the target holds, table by table, so at every moment each entry of the target is its
// old or its new self. Locks are taken in one order (by server name, then naming-service host),
// whichever order the caller names the servers in: of two callers locking the same pair one
// gets both locks and the other none.

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBField.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CKezDbI;

namespace KezQZTavikDiff {

// The element categories of the overview. Elements are sorted by the name of their kind
// (tvk_ElementKind.Name, case-insensitive): "Template", "Concept", "Variant"; every other kind
// counts as a plain data element. Total items are all elements.
enum ETavikElement : int
{
    eTavikTotalItems = 0,
    eTavikTemplates = 1,
    eTavikConcepts = 2,
    eTavikVariants = 3,
    eTavikDataElements = 4,
};

enum EErrorState : int
{
    eErrorNone = 0,
    // A server could not be read or written (the client library's text).
    eErrorServer = 1,
    // A Tavik import runs on one of the servers.
    eErrorImportRunning = 2,
    // Another client holds the lock of one of the servers.
    eErrorLocked = 3,
    // The run was cancelled.
    eErrorCanceled = 4,
    // A missing or unusable argument (no session, the same server twice, an unknown table).
    eErrorArgument = 5,
};

// One Tavik table of one server.
struct STavikTableInfo
{
    // Whether the table holds the same entries on both servers (equal checksums and counts).
    bool equal = false;
    std::string name; // UTF-8
    std::uint64_t entries = 0;
    // The table type as the tables view shows it; always 5 ("Tavik").
    std::uint8_t type = 5;
    // Over the entries in row UUID order: row UUID and field values.
    CCRC64 checksum;
};

// One element category of one server.
struct STavikOverview
{
    // Entries of this category on this server that the other server lacks or holds otherwise.
    std::int64_t differences = 0;
    // Entries of this category on this server.
    std::uint64_t count = 0;
    // The latest Modified time of those entries (0 without any).
    CTimeVQZA time;
    // Over those entries in row UUID order.
    CCRC64 checksum;
};

// Table id (the table's UUID as tvk_ tables name it) to its entry.
using TableMap = std::map<CUUID, STavikTableInfo>;
using OverviewMap = std::map<ETavikElement, STavikOverview>;
// What PerformTavikDiff fills for one server.
using DiffPair = std::pair<TableMap, OverviewMap>;

// The state of a row in the details of one server.
enum ERowState : int
{
    eRowMissing = 0, // the row does not exist on this server
    eRowDiffers = 1, // the row exists on both servers and differs
    eRowEqual = 2,
};

// One row of the details: its field values in column order (empty when missing) and state.
class CVDBRowExtended
{
public:
    std::vector<CVDBField> fields;
    int state = eRowEqual;
};

// The entries of one table on one server. Both servers' details of one call hold the same row
// ids (a row one server lacks is there with eRowMissing), so row i of one is row i of the
// other in map order.
class CDBTableDetails
{
public:
    // The table's columns as the server describes them (the row UUID is not a column).
    std::vector<CVDBColumnInfo> columns;
    std::map<CUUID, CVDBRowExtended> rows;
    // Row id to the UUIDs of the columns whose values differ (rows in state eRowDiffers).
    std::map<CUUID, std::set<CUUID>> differingColumns;
};

// Progress of a run: the action (UTF-8; "Done" at the end), the step of the run (1-based) and
// the number of steps, the value within the step and its maximum.
class CProgress
{
public:
    CProgress() = default;
    CProgress(std::string action, std::uint32_t steps, std::uint64_t maximum);

    const std::string& GetCurrentAction() const { return m_action; }
    std::uint32_t GetCurrentStep() const { return m_step; }
    std::uint32_t GetMaxSteps() const { return m_steps; }
    std::uint64_t GetCurrentValue() const { return m_value; }
    std::uint64_t GetCurrentMaxValue() const { return m_maximum; }

    void SetAction(std::string action) { m_action = std::move(action); }
    void SetStep(std::uint32_t step) { m_step = step; }
    void SetMaxSteps(std::uint32_t steps) { m_steps = steps; }
    void SetValue(std::uint64_t value) { m_value = value; }
    void SetMaxValue(std::uint64_t maximum) { m_maximum = maximum; }

private:
    std::string m_action;
    std::uint32_t m_step = 0;
    std::uint32_t m_steps = 0;
    std::uint64_t m_value = 0;
    std::uint64_t m_maximum = 0;
};

// Called on the executing thread; may be null.
using ProgressCallback = void (*)(const CProgress& progress, void* context);

class CTavikDiffExecutor
{
public:
    // logFile: the UTF-8 path of the log the executor appends to ("TavikDiff.log"); empty
    // writes none.
    CTavikDiffExecutor(ProgressCallback progress, const std::string& logFile, void* context);
    ~CTavikDiffExecutor();
    CTavikDiffExecutor(const CTavikDiffExecutor&) = delete;
    CTavikDiffExecutor& operator=(const CTavikDiffExecutor&) = delete;

    // Reads the Tavik data tables of both servers and fills, for each, its tables and its
    // overview (all five categories). Cancellable.
    int PerformTavikDiff(CKezDbI* first, CKezDbI* second, DiffPair& firstResult, DiffPair& secondResult);
    // The entries of one table on both servers, all of them or only those that differ (in a
    // state other than eRowEqual on either side). Cancellable.
    int GetTableDetails(const CUUID& table, bool differencesOnly, CKezDbI* first, CKezDbI* second,
                        CDBTableDetails& firstDetails, CDBTableDetails& secondDetails);
    // Makes every differing table of target equal to source's. Refused while an import runs
    // on either server or another client holds either lock; takes both locks for the run when
    // the caller does not hold them, and gives back only what it took. Not cancellable.
    int DeployAllDifferences(CKezDbI* source, CKezDbI* target);
    // The same for one table.
    int DeployTable(const CUUID& table, CKezDbI* source, CKezDbI* target);

    // Whether another client (a live session other than server's) holds server's lock.
    int IsLocked(CKezDbI* server, bool& locked);
    // Takes both locks for the sessions given, in the one order; when the second cannot be
    // had the first is given back and eErrorLocked (or what failed) reported. A lock the
    // session holds already counts as taken.
    int LockDatabase(CKezDbI* first, CKezDbI* second);
    // Gives back both sessions' locks; with force also every other client's lock.
    int UnlockDatabase(CKezDbI* first, CKezDbI* second, bool force);

    // The text (UTF-8) and state of the last failure; (empty, eErrorNone) after a success.
    std::pair<std::string, EErrorState> GetLastError() const;
    // Whether Cancel would be accepted now.
    bool IsCancelable() const;
    // Asks the running call to stop; false when it cannot be (a deploy, or nothing runs).
    bool Cancel();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The table ids and names the executor compares, in deploy order.
const std::vector<std::pair<CUUID, std::string>>& ComparedTables();

} // namespace KezQZTavikDiff
