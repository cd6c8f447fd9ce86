#include "base/platform/kezdbi/VDBEngine.h"

#include "base/platform/engine/exec/RqlError.h"
#include "base/platform/engineapi/CatalogueTable.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/RqlResult.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <utility>

using kez::engine::CatalogueTable;
using kez::engine::EngineError;
using kez::engine::EValueKind;
using kez::engine::IServerEngine;
using kez::engine::RqlError;
using kez::engine::RqlResult;
using kez::engine::SessionId;
using kez::engine::StoreValue;

namespace {
CVDBField ToField(const RqlResult::SColumnInfo& column, const StoreValue& value, const CUUID& row)
{
    CVDBField field(row);
    if (value.IsNull()) {
        field.SetNull(column.type);
        return field;
    }
    switch (column.type) {
    case KezDbDB::eDataTypeShort:
    case KezDbDB::eDataTypeLong:
    case KezDbDB::eDataTypeInt64:
        field.SetInteger(column.type, value.AsInt64());
        break;
    case KezDbDB::eDataTypeTime:
        field.SetInteger(column.type, value.Kind() == EValueKind::time ? value.AsTime().GetTime() : value.AsInt64());
        break;
    case KezDbDB::eDataTypeFloat:
    case KezDbDB::eDataTypeDouble:
        field.SetReal(column.type, value.AsReal());
        break;
    case KezDbDB::eDataTypeText:
    case KezDbDB::eDataTypeText2:
        field.SetText(column.type, value.AsText());
        break;
    case KezDbDB::eDataTypeUUID:
        field.SetUUID(value.AsUuid());
        break;
    default:
        field.SetNull(column.type);
        break;
    }
    return field;
}
} // namespace

CVDBEngine::CVDBEngine(const CKezDbI* session) : CVDBBase(session) {}

CVDBEngine::~CVDBEngine() = default;

void CVDBEngine::Reset()
{
    m_pending = false;
    m_pendingNoRow = false;
    m_pendingError = DBERROR();
    m_rows.clear();
}

CVDBEngine::EOutcome CVDBEngine::Run(const char* statement, RqlResult& result, DBERROR& noRow)
{
    Reset();
    if (Session() == nullptr) {
        Fail(DBERROR(EngineError::errSessionNotActive, {}, "session not active: no session"));
        return EOutcome::failed;
    }
    if (statement == nullptr || *statement == '\0') {
        DBERROR error;
        RqlError::Fail(error, RqlError::errRQLEngineError, RqlError::syntax, "syntax error: no statement");
        Fail(error);
        return EOutcome::failed;
    }
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    if (!Session()->GetEngineSession(engine, session)) {
        Fail(Session()->GetLastErrorDetail());
        return EOutcome::failed;
    }
    DBERROR error;
    if (engine->ExecuteRql(session, statement, result, error))
        return EOutcome::done;
    if (RqlError::IsNoRow(error)) {
        noRow = error;
        return EOutcome::noRow;
    }
    Fail(error);
    return EOutcome::failed;
}

void CVDBEngine::Take(RqlResult& result, CVDBResult& rows)
{
    m_info = CVDBResultInfo();
    m_info.SetIsJoin(result.isJoin);
    m_info.SetNoOfDBRows(static_cast<std::uint32_t>(result.rows.size()));
    for (const RqlResult::SColumnInfo& column : result.columns)
        m_info.emplace_back(column.uuid, column.type, column.name.c_str(), column.tableUuid, column.tableName.c_str());
    rows.clear();
    rows.reserve(result.rows.size());
    for (std::size_t r = 0; r < result.rows.size(); ++r) {
        CVDBRow row;
        row.reserve(result.columns.size());
        for (std::size_t c = 0; c < result.columns.size(); ++c)
            row.push_back(ToField(result.columns[c], result.rows[r].values.at(c), result.FieldRowUuid(r, c)));
        rows.push_back(std::move(row));
    }
}

bool CVDBEngine::Cancelled(CancelCallback cancel, void* cancelData)
{
    if (cancel == nullptr || !cancel(cancelData))
        return false;
    Fail(DBERROR(EngineError::errRQLEngineError, {0, 0, 0, kCancelled}, "RQL engine error: cancelled"));
    return true;
}

int CVDBEngine::ExecuteRQLStatement(const char* statement, bool* resultPending)
{
    RqlResult result;
    DBERROR noRow;
    const EOutcome outcome = Run(statement, result, noRow);
    if (resultPending != nullptr)
        *resultPending = false;
    if (outcome == EOutcome::failed)
        return -1;
    if (outcome == EOutcome::noRow) {
        m_pending = true;
        m_pendingNoRow = true;
        m_pendingError = noRow;
    } else if (result.HasRowSet()) {
        Take(result, m_rows);
        m_pending = true;
    }
    if (resultPending != nullptr)
        *resultPending = m_pending;
    return 0;
}

