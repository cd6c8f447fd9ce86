/*
 * Keeps what belongs to one object, named by its UUID, in the engine's tables: units cut into
 * chunks, the version tag, the change history and pictures. WriteUnit streams a reader into chunk
 * rows while feeding the checksums; ReadUnits returns the headers and ReadChunks the data, so
 * content need not be in memory whole. RecordChange gathers an entry from the clock and the
 * session's row and hands it to AppendHistory, which numbers it and trims the history. All of it
 * runs in the caller's transaction and nothing here commits or rolls back, so rows written before
 * a failure stay until the caller undoes them.
 */
#include "base/platform/engine/core/ContentStore.h"

#include "base/platform/dbcommon/TimeVQZA.h"

#include <algorithm>
#include <utility>

namespace kez::engine {

namespace {

constexpr std::size_t kChunkSize = kContentChunkSize;

// Fills chunk from the reader up to kChunkSize bytes; false when the reader fails.
bool FillChunk(const ContentReader& reader, std::vector<std::uint8_t>& chunk, bool& atEnd)
{
    // A reader may return less than it was asked for, so it is called until the chunk is full or
    // it returns 0 for the end. Thus only the last chunk of a unit can be short. The resize comes
    // first because WriteUnit hands over the vector emptied.
    chunk.resize(kChunkSize);
    std::size_t filled = 0;
    while (filled < kChunkSize) {
        const long got = reader(chunk.data() + filled, kChunkSize - filled);
        // A count above the room offered is treated as a failure like a negative one; adding it
        // would carry filled past the end of the chunk.
        if (got < 0 || static_cast<std::size_t>(got) > kChunkSize - filled)
            return false;
        if (got == 0) {
            atEnd = true;
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    chunk.resize(filled);
    return true;
}

// Keeps a name from being read as further pieces: "a=b;c" becomes "a-b,c".
std::string Clean(std::string text)
{
    // The pieces of the extra text are separated by ';' and split at '='.
    std::replace(text.begin(), text.end(), ';', ',');
    std::replace(text.begin(), text.end(), '=', '-');
    return text;
}

// A missing text is stored as an empty one; the has_ column written beside it tells the two apart.
StoreValue OptionalText(const std::optional<std::string>& text)
{
    return StoreValue::Text(text ? *text : std::string());
}

// The reverse for reading: has is the index of the flag column, and where it is 0 the text column
// is ignored.
std::optional<std::string> OptionalText(const IStatement& s, int has, int column)
{
    if (EngineSql::Int(s, has) == 0)
        return std::nullopt;
    return EngineSql::Text(s, column);
}

} // namespace

const CCRC64 ContentStore::kNotVerifiable(1, 1);

bool ContentStore::ReadUnits(ITransaction& transaction, const CUUID& uuid, std::vector<UnitHeader>& units,
                             StoreError& error) const
{
    // Headers are read first, so that the second query can attach each attribute to its unit by
    // number; units is filled in place and may hold a part of the list after a failure.
    units.clear();
    const StoreValue id = StoreValue::Uuid(uuid);
    {
        // The block ends this statement before the one for the attributes is made.
        std::unique_ptr<IStatement> s = m_sql.Query(
            transaction, "SELECT unit, flag, fragments, size, tokens FROM engine_units WHERE object = ?1 ORDER BY unit",
            {id}, error);
        if (!s || !s->ForEachRow(error, [&](const IStatement& row) {
                // Units are numbered 0, 1, ... without gaps; a gap would be a damaged table.
                if (EngineSql::Int(row, 0) != static_cast<std::int64_t>(units.size()))
                    return false;
                UnitHeader header;
                header.flag = static_cast<std::uint8_t>(EngineSql::Int(row, 1));
                header.fragments = static_cast<std::int32_t>(EngineSql::Int(row, 2));
                header.size = static_cast<std::uint64_t>(EngineSql::Int(row, 3));
                header.tokens = EngineSql::Int(row, 4) != 0;
                units.push_back(std::move(header));
                return true;
            })) {
            // A store failure brings its own code. If the code is still ok, it was the row
            // callback that stopped, at a gap in the numbering.
            if (error.code == EStoreCode::ok)
                error.Set(EStoreCode::damaged, "the unit table of a file has a gap");
            return false;
        }
    }
    std::unique_ptr<IStatement> a = m_sql.Query(
        transaction, "SELECT unit, text FROM engine_unit_attributes WHERE object = ?1 ORDER BY unit, position", {id},
        error);
    return a && a->ForEachRow(error, [&](const IStatement& row) {
        const std::int64_t unit = EngineSql::Int(row, 0);
        // An attribute whose unit has no header is passed over, as its number would index outside
        // the vector.
        if (unit >= 0 && static_cast<std::uint64_t>(unit) < units.size())
            units[static_cast<std::size_t>(unit)].attributes.push_back(EngineSql::Text(row, 1));
        return true;
    });
}

bool ContentStore::ReadChunks(ITransaction& transaction, const CUUID& uuid, std::uint32_t unit, std::int64_t first,
                              std::int64_t last, const ChunkVisitor& visit, StoreError& error) const
{
    // Both bounds are inclusive. A range without rows visits nothing and still succeeds, and a
    // chunk missing inside the range is not reported; the visitor gets each chunk's number and can
    // tell.
    std::unique_ptr<IStatement> s = m_sql.Query(
        transaction,
        "SELECT chunk, data FROM engine_content WHERE object = ?1 AND unit = ?2 AND chunk >= ?3 AND "
        "chunk <= ?4 ORDER BY chunk",
        {StoreValue::Uuid(uuid), StoreValue::Int64(unit), StoreValue::Int64(first), StoreValue::Int64(last)}, error);
    if (!s)
        return false;
    for (;;) {
        const EStepResult step = s->Step(error);
        if (step == EStepResult::error)
            return false;
        if (step == EStepResult::done)
            return true;
        StoreValue data;
        if (!s->Column(1, EValueKind::blob, data, error))
            return false;
        // A visitor that returns false ends the reading early, and the result is still true, so a
        // visitor that stops because of a failure has to record that itself.
        if (!visit(EngineSql::Int(*s, 0), data.AsBlob()))
            return true;
    }
}

bool ContentStore::DeleteUnits(ITransaction& transaction, const CUUID& uuid, StoreError& error) const
{
    // A unit is spread over three tables, and WriteUnit only inserts. Rows left behind in one of
    // them would collide with, or stand beside, those of new content for the same object.
    const std::vector<StoreValue> id = {StoreValue::Uuid(uuid)};
    return m_sql.Run(transaction, "DELETE FROM engine_content WHERE object = ?1", id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_units WHERE object = ?1", id, error) &&
           m_sql.Run(transaction, "DELETE FROM engine_unit_attributes WHERE object = ?1", id, error);
}

// A true result means only that the store worked: the caller also has to look at readerFailed and
// sizeMismatch in written. In both cases chunk rows may already be inserted while the engine_units
// row is not. crc and md5 are continued, not reset, so calls for several units carry one checksum
// over all of them; md5 may be null.
bool ContentStore::WriteUnit(ITransaction& transaction, const CUUID& uuid, std::uint32_t index, const NewUnit& unit,
                             CCRC64& crc, CVOFChecksum* md5, SWritten& written, StoreError& error) const
{
    written = {};
    const StoreValue id = StoreValue::Uuid(uuid);
    std::unique_ptr<IStatement> insert = transaction.Prepare(
        m_sql.Translate("INSERT INTO engine_content (object, unit, chunk, data) VALUES (?1, ?2, ?3, ?4)"), error);
    if (!insert)
        return false;
    std::int64_t chunks = 0;
    std::vector<std::uint8_t> chunk;
    // A unit without a reader skips the loop and, unless its header states a size, is recorded
    // with size 0 and no chunks.
    for (bool atEnd = !unit.reader; !atEnd;) {
        if (!FillChunk(unit.reader, chunk, atEnd)) {
            written.readerFailed = true;
            return true;
        }
        // Content that fills its chunks exactly shows its end only on one more read: after two
        // full chunks a third comes back empty and must not become a row.
        if (chunk.empty())
            break;
        // The checksums and the size are taken before the bytes are moved into the bound value
        // below.
        crc.calc(chunk.data(), chunk.size());
        if (md5 != nullptr)
            md5->update(chunk.data(), chunk.size());
        written.size += chunk.size();
        // The one prepared statement serves every chunk, so it is reset before each new set of
        // values.
        insert->Reset();
        if (!insert->Bind(1, id, error) || !insert->Bind(2, StoreValue::Int64(index), error) ||
            !insert->Bind(3, StoreValue::Int64(chunks++), error) ||
            !insert->Bind(4, StoreValue::Blob(std::move(chunk)), error) || !insert->Run(error))
            return false;
        // A moved-from vector has an unspecified content; clearing it gives FillChunk a known
        // state to start from.
        chunk.clear();
    }
    // A header size of 0 states no size and accepts any length; another value has to match the
    // bytes read exactly.
    if (unit.header.size != 0 && unit.header.size != written.size) {
        written.sizeMismatch = true;
        return true;
    }
    // A fragment count given by the caller is kept. For 0 the number of chunks takes its place, 3
    // for content of two and a half chunks.
    const std::int64_t fragments = unit.header.fragments != 0 ? unit.header.fragments : chunks;
    if (!m_sql.Run(transaction,
                   "INSERT INTO engine_units (object, unit, flag, fragments, size, tokens) VALUES (?1, ?2, 0, ?3, ?4, "
                   "?5)",
                   {id, StoreValue::Int64(index), StoreValue::Int64(fragments),
                    StoreValue::Int64(static_cast<std::int64_t>(written.size)),
                    StoreValue::Int64(unit.header.tokens ? 1 : 0)},
                   error))
        return false;
    // The index is stored as the position, by which ReadUnits sorts, so attributes come back in
    // the order given.
    for (std::size_t i = 0; i < unit.header.attributes.size(); ++i) {
        if (!m_sql.Run(transaction,
                       "INSERT INTO engine_unit_attributes (object, unit, position, text) VALUES (?1, ?2, ?3, ?4)",
                       {id, StoreValue::Int64(index), StoreValue::Int64(static_cast<std::int64_t>(i)),
                        StoreValue::Text(unit.header.attributes[i])},
                       error))
            return false;
    }
    return true;
}

bool ContentStore::ReadVersionTag(ITransaction& transaction, const CUUID& uuid, std::optional<VersionTagRecord>& tag,
                                  StoreError& error) const
{
    // Reset first and set only in the row callback, so an object without a stored tag ends with an
    // empty optional, not with the caller's earlier value.
    tag.reset();
    return m_sql.ReadRow(
        transaction,
        "SELECT has_app_name, app_name, app_version, dbi_version, has_sys_name, sys_name, sys_version, "
        "has_extra, extra FROM engine_version_tags WHERE object = ?1",
        {StoreValue::Uuid(uuid)}, error, [&](const IStatement& row) {
            VersionTagRecord record;
            record.appName = OptionalText(row, 0, 1);
            record.appVersion = DBVERSION(EngineSql::Text(row, 2));
            record.dbiVersion = DBVERSION(EngineSql::Text(row, 3));
            record.sysName = OptionalText(row, 4, 5);
            record.sysVersion = DBVERSION(EngineSql::Text(row, 6));
            record.extra = OptionalText(row, 7, 8);
            tag = std::move(record);
            return true;
        });
}

bool ContentStore::WriteVersionTag(ITransaction& transaction, const CUUID& uuid,
                                   const std::optional<VersionTagRecord>& tag, StoreError& error) const
{
    const StoreValue id = StoreValue::Uuid(uuid);
    // Deleting first makes the write a replacement, and with an empty tag the deletion is the
    // whole work.
    if (!m_sql.Run(transaction, "DELETE FROM engine_version_tags WHERE object = ?1", {id}, error))
        return false;
    if (!tag)
        return true;
    // Each optional text takes two parameters, its flag and its value. The versions go in as text,
    // from which ReadVersionTag builds them again.
    return m_sql.Run(transaction,
                     "INSERT INTO engine_version_tags (object, has_app_name, app_name, app_version, dbi_version, "
                     "has_sys_name, sys_name, sys_version, has_extra, extra) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                     "?9, ?10)",
                     {id, StoreValue::Int64(tag->appName ? 1 : 0), OptionalText(tag->appName),
                      StoreValue::Text(tag->appVersion.ToString(false)),
                      StoreValue::Text(tag->dbiVersion.ToString(false)), StoreValue::Int64(tag->sysName ? 1 : 0),
                      OptionalText(tag->sysName), StoreValue::Text(tag->sysVersion.ToString(false)),
                      StoreValue::Int64(tag->extra ? 1 : 0), OptionalText(tag->extra)},
                     error);
}

bool ContentStore::ReadHistory(ITransaction& transaction, const CUUID& uuid, std::vector<HistoryRecord>& history,
                               StoreError& error) const
{
    history.clear();
    // Oldest first, since AppendHistory gives rising positions. The positions are not returned,
    // and an index in history differs from them once old entries have been trimmed.
    std::unique_ptr<IStatement> s = m_sql.Query(transaction,
                                                "SELECT time, serial0, serial1, user_id, changes, extra FROM "
                                                "engine_history WHERE object = ?1 ORDER BY position",
                                                {StoreValue::Uuid(uuid)}, error);
    return s && s->ForEachRow(error, [&](const IStatement& row) {
        HistoryRecord entry;
        entry.time = EngineSql::Int(row, 0);
        entry.serial[0] = static_cast<std::uint32_t>(EngineSql::Int(row, 1));
        entry.serial[1] = static_cast<std::uint32_t>(EngineSql::Int(row, 2));
        entry.userId = static_cast<std::uint32_t>(EngineSql::Int(row, 3));
        entry.changes = static_cast<std::uint32_t>(EngineSql::Int(row, 4));
        entry.extra = EngineSql::Text(row, 5);
        history.push_back(std::move(entry));
        return true;
    });
}

bool ContentStore::AppendHistory(ITransaction& transaction, const CUUID& uuid, HistoryRecord entry,
                                 StoreError& error) const
{
    const StoreValue id = StoreValue::Uuid(uuid);
    // COALESCE turns the null of an empty history into -1, so the first entry gets position 0. The
    // maximum is used, not the number of rows, because trimming removes low positions and a count
    // would then give a position already taken.
    std::int64_t last = -1;
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT COALESCE(MAX(position), -1) FROM engine_history WHERE object = ?1", {id},
                       last, found, error))
        return false;
    const std::int64_t position = last + 1;
    // A serial of 0 asks for a number: position 0 gets serial 1. Any other value from the caller
    // is kept.
    if (entry.serial[0] == 0)
        entry.serial[0] = static_cast<std::uint32_t>(position + 1);
    // An overlong text is cut to the limit in bytes; the entry is not refused for it.
    if (entry.extra.size() > HistoryRecord::kMaxExtraBytes)
        entry.extra.resize(HistoryRecord::kMaxExtraBytes);
    // Once the entry is in, positions up to position - kMaxEntries are deleted. If the limit were
    // 100, writing position 100 would remove position 0 and leave 1 to 100; at position 99 the
    // bound is -1 and nothing goes.
    return m_sql.Run(transaction,
                     "INSERT INTO engine_history (object, position, time, serial0, serial1, user_id, changes, extra) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                     {id, StoreValue::Int64(position), StoreValue::Int64(entry.time),
                      StoreValue::Int64(entry.serial[0]), StoreValue::Int64(entry.serial[1]),
                      StoreValue::Int64(entry.userId), StoreValue::Int64(entry.changes), StoreValue::Text(entry.extra)},
                     error) &&
           m_sql.Run(transaction, "DELETE FROM engine_history WHERE object = ?1 AND position <= ?2",
                     {id, StoreValue::Int64(position - static_cast<std::int64_t>(HistoryRecord::kMaxEntries))}, error);
}

