/*
 * Keeps copies of a file's content in four version tables, lists them, recomputes their checksums
 * and copies one back over the live rows. Keep belongs before a write, while the old content is
 * still in place. A repair can take the versions from List, newest first, add each up with
 * Compute, ask Holds whether it still matches, and give the chosen number to Reinstate. No method
 * begins or commits a transaction, so after a failure part way through, undoing the statements
 * that already ran is left to the caller.
 */
#include "base/platform/engine/core/ContentVersions.h"

#include "base/platform/engine/core/ContentStore.h"

namespace kez::engine {

// Copies by INSERT ... SELECT from the live tables and the object row, so it has to run before
// either is changed. Run later, it would keep the new content, or pair old chunks with a new
// checksum.
bool ContentVersions::Keep(ITransaction& transaction, const CUUID& file, StoreError& error) const
{
    const StoreValue id = StoreValue::Uuid(file);
    bool hasContent = false;
    std::int64_t units = 0;
    if (!m_sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_units WHERE object = ?1", {id}, units, hasContent,
                       error))
        return false;
    // Without unit rows there is nothing to bring back, and an empty version would push a useful
    // one out of the kept few.
    if (units == 0)
        return true;
    std::int64_t newest = 0;
    bool found = false;
    // MAX over no rows is NULL; COALESCE turns that into 0, so the first version of a file gets
    // number 1.
    if (!m_sql.ReadInt(transaction, "SELECT COALESCE(MAX(version), 0) FROM engine_content_versions WHERE object = ?1",
                       {id}, newest, found, error))
        return false;
    const StoreValue version = StoreValue::Int64(newest + 1);
    if (!m_sql.Run(transaction,
                   "INSERT INTO engine_content_versions (object, version, size, crc_lo, crc_hi, original_checksum, "
                   "modified, modified_by) SELECT uuid, ?2, size, crc_lo, crc_hi, original_checksum, modified, "
                   "modified_by FROM engine_objects WHERE uuid = ?1",
                   {id, version}, error) ||
        !m_sql.Run(transaction,
                   "INSERT INTO engine_version_units (object, version, unit, flag, fragments, size, tokens) "
                   "SELECT object, ?2, unit, flag, fragments, size, tokens FROM engine_units WHERE object = ?1",
                   {id, version}, error) ||
        !m_sql.Run(transaction,
                   "INSERT INTO engine_version_unit_attributes (object, version, unit, position, text) "
                   "SELECT object, ?2, unit, position, text FROM engine_unit_attributes WHERE object = ?1",
                   {id, version}, error) ||
        !m_sql.Run(transaction,
                   "INSERT INTO engine_version_chunks (object, version, unit, chunk, data) "
                   "SELECT object, ?2, unit, chunk, data FROM engine_content WHERE object = ?1",
                   {id, version}, error))
        return false;
    // With newest 5 the copy just made is 6 and the limit is 6 - 3 = 3, which leaves 4, 5 and 6.
    // For a first version the limit is 1 - 3 = -2 and nothing goes.
    const std::vector<StoreValue> oldest = {id, StoreValue::Int64(newest + 1 - kKept)};
    // SQL cannot bind a table name as a parameter, so it is joined into the text from these fixed
    // literals.
    for (const char* table : {"engine_content_versions", "engine_version_units", "engine_version_unit_attributes",
                              "engine_version_chunks"}) {
        if (!m_sql.Run(transaction, std::string("DELETE FROM ") + table + " WHERE object = ?1 AND version <= ?2",
                       oldest, error))
            return false;
    }
    return true;
}

bool ContentVersions::List(ITransaction& transaction, const CUUID& file, std::vector<SVersion>& versions,
                           StoreError& error) const
{
    versions.clear();
    std::unique_ptr<IStatement> s =
        m_sql.Query(transaction,
                    "SELECT version, size, crc_lo, crc_hi, original_checksum, modified, modified_by "
                    "FROM engine_content_versions WHERE object = ?1 ORDER BY version DESC",
                    {StoreValue::Uuid(file)}, error);
    if (!s)
        return false;
    // Rows read before a failing step stay in versions, so the list is complete only when the
    // answer is true.
    for (;;) {
        const EStepResult step = s->Step(error);
        if (step == EStepResult::error)
            return false;
        if (step == EStepResult::done)
            return true;
        SVersion version;
        version.version = EngineSql::Int(*s, 0);
        version.size = static_cast<std::uint64_t>(EngineSql::Int(*s, 1));
        // The high half is passed first, although the query selects crc_lo (column 2) before
        // crc_hi (column 3).
        version.checksum = CCRC64(static_cast<std::uint32_t>(EngineSql::Int(*s, 3)),
                                  static_cast<std::uint32_t>(EngineSql::Int(*s, 2)));
        version.originalChecksum = EngineSql::Text(*s, 4);
        version.modified = EngineSql::Int(*s, 5);
        version.modifiedBy = static_cast<int>(EngineSql::Int(*s, 6));
        versions.push_back(std::move(version));
    }
}

