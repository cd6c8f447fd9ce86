#pragma once

// The caches of server tables read through RQL (alerts, applications, add-on template groups
// and templates): they read all rows or one row with a select statement, follow the server's
// row additions, changes and deletions of their table, and announce each change to their own
// receivers.

#include "base/abstractdata/UserTableCondition.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBResultInfo.h"
#include "base/platform/kezdbi/VDBRow.h"
#include "base/serverdata/VQZServerDataBase.h"
#include "base/serverdata/VQZServerDataUpdateInDBEngineDistributor.h"
#include "base/serverdata/VQZServerUpdateInDBEngineReceiverDistributor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRowUserTablesGeneric;

class CVQZServerDataBaseForDBEngine : public CVQZServerDataBase,
                                      public IVUpdateInDBEngineReceiver,
                                      public CVQZServerDataUpdateInDBEngineDistributor
{
public:
    // The kinds of the row notifications.
    static constexpr std::uint32_t kKindRowNew = 13;
    static constexpr std::uint32_t kKindRowUpdate = 14;
    static constexpr std::uint32_t kKindRowDelete = 15;
    // How long a statement waits for the server.
    static constexpr std::uint32_t kStatementTimeoutMs = 30000;

    explicit CVQZServerDataBaseForDBEngine(const std::uint16_t& serverId) : CVQZServerDataBase(serverId) {}
    ~CVQZServerDataBaseForDBEngine() override = default;

    // IVUpdateInDBEngineReceiver
    bool OnNotification(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;
    bool IsVisible() override { return true; }
    void OnRowNew(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CVDBRow& row,
                  const CVDBResultInfo& resultInfo) override;
    void OnRowUpdate(const std::uint16_t& serverId, const SUpdateInDBEngine& item, const CVDBField& field,
                     const CVDBColumnInfo& columnInfo) override;
    void OnRowDelete(const std::uint16_t& serverId, const SUpdateInDBEngine& item) override;

protected:
    CRow* LoadOneFromArchive(const SOpenArchiveTables& archive, const CVRowBaseForPrimaryKey& key,
                             CUUID& rowUUID) override;
    CRow* LoadOneFromDb(CKezDbI* session, const CVRowBaseForPrimaryKey& key, CUUID& rowUUID) override;
    bool LoadAllFromArchive(FullRowMap& rows) override;
    bool LoadAllFromDb(CKezDbI* session, FullRowMap& rows) override;

    // Same server, the cache's table, and for a row update a column the cache keeps.
    virtual bool IsTableOfThisCache(const std::uint16_t& serverId, const SUpdateInDBEngine& item) = 0;
    virtual void BuildSelectOneStatement(std::string& out, const CVRowBaseForPrimaryKey* key) = 0;
    virtual std::size_t GetSelectOneColumnCount() = 0;
    virtual void BuildSelectAllStatement(std::string& out) = 0;
    // Fields every row of the select-all result must have.
    virtual std::size_t GetSelectAllColumnCount() = 0;
    // An empty full row carrying the row UUID (and what the cache adds from its rows).
    virtual CRowUserTablesGeneric* CreateFullRowShell(const CUUID& rowUUID, const CVRowBaseForPrimaryKey& key,
                                                      const CVRowBaseForData& data) = 0;
    virtual CRowUserTablesGeneric* FillRow(const CVDBRow& row, const CVDBResultInfo& resultInfo) = 0;

    // Fills out from the cached entries in key order, each with its row UUID: function(rowUUID,
    // key, data) returns false to stop. An entry of another kind or without a row UUID ends the
    // walk. A null out only makes sure the cache is loaded.
    template <class TKey, class TData, class TOut, class TFunction> void FillFromCache(TOut* out, TFunction&& function)
    {
        if (out == nullptr) {
            GetMaps(nullptr, nullptr);
            return;
        }
        out->clear();
        KeyMap keys;
        UUIDMap uuids;
        GetMaps(&keys, &uuids);
        for (const auto& [key, data] : keys) {
            const auto* typedKey = dynamic_cast<const TKey*>(key);
            const auto* typedData = dynamic_cast<const TData*>(data);
            if (typedKey == nullptr || typedData == nullptr)
                return;
            const CUUID* rowUUID = nullptr;
            for (const auto& [uuid, row] : uuids) {
                if (row == data) {
                    rowUUID = &uuid;
                    break;
                }
            }
            if (rowUUID == nullptr || !function(*rowUUID, *typedKey, *typedData))
                return;
        }
    }

    // The announcements of caches whose receivers take the full row or the key of their kind.
    template <class TReceiver, class TRow>
    static void NotifyAddedRow(IVUpdateReceiver* receiver, const std::uint16_t& serverId, const CRow& fullRow)
    {
        auto* target = dynamic_cast<TReceiver*>(receiver);
        const auto* row = dynamic_cast<const TRow*>(&fullRow);
        if (target && row && target->WantsAdded(serverId))
            target->OnAdded(serverId, *row);
    }
    template <class TReceiver, class TKey>
    static void NotifyDeletedKey(IVUpdateReceiver* receiver, const std::uint16_t& serverId,
                                 const CVRowBaseForPrimaryKey& key)
    {
        auto* target = dynamic_cast<TReceiver*>(receiver);
        const auto* typedKey = dynamic_cast<const TKey*>(&key);
        if (target && typedKey && target->WantsDeleted(serverId, *typedKey))
            target->OnDeleted(serverId, *typedKey);
    }

    // An empty full row for the cached row, with the cache's key of it; null when the row is not
    // cached or has no shell.
    std::unique_ptr<CRowUserTablesGeneric> ShellOfCachedRow(const CUUID& rowUUID, CVRowBaseForPrimaryKey*& key);

    // The statement builder's text, or "SelectStatementNotSupported" when it refused.
    static void BuildSelect(std::string& out, const CRowUserTablesGeneric& table,
                            const std::vector<std::uint32_t>& columns,
                            const std::vector<SUserTableCondition>& conditions);
};
