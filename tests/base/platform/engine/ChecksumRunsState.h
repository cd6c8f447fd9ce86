#pragma once

// What the checksum runs of a test's server hold (ChecksumRuns), read behind the engine's back.

#include "base/platform/engine/core/ChecksumRuns.h"
#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace kez::test {

// The number of runs of each level that holds any, by the run list.
inline std::map<int, std::int64_t> RunsByLevel(ServerDatabase& db)
{
    using namespace kez::engine;
    std::map<int, std::int64_t> levels;
    StoreError error;
    auto transaction = db.Begin(ETransactionKind::read, error);
    EXPECT_TRUE(transaction) << error.message;
    if (!transaction)
        return levels;
    const EngineSql sql(db.GetDialect());
    auto statement = sql.Query(
        *transaction,
        std::string("SELECT level, COUNT(DISTINCT run) FROM ") + ChecksumRuns::kRunList + " GROUP BY level", {}, error);
    EXPECT_TRUE(statement && statement->ForEachRow(error, [&](const IStatement& row) {
        levels[static_cast<int>(EngineSql::Int(row, 0))] = EngineSql::Int(row, 1);
        return true;
    })) << error.message;
    return levels;
}

// What breaks the rule of the runs: files of the runs (checksum_recent = 1) without an entry of
// their type, checksum and size, entries without such a file, a file with two entries, and
// entries of a run that the run list does not name for its level and type. 0 when none; -1 when
// they cannot be read.
inline std::int64_t RunsAtOddsWithFiles(ServerDatabase& db)
{
    using namespace kez::engine;
    std::string entries;
    std::string unlisted;
    for (int level = 0; level < ChecksumRuns::kLevels; ++level) {
        const std::string table = ChecksumRuns::Table(level);
        entries +=
            std::string(level == 0 ? "" : " UNION ALL ") + "SELECT object, type, crc_hi, crc_lo, size FROM " + table;
        unlisted += " + (SELECT COUNT(*) FROM " + table + " c WHERE NOT EXISTS (SELECT 1 FROM " +
                    ChecksumRuns::kRunList + " r WHERE r.level = " + std::to_string(level) +
                    " AND r.run = c.run AND r.type = c.type))";
    }
    const std::string same = "c.object = o.uuid AND c.type = o.type AND c.crc_hi = o.crc_hi AND c.crc_lo = o.crc_lo "
                             "AND c.size = o.size";
    const std::string query =
        "SELECT (SELECT COUNT(*) FROM engine_objects o WHERE o.checksum_recent = 1 AND NOT EXISTS (SELECT 1 FROM (" +
        entries + ") c WHERE " + same + ")) + (SELECT COUNT(*) FROM (" + entries +
        ") c WHERE NOT EXISTS (SELECT 1 FROM engine_objects o WHERE o.checksum_recent = 1 AND " + same +
        ")) + (SELECT COUNT(*) - COUNT(DISTINCT object) FROM (" + entries + ") c)" + unlisted;
    StoreError error;
    auto transaction = db.Begin(ETransactionKind::read, error);
    std::int64_t odds = -1;
    bool found = false;
    EXPECT_TRUE(transaction && EngineSql(db.GetDialect()).ReadInt(*transaction, query, {}, odds, found, error))
        << error.message;
    return odds;
}

} // namespace kez::test