// Expects chunk blobs in column 0 and folds them row by row into one running CRC. A CRC depends on
// the order of the bytes, so the query has to sort by unit and then chunk.
bool ContentVersions::Fold(ITransaction& transaction, const std::string& sql, const std::vector<StoreValue>& parameters,
                           SComputed& computed, StoreError& error) const
{
    computed = {};
    std::unique_ptr<IStatement> s = m_sql.Query(transaction, sql, parameters, error);
    if (!s)
        return false;
    for (;;) {
        const EStepResult step = s->Step(error);
        if (step == EStepResult::error)
            return false;
        if (step == EStepResult::done)
            break;
        StoreValue data;
        if (!s->Column(0, EValueKind::blob, data, error))
            return false;
        const StoreValue::Bytes& bytes = data.AsBlob();
        computed.checksum.calc(bytes.data(), bytes.size());
        computed.size += bytes.size();
    }
    // With no bytes folded in, the marker for empty content takes the place of the CRC.
    if (computed.size == 0)
        computed.checksum = ContentStore::kNotVerifiable;
    return true;
}

bool ContentVersions::ComputeCurrent(ITransaction& transaction, const CUUID& file, SComputed& computed,
                                     StoreError& error) const
{
    return Fold(transaction, "SELECT data FROM engine_content WHERE object = ?1 ORDER BY unit, chunk",
                {StoreValue::Uuid(file)}, computed, error);
}

bool ContentVersions::Compute(ITransaction& transaction, const CUUID& file, std::int64_t version, SComputed& computed,
                              StoreError& error) const
{
    return Fold(transaction,
                "SELECT data FROM engine_version_chunks WHERE object = ?1 AND version = ?2 ORDER BY unit, chunk",
                {StoreValue::Uuid(file), StoreValue::Int64(version)}, computed, error);
}

// Copies the version back rather than moving it, so it stays in the list. The live units must go
// first or the inserts would mix with them. Nothing checks that the version exists: a number
// without rows would leave the file without units.
bool ContentVersions::Reinstate(ITransaction& transaction, const CUUID& file, std::int64_t version,
                                StoreError& error) const
{
    const std::vector<StoreValue> key = {StoreValue::Uuid(file), StoreValue::Int64(version)};
    return ContentStore(m_sql).DeleteUnits(transaction, file, error) &&
           m_sql.Run(transaction,
                     "INSERT INTO engine_units (object, unit, flag, fragments, size, tokens) SELECT object, unit, "
                     "flag, fragments, size, tokens FROM engine_version_units WHERE object = ?1 AND version = ?2",
                     key, error) &&
           m_sql.Run(transaction,
                     "INSERT INTO engine_unit_attributes (object, unit, position, text) SELECT object, unit, "
                     "position, text FROM engine_version_unit_attributes WHERE object = ?1 AND version = ?2",
                     key, error) &&
           m_sql.Run(transaction,
                     "INSERT INTO engine_content (object, unit, chunk, data) SELECT object, unit, chunk, data "
                     "FROM engine_version_chunks WHERE object = ?1 AND version = ?2",
                     key, error);
}

// Leaves the live content alone. The next Keep finds no version and numbers from 1 again.
bool ContentVersions::DeleteAll(ITransaction& transaction, const CUUID& file, StoreError& error) const
{
    for (const char* table : {"engine_content_versions", "engine_version_units", "engine_version_unit_attributes",
                              "engine_version_chunks"}) {
        if (!m_sql.Run(transaction, std::string("DELETE FROM ") + table + " WHERE object = ?1",
                       {StoreValue::Uuid(file)}, error))
            return false;
    }
    return true;
}

bool ContentVersions::Holds(std::uint64_t size, const CCRC64& stored, const SComputed& computed)
{
    if (stored.IsNull() || computed.size != size)
        return false;
    // The marker says nothing about the bytes, so the size decides: 0 stored and 0 computed holds,
    // 10 stored and 10 computed does not.
    if (stored == ContentStore::kNotVerifiable)
        return size == 0;
    return computed.checksum == stored;
}

} // namespace kez::engine
