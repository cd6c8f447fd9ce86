#pragma once

// Damages the stored content of a file of an embedded server behind the engine's back, through
// the server's own store, as a failing disk would, so that checks and restores meet real
// damage. The server is found under the naming root of the test (TestServerRoot); sessions may
// stay open meanwhile.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/NamingService.h"
#include "support/ServerStoreAccess.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kez::test {

enum class EContentDamage
{
    alterBytes, // every byte of the first chunk changed, its size kept: only the checksum tells
    cutShort,   // every chunk cut to one byte: the content no longer adds up to the size
    markDefect, // the file's defect mark set, its content left alone
};

inline bool DamageStoredContent(const std::string& server, const CUUID& file, EContentDamage damage,
                                std::string& failure, const std::string& namingService = "LOCALHOST")
{
    const char* root = std::getenv("KEZ_NAMING_ROOT");
    if (root == nullptr || *root == '\0') {
        failure = "no naming root";
        return false;
    }
    const char* statement = nullptr;
    switch (damage) {
    case EContentDamage::alterBytes:
        break;
    case EContentDamage::cutShort:
        statement = "UPDATE engine_content SET data = ?2 WHERE object = ?1";
        break;
    case EContentDamage::markDefect:
        statement = "UPDATE engine_objects SET defect = 1 WHERE uuid = ?1";
        break;
    }
    const std::unique_ptr<kez::engine::IRelationalStore> opened =
        OpenServerDatabase(std::filesystem::path(root) / namingService / server, failure);
    if (!opened)
        return false;
    kez::engine::IRelationalStore& store = *opened;
    kez::engine::StoreError error;
    const kez::engine::EngineSql sql(store.GetDialect());
    auto transaction = store.Begin(kez::engine::ETransactionKind::write, error);
    bool done = transaction != nullptr;
    if (done && damage == EContentDamage::alterBytes) {
        // The first chunk of the first unit, read and written back complemented.
        kez::engine::StoreValue::Bytes bytes;
        std::int64_t unit = 0;
        std::int64_t chunk = 0;
        bool found = false;
        done = sql.ReadRow(*transaction,
                           "SELECT unit, chunk, data FROM engine_content WHERE object = ?1 ORDER BY unit, chunk "
                           "LIMIT 1",
                           {kez::engine::StoreValue::Uuid(file)}, error, [&](const kez::engine::IStatement& row) {
                               unit = kez::engine::EngineSql::Int(row, 0);
                               chunk = kez::engine::EngineSql::Int(row, 1);
                               const kez::engine::StoreValue value = row.ColumnValue(2);
                               if (value.Kind() == kez::engine::EValueKind::blob)
                                   bytes = value.AsBlob();
                               found = true;
                               return true;
                           });
        if (done && (!found || bytes.empty())) {
            failure = "the file has no stored content";
            return false;
        }
        // A byte-wise complement keeps the length and differs in every byte.
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(~byte);
        done = done && sql.Run(*transaction,
                               "UPDATE engine_content SET data = ?4 WHERE object = ?1 AND unit = ?2 AND chunk = ?3",
                               {kez::engine::StoreValue::Uuid(file), kez::engine::StoreValue::Int64(unit),
                                kez::engine::StoreValue::Int64(chunk), kez::engine::StoreValue::Blob(bytes)},
                               error);
    } else if (done) {
        std::vector<kez::engine::StoreValue> values = {kez::engine::StoreValue::Uuid(file)};
        if (damage == EContentDamage::cutShort)
            values.push_back(kez::engine::StoreValue::Blob(kez::engine::StoreValue::Bytes(1, 0)));
        done = sql.Run(*transaction, statement, values, error);
    }
    done = done && transaction->Commit(error);
    if (!done)
        failure = error.message;
    store.Close();
    return done;
}

} // namespace kez::test