int CVDBEngine::GetDBResult(CVDBResult& result, const std::uint16_t& rowsPerCall, std::uint32_t timeoutMs,
                            CancelCallback cancel, void* cancelData, bool flag1, bool flag2)
{
    result.clear();
    if (!m_pending) {
        DBERROR error;
        RqlError::Fail(error, RqlError::errRQLEngineError, RqlError::invalid, "RQL engine error: no result to fetch");
        Fail(error);
        return -1;
    }
    if (m_pendingNoRow) {
        const DBERROR noRow = m_pendingError;
        Reset();
        Fail(noRow);
        return -1;
    }
    if (Cancelled(cancel, cancelData)) {
        Reset();
        return -1;
    }
    result = std::move(m_rows);
    Reset();
    return static_cast<int>(result.size());
}

int CVDBEngine::ExecuteRQLStatementAndGetDBResult(const char* statement, CVDBResult& result, std::uint16_t rowsPerCall,
                                                  std::uint32_t timeoutMs, CancelCallback cancel, void* cancelData,
                                                  bool flag1, bool flag2)
{
    result.clear();
    RqlResult outcome;
    DBERROR noRow;
    switch (Run(statement, outcome, noRow)) {
    case EOutcome::failed:
        return -1;
    case EOutcome::noRow:
        Fail(noRow);
        return -1;
    case EOutcome::done:
        break;
    }
    if (Cancelled(cancel, cancelData))
        return -1;
    if (outcome.HasRowSet())
        Take(outcome, result);
    return 1;
}

int CVDBEngine::ExecuteRQLStatementAndEnumDBRow(const char* statement, RowCallback rowCallback, void* rowData,
                                                std::uint16_t rowsPerCall, std::uint32_t timeoutMs,
                                                CancelCallback cancel, void* cancelData, bool flag1, bool flag2)
{
    RqlResult outcome;
    DBERROR noRow;
    switch (Run(statement, outcome, noRow)) {
    case EOutcome::failed:
        return -1;
    case EOutcome::noRow:
        Fail(noRow);
        return -1;
    case EOutcome::done:
        break;
    }
    CVDBResult rows;
    if (outcome.HasRowSet())
        Take(outcome, rows);
    if (rowCallback == nullptr)
        return static_cast<int>(rows.size());
    int called = 0;
    for (const CVDBRow& row : rows) {
        if (Cancelled(cancel, cancelData))
            return -1;
        ++called;
        if (!rowCallback(&row, rowData))
            break;
    }
    return called;
}

bool CVDBEngine::Describe(const CUUID& uuid, CatalogueTable& table)
{
    if (Session() == nullptr)
        return Fail(DBERROR(EngineError::errSessionNotActive, {}, "session not active: no session"));
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
    if (!Session()->GetEngineSession(engine, session))
        return Fail(Session()->GetLastErrorDetail());
    DBERROR error;
    if (!engine->DescribeRqlTable(session, uuid, table, error))
        return Fail(error);
    return true;
}

bool CVDBEngine::GetDBTableDesc(const CUUID& table, CVDBTableDesc& description)
{
    CatalogueTable found;
    if (!Describe(table, found))
        return false;
    if (found.uuid != table) {
        DBERROR error;
        RqlError::Fail(error, RqlError::errRQLEngineError, RqlError::unknownTable,
                       "there is no table " + table.ToString());
        return Fail(error);
    }
    description = CVDBTableDesc(found.uuid, found.name, static_cast<int>(found.columns.size()), 0);
    return true;
}

bool CVDBEngine::GetDBColumnDesc(const CUUID& column, CVDBColumnDesc& description)
{
    CatalogueTable found;
    if (!Describe(column, found))
        return false;
    const kez::engine::CatalogueColumn* described = found.FindColumn(column);
    if (described == nullptr) {
        DBERROR error;
        RqlError::Fail(error, RqlError::errRQLEngineError, RqlError::unknownColumn,
                       "there is no column " + column.ToString());
        return Fail(error);
    }
    description = CVDBColumnDesc(described->uuid, found.uuid, described->name, described->type, described->position,
                                 described->nullable);
    return true;
}

bool CVDBEngine::GetDBComment(const CUUID& tableOrColumn, std::string& comment)
{
    CatalogueTable found;
    if (!Describe(tableOrColumn, found))
        return false;
    comment.clear();
    return true;
}