bool ContentStore::SessionExtra(ITransaction& transaction, SessionId session, std::string& extra,
                                StoreError& error) const
{
    // Stays empty for a session without a row or without an application name; in the latter case
    // the version is left out as well. A name "A;B" without a version gives "app=A,B".
    extra.clear();
    return m_sql.ReadRow(transaction, "SELECT app_name, app_version FROM engine_sessions WHERE id = ?1",
                         {StoreValue::Int64(session)}, error, [&](const IStatement& row) {
                             const std::string name = EngineSql::Text(row, 0);
                             if (!name.empty()) {
                                 extra = "app=" + Clean(name);
                                 const DBVERSION version(EngineSql::Text(row, 1));
                                 if (!version.IsEmpty())
                                     extra += ";ver=" + version.ToString(true);
                             }
                             return true;
                         });
}

bool ContentStore::RecordChange(ITransaction& transaction, const CUUID& uuid, std::uint32_t changes, int userId,
                                SessionId session, StoreError& error) const
{
    // The first serial is not set here, as AppendHistory numbers an entry that has 0 there; the
    // second one carries the session's id.
    HistoryRecord entry;
    entry.time = CTimeVQZA::Now().GetTime();
    entry.serial[1] = static_cast<std::uint32_t>(session);
    entry.userId = static_cast<std::uint32_t>(userId);
    entry.changes = changes;
    // The extra text has to be filled before the entry is moved away, and && guarantees that
    // order. If the session cannot be read, no entry is written.
    return SessionExtra(transaction, session, entry.extra, error) &&
           AppendHistory(transaction, uuid, std::move(entry), error);
}

