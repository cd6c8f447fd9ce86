#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/VOFChecksum.h"
#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/SessionRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kez::engine {

// The rows of file content (units, their chunks and attributes), version tags, history and
// pictures, read and written inside the caller's transaction. Rights and notifications are the
// engine's business.
class ContentStore
{
public:
    // "No verifiable checksum": that of empty content, whose CRC-64 0 would mark the file as
    // corrupt together with its size 0.
    static const CCRC64 kNotVerifiable;

    explicit ContentStore(const EngineSql& sql) : m_sql(sql) {}

    // The data units, in order, with their attribute texts.
    bool ReadUnits(ITransaction& transaction, const CUUID& uuid, std::vector<UnitHeader>& units,
                   StoreError& error) const;
    // The stored chunks of a data unit from first to last (inclusive), in order; visit answers
    // false to stop. damaged is set when a chunk other than the unit's last one is short.
    using ChunkVisitor = std::function<bool(std::int64_t chunk, const std::vector<std::uint8_t>& data)>;
    bool ReadChunks(ITransaction& transaction, const CUUID& uuid, std::uint32_t unit, std::int64_t first,
                    std::int64_t last, const ChunkVisitor& visit, StoreError& error) const;
    // Removes every data unit with its chunks and attributes.
    bool DeleteUnits(ITransaction& transaction, const CUUID& uuid, StoreError& error) const;

    // What WriteUnit did.
    struct SWritten
    {
        std::uint64_t size = 0;
        bool readerFailed = false; // the reader answered -1 or more than asked
        bool sizeMismatch = false; // the header's size was not 0 and not what the reader gave
    };
    // Stores one data unit as index (its chunks, header and attributes), folding its bytes into
    // crc and md5 (when given). Header checks are the caller's.
    bool WriteUnit(ITransaction& transaction, const CUUID& uuid, std::uint32_t index, const NewUnit& unit, CCRC64& crc,
                   CVOFChecksum* md5, SWritten& written, StoreError& error) const;

    bool ReadVersionTag(ITransaction& transaction, const CUUID& uuid, std::optional<VersionTagRecord>& tag,
                        StoreError& error) const;
    // nullopt removes it.
    bool WriteVersionTag(ITransaction& transaction, const CUUID& uuid, const std::optional<VersionTagRecord>& tag,
                         StoreError& error) const;

    // The stored entries, oldest first.
    bool ReadHistory(ITransaction& transaction, const CUUID& uuid, std::vector<HistoryRecord>& history,
                     StoreError& error) const;
    // Appends an entry as it stands; a serial[0] of 0 becomes the entry's number (its position
    // + 1). Beyond HistoryRecord::kMaxEntries the oldest entries go.
    bool AppendHistory(ITransaction& transaction, const CUUID& uuid, HistoryRecord entry, StoreError& error) const;
    // Appends the entry of a change made now by user on session: the extra text names the
    // session's application and its version ("app=...;ver=...").
    bool RecordChange(ITransaction& transaction, const CUUID& uuid, std::uint32_t changes, int userId,
                      SessionId session, StoreError& error) const;

    bool ReadPicture(ITransaction& transaction, const CUUID& uuid, PictureRecord::EKind kind,
                     std::optional<PictureRecord>& picture, StoreError& error) const;
    bool WritePicture(ITransaction& transaction, const CUUID& uuid, PictureRecord::EKind kind,
                      const std::optional<PictureRecord>& picture, StoreError& error) const;

    // The extra text RecordChange writes for session.
    bool SessionExtra(ITransaction& transaction, SessionId session, std::string& extra, StoreError& error) const;

private:
    const EngineSql& m_sql;
};

} // namespace kez::engine
