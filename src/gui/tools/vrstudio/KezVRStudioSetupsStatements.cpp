/*
 * Builds the RQL statements that read, insert, change and delete setups, and runs statements on a
 * session. A builder that cannot make its statement returns an empty string, and both execute
 * functions answer that with false, so a builder's result can be passed on untested.
 * ExecuteAndRead hands back the result with its info, which RowsOfResult needs together to make
 * row objects.
 */
#include "gui/tools/vrstudio/KezVRStudioSetupsStatements.h"

#include "base/abstractdata/DBFieldValue.h"
#include "base/abstractdata/RowKezVRStudioSetup.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"
#include "base/utilities/KezDebug.h"

namespace kez::vrstudio {

namespace {

using Row = CRowKezVRStudioSetup;

constexpr std::uint16_t kRowsPerCall = 10;
constexpr std::uint32_t kTimeoutMs = 30000;

// Addresses one field as {column}.{row}, both written as UUIDs in braces.
std::string FieldOf(unsigned int columnId, const CUUID& row)
{
    return "{" + Row::GetColumnUUID(columnId).ToString(CUUID::uuidFmt) + "}.{" + row.ToString(CUUID::uuidFmt) + "}";
}

} // namespace

std::string BuildSelectAllStatement()
{
    std::string statement;
    if (!CRowUserTablesGeneric::BuildSelectStatement(statement, Row::GetDescription(), {}, {}))
        return {};
    return statement;
}

std::string BuildInsertStatement(std::int16_t studioId, std::int16_t cameraId, const std::string& value)
{
    // The statement is later passed on as a C string, which ends at the first zero character. A
    // value such as "ab", zero, "cd" would cut the statement off after "ab", so it is refused.
    if (value.find('\0') != std::string::npos)
        return {};
    std::string statement;
    const std::vector<SUserTableColumnValue> values = {
        SDBFieldValue(Row::eColStudioID, studioId),
        SDBFieldValue(Row::eColCameraID, cameraId),
        SDBFieldValue(Row::eColValue, value),
    };
    if (!CRowUserTablesGeneric::BuildInsertStatement(statement, Row::GetDescription(), values))
        return {};
    return statement;
}

std::string BuildSetValueStatement(const CUUID& row, const std::string& value)
{
    if (value.find('\0') != std::string::npos)
        return {};
    return "RQL SET " + FieldOf(Row::eColValue, row) + " = " + SDBFieldValue::QuoteText(value);
}

std::string BuildClearValueStatement(const CUUID& row)
{
    // NULL stands unquoted here; sent through BuildSetValueStatement it would be stored as a text.
    return "RQL SET " + FieldOf(Row::eColValue, row) + " = NULL";
}

std::string BuildDeleteStatement(const CUUID& row)
{
    // The row is addressed through its studio ID field, as DEL is given the same {column}.{row}
    // form as SET.
    return "RQL DEL " + FieldOf(Row::eColStudioID, row);
}

bool ExecuteAndRead(CKezDbI& session, const std::string& statement, CVDBResult* result, CVDBResultInfo* info)
{
    if (statement.empty())
        return false;
    CVDBEngine engine(&session);
    CVDBResult rows;
    const bool done = engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), rows, kRowsPerCall, kTimeoutMs,
                                                               nullptr, nullptr, false, false) == 1;
    // Both outputs are optional and are filled even when the call failed, so the return value has
    // to be checked first.
    if (result)
        *result = std::move(rows);
    if (info)
        *info = engine.GetDBResultInfo();
    return done;
}

bool ExecuteThenFetch(CKezDbI& session, const std::string& statement)
{
    if (statement.empty())
        return false;
    CVDBEngine engine(&session);
    bool ok = engine.ExecuteRQLStatement(statement.c_str(), nullptr) != -1;
    // When Proceed returns false there is nothing to fetch, and the statement still counts as
    // done. A fetched result is dropped; just its return code matters, and a negative one means
    // failure.
    if (ok && engine.Proceed()) {
        CVDBResult result;
        ok = engine.GetDBResult(result, kRowsPerCall, kTimeoutMs, nullptr, nullptr, false, false) >= 0;
    }
    if (!ok)
        session.GetLastError(4);
    return ok;
}

std::vector<std::unique_ptr<CRowKezVRStudioSetup>> RowsOfResult(const CVDBResult& result, const CVDBResultInfo& info)
{
    std::vector<std::unique_ptr<CRowKezVRStudioSetup>> rows;
    for (const CVDBRow& row : result) {
        // Rows with another state are left out, so the vector can be shorter than the result:
        // states 0, 1, 0 give two rows, and positions in the two need not match.
        if (row.GetEState() == 0)
            rows.push_back(std::make_unique<CRowKezVRStudioSetup>(row, info, true));
    }
    return rows;
}

} // namespace kez::vrstudio
