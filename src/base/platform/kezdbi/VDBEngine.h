#pragma once

#include "base/platform/kezdbi/VDBBase.h"
#include "base/platform/kezdbi/VDBColumnDesc.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/platform/kezdbi/VDBTableDesc.h"

#include <cstdint>
#include <string>

namespace kez::engine {
struct CatalogueTable;
struct RqlResult;
} // namespace kez::engine

// Runs RQL statements (UTF-8) on the session it was made on. One engine serves one thread at a
// time; the console makes one per statement or per thread.
//
// Results: ExecuteRQLStatement answers -1 when the statement failed; otherwise Proceed tells
// whether a result waits to be fetched with GetDBResult: the rows of a SELECT or RQL GET, or
// the "no row" of an UPDATE, DELETE, RQL SET or RQL DEL that found nothing, whose fetch fails
// with detail 4 = 100. A write that changed rows leaves nothing to fetch. Every failure, "no
// row" included, is this object's last error and the session's.
class CVDBEngine : public CVDBBase
{
public:
    // Answers true to stop the call; data is the caller's.
    using CancelCallback = bool (*)(void* data);
    // Answers false to end the enumeration.
    using RowCallback = bool (*)(const CVDBRow* row, void* data);

    // Detail 4 of a call that its cancel callback stopped.
    static constexpr std::int16_t kCancelled = -11;

    explicit CVDBEngine(const CKezDbI* session);
    ~CVDBEngine() override;

    // -1 on failure, otherwise 0; resultPending (may be null) receives what Proceed answers.
    int ExecuteRQLStatement(const char* statement, bool* resultPending = nullptr);
    bool Proceed() const noexcept { return m_pending; }
    // The pending result: its number of rows (0 or more), or -1 (then GetLastError(4) tells why:
    // 100 for "no row", negative for a failure). The row count and time-out are accepted for
    // the callers' sake; the whole result is delivered at once.
    int GetDBResult(CVDBResult& result, const std::uint16_t& rowsPerCall = 10, std::uint32_t timeoutMs = 30000,
                    CancelCallback cancel = nullptr, void* cancelData = nullptr, bool flag1 = false,
                    bool flag2 = false);
    // 1 when the statement ran; result then holds its rows (none for a write). -1 otherwise,
    // "no row" included.
    int ExecuteRQLStatementAndGetDBResult(const char* statement, CVDBResult& result, std::uint16_t rowsPerCall = 10,
                                          std::uint32_t timeoutMs = 30000, CancelCallback cancel = nullptr,
                                          void* cancelData = nullptr, bool flag1 = false, bool flag2 = false);
    // Calls rowCallback on the calling thread for each row in order until it answers false, and
    // answers the number of rows it was called for; without a callback, the number of rows.
    // GetDBResultInfo already describes the result during the first call. -1 on failure.
    int ExecuteRQLStatementAndEnumDBRow(const char* statement, RowCallback rowCallback, void* rowData,
                                        std::uint16_t rowsPerCall = 10, std::uint32_t timeoutMs = 30000,
                                        CancelCallback cancel = nullptr, void* cancelData = nullptr, bool flag1 = false,
                                        bool flag2 = false);
    // The columns of the last statement that delivered rows, in SELECT order.
    CVDBResultInfo GetDBResultInfo() const { return m_info; }

    // From the server's catalogue. Nobody holds a table locked on this server.
    bool GetDBTableDesc(const CUUID& table, CVDBTableDesc& description);
    bool GetDBColumnDesc(const CUUID& column, CVDBColumnDesc& description);
    // The catalogue keeps no comments: empty for every known table or column.
    bool GetDBComment(const CUUID& tableOrColumn, std::string& comment);

private:
    enum class EOutcome
    {
        done,
        noRow,
        failed,
    };

    EOutcome Run(const char* statement, kez::engine::RqlResult& result, DBERROR& noRow);
    bool Describe(const CUUID& uuid, kez::engine::CatalogueTable& table);
    void Take(kez::engine::RqlResult& result, CVDBResult& rows);
    bool Cancelled(CancelCallback cancel, void* cancelData);
    void Reset();

    bool m_pending = false;
    bool m_pendingNoRow = false;
    DBERROR m_pendingError;
    CVDBResult m_rows;
    CVDBResultInfo m_info;
};