bool ContentStore::ReadPicture(ITransaction& transaction, const CUUID& uuid, PictureRecord::EKind kind,
                               std::optional<PictureRecord>& picture, StoreError& error) const
{
    picture.reset();
    return m_sql.ReadRow(transaction,
                         "SELECT width, height, bits, pixels FROM engine_pictures WHERE object = ?1 AND kind = ?2",
                         {StoreValue::Uuid(uuid), StoreValue::Int64(kind)}, error, [&](const IStatement& row) {
                             StoreValue pixels;
                             // A pixel column that cannot be read stops the callback before
                             // picture is set, so the caller does not get a record with sizes but
                             // no pixels.
                             if (!row.Column(3, EValueKind::blob, pixels, error))
                                 return false;
                             PictureRecord record;
                             record.width = static_cast<std::uint32_t>(EngineSql::Int(row, 0));
                             record.height = static_cast<std::uint32_t>(EngineSql::Int(row, 1));
                             record.bitsPerPixel = static_cast<std::uint32_t>(EngineSql::Int(row, 2));
                             record.pixels = pixels.AsBlob();
                             picture = std::move(record);
                             return true;
                         });
}

bool ContentStore::WritePicture(ITransaction& transaction, const CUUID& uuid, PictureRecord::EKind kind,
                                const std::optional<PictureRecord>& picture, StoreError& error) const
{
    const StoreValue id = StoreValue::Uuid(uuid);
    // Only the picture of this kind is replaced; those of other kinds stay. An empty picture just
    // removes the stored one.
    if (!m_sql.Run(transaction, "DELETE FROM engine_pictures WHERE object = ?1 AND kind = ?2",
                   {id, StoreValue::Int64(kind)}, error))
        return false;
    if (!picture)
        return true;
    return m_sql.Run(transaction,
                     "INSERT INTO engine_pictures (object, kind, width, height, bits, pixels) VALUES (?1, ?2, ?3, ?4, "
                     "?5, ?6)",
                     {id, StoreValue::Int64(kind), StoreValue::Int64(picture->width),
                      StoreValue::Int64(picture->height), StoreValue::Int64(picture->bitsPerPixel),
                      StoreValue::Blob(picture->pixels)},
                     error);
}

} // namespace kez::engine
