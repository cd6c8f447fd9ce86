#include "base/serverdata/VQZServerDataBaseForDBEngine.h"

#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"

#include <memory>

namespace {

// The client library's "no row" detail of a result that found nothing.
constexpr int kDetailNoRow = 100;

// Runs a select; false when the server refused it or did not answer. A select that found no
// row is a result of no rows.
bool RunSelect(CKezDbI* session, const std::string& statement, CVDBResult& result, CVDBResultInfo& info)
{
    CVDBEngine engine(session);
    const int code = engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result, 10,
                                                              CVQZServerDataBaseForDBEngine::kStatementTimeoutMs,
                                                              nullptr, nullptr, false, false);
    if (code != 1) {
        result.clear();
        if (engine.GetLastErrorLocal()[4] != kDetailNoRow)
            return false;
    }
    info = engine.GetDBResultInfo();
    return true;
}

} // namespace

void CVQZServerDataBaseForDBEngine::BuildSelect(std::string& out, const CRowUserTablesGeneric& table,
                                                const std::vector<std::uint32_t>& columns,
                                                const std::vector<SUserTableCondition>& conditions)
{
    if (!CRowUserTablesGeneric::BuildSelectStatement(out, table.GetTableDescription(), columns, conditions))
        out = kSelectStatementNotSupported;
}

CRow* CVQZServerDataBaseForDBEngine::LoadOneFromArchive(const SOpenArchiveTables& archive,
                                                        const CVRowBaseForPrimaryKey& key, CUUID& rowUUID)
{
    return nullptr;
}

bool CVQZServerDataBaseForDBEngine::LoadAllFromArchive(FullRowMap& rows)
{
    return false;
}

bool CVQZServerDataBaseForDBEngine::LoadAllFromDb(CKezDbI* session, FullRowMap& rows)
{
    if (session == nullptr)
        return false;
    rows.clear();
    std::string statement;
    BuildSelectAllStatement(statement);
    if (statement == kSelectStatementNotSupported)
        return false;
    CVDBResult result;
    CVDBResultInfo info;
    if (!RunSelect(session, statement, result, info))
        return false;
    const std::size_t columns = GetSelectAllColumnCount();
    for (const CVDBRow& row : result) {
        if (row.size() != columns) {
            for (auto& entry : rows)
                delete entry.second;
            rows.clear();
            return false;
        }
        if (row.GetEState() != CVDBRow::kStateValid)
            continue;
        std::unique_ptr<CRowUserTablesGeneric> fullRow(FillRow(row, info));
        if (!fullRow)
            break;
        const CUUID rowUUID = fullRow->GetRowUUID();
        if (rows.emplace(rowUUID, fullRow.get()).second)
            fullRow.release();
    }
    return true;
}

CRow* CVQZServerDataBaseForDBEngine::LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID)
{
    if (session == nullptr)
        return nullptr;
    std::string statement;
    BuildSelectOneStatement(statement, &key);
    if (statement == kSelectStatementNotSupported)
        return nullptr;
    CVDBResult result;
    CVDBResultInfo info;
    if (!RunSelect(session, statement, result, info))
        return nullptr;
    for (const CVDBRow& row : result) {
        if (row.GetEState() != CVDBRow::kStateValid)
            continue;
        CRowUserTablesGeneric* fullRow = FillRow(row, info);
        if (fullRow)
            rowUUID = fullRow->GetRowUUID();
        return fullRow;
    }
    return nullptr;
}

bool CVQZServerDataBaseForDBEngine::OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    if (item.kind != kKindRowNew && item.kind != kKindRowUpdate && item.kind != kKindRowDelete)
        return false;
    if (!IsTableOfThisCache(serverId, item))
        return false;
    if (IsLoaded())
        return true;
    if (item.kind == kKindRowNew)
        return GetNumberOfActiveReceivers() > 0;
    return FindByRowUUID(item.third);
}

void CVQZServerDataBaseForDBEngine::OnRowNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                             const CVDBRow& row, const CVDBResultInfo& resultInfo)
{
    std::unique_ptr<CRowUserTablesGeneric> fullRow(FillRow(row, resultInfo));
    if (!fullRow)
        return;
    bool present = false;
    if (AddRow(item.third, *fullRow, present))
        DistributeAdded(serverId, *fullRow);
}

std::unique_ptr<CRowUserTablesGeneric> CVQZServerDataBaseForDBEngine::ShellOfCachedRow(const CUUID& rowUUID,
                                                                                       CVRowBaseForPrimaryKey*& key)
{
    CVRowBaseForData* data = nullptr;
    key = nullptr;
    if (!FindByRowUUID(rowUUID, &data, &key) || data == nullptr || key == nullptr)
        return nullptr;
    return std::unique_ptr<CRowUserTablesGeneric>(CreateFullRowShell(rowUUID, *key, *data));
}

void CVQZServerDataBaseForDBEngine::OnRowUpdate(const std::uint16_t& serverId, const SUpdateInDBEngine& item,
                                                const CVDBField& field, const CVDBColumnInfo& columnInfo)
{
    CVRowBaseForPrimaryKey* key = nullptr;
    std::unique_ptr<CRowUserTablesGeneric> shell = ShellOfCachedRow(item.third, key);
    if (!shell)
        return;
    std::uint32_t columnId = 0;
    if (!CUserTablesUtilities::SetOrAddColumnInRowFromRAZField(shell.get(), field, columnInfo, &columnId))
        return;
    std::unique_ptr<CVRowBaseForPrimaryKey> keyCopy(key->ClonePrimaryKey());
    if (!keyCopy)
        return;
    if (!UpdateRow(item.third, *keyCopy, *shell))
        return;
    DistributeUpdated(serverId, *keyCopy, *shell, columnId);
}

void CVQZServerDataBaseForDBEngine::OnRowDelete(const std::uint16_t& serverId, const SUpdateInDBEngine& item)
{
    CVRowBaseForPrimaryKey* key = nullptr;
    std::unique_ptr<CRowUserTablesGeneric> shell = ShellOfCachedRow(item.third, key);
    if (!shell)
        return;
    std::unique_ptr<CVRowBaseForPrimaryKey> keyCopy(key->ClonePrimaryKey());
    if (RemoveRow(item.third) && keyCopy)
        DistributeDeleted(serverId, *keyCopy, *shell);
}
