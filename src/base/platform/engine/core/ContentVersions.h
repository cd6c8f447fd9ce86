#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/engine/core/EngineSql.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kez::engine {

// The earlier contents of a file: each content write keeps the content it replaces (units,
// attributes, chunks and the checksum, size and modification it had), the newest kKept of them,
// so that a file whose content no longer matches its checksum can be brought back to the last
// one that does. Read and written inside the caller's transaction.
class ContentVersions
{
public:
    // Each version holds a whole copy of the content: a few are enough to get past a write that
    // went wrong without letting a file that is written often grow without bound.
    static constexpr std::int64_t kKept = 3;

    struct SVersion
    {
        std::int64_t version = 0;
        std::uint64_t size = 0;
        CCRC64 checksum;
        std::string originalChecksum;
        std::int64_t modified = 0;
        int modifiedBy = 0;
    };

    // What stored content adds up to: its bytes and their CRC-64.
    struct SComputed
    {
        std::uint64_t size = 0;
        CCRC64 checksum;
    };

    explicit ContentVersions(const EngineSql& sql) : m_sql(sql) {}

    // Keeps the current content of file as its newest version; a file that has never had
    // content written keeps nothing.
    bool Keep(ITransaction& transaction, const CUUID& file, StoreError& error) const;
    // Newest first.
    bool List(ITransaction& transaction, const CUUID& file, std::vector<SVersion>& versions, StoreError& error) const;
    bool ComputeCurrent(ITransaction& transaction, const CUUID& file, SComputed& computed, StoreError& error) const;
    bool Compute(ITransaction& transaction, const CUUID& file, std::int64_t version, SComputed& computed,
                 StoreError& error) const;
    // Makes the version the file's content (units, attributes and chunks; the object row is the
    // caller's).
    bool Reinstate(ITransaction& transaction, const CUUID& file, std::int64_t version, StoreError& error) const;
    bool DeleteAll(ITransaction& transaction, const CUUID& file, StoreError& error) const;

    // Whether content of that size and checksum is what was stored under stored: a null
    // checksum never holds, nor does the "not verifiable" one of content that is not empty.
    static bool Holds(std::uint64_t size, const CCRC64& stored, const SComputed& computed);

private:
    bool Fold(ITransaction& transaction, const std::string& sql, const std::vector<StoreValue>& parameters,
              SComputed& computed, StoreError& error) const;

    const EngineSql& m_sql;
};

} // namespace kez::engine
