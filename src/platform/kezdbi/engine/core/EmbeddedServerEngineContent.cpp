/*
 * Replaces and streams back the content of a single file of the pool. WriteContent pulls bytes
 * from a caller's reader, cuts them into chunks, and in the same transaction stores them and
 * updates size, checksum and modification data on the object's row; ReadContent pushes the stored
 * chunks to a caller's sink in order. Both go through ReadFileState, which supplies the type, the
 * defect flag and the recorded size. That size ties the two together: the writer records the sum
 * of its chunks, and the reader fails when the stored bytes add up to something else.
 */
#include "platform/kezdbi/CRC64.h"
#include "platform/kezdbi/TimeVQZA.h"
#include "platform/kezdbi/VOFChecksum.h"
#include "platform/kezdbi/engine/core/EmbeddedServerEngine.h"
#include "platform/kezdbi/engine/core/EngineError.h"
#include "platform/kezdbi/engine/core/FilePool.h"
#include "platform/kezdbi/engine/core/FilePoolRights.h"

#include <cstddef>
#include <optional>
#include <vector>

// File content lives in engine_content as unit 0, chunk 0, 1, ... of kContentChunkSize bytes
// each (the last one shorter). Rights are those of the other file-pool writes: the write bit of the
// caller's class on the file, administrators exempt; reads need a logged-in session.

namespace kez::engine {

namespace {

using DBERROR = CVDBConstants::DBERROR;
using namespace filepool;

// Applies to writing only; ReadContent takes each length from the stored blob and does not depend
// on this value.
constexpr std::size_t kChunkSize = kContentChunkSize;
// Bound by both the insert and the read query. The delete in WriteContent does not filter on it,
// so rewriting a file removes its rows of all units.
constexpr std::int64_t kContentUnit = 0;
// "No verifiable checksum": the checksum of empty content, whose CRC-64 is 0 and would mark the
// file as corrupt together with its size 0.
const CCRC64 kNotVerifiable(1, 1);

bool NoContent(DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errInvalidArgument, "a folder or project has no content");
}

bool Defect(DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errCantOpenRead,
                             "the file is defect; restore or remove it before using its content");
}

struct SFileState
{
    std::uint16_t type = 0;
    bool defect = false;
    std::uint64_t size = 0;
};

// A missing row is not a failure: the function then returns true with state empty, and the caller
// turns that into its own "no such object" error. False means the store itself failed and error
// tells why.
bool ReadFileState(ITransaction& transaction, const EngineSql& sql, const CUUID& uuid, std::optional<SFileState>& state,
                   StoreError& error)
{
    state.reset();
    std::unique_ptr<IStatement> s = sql.Query(
        transaction, "SELECT type, defect, size FROM engine_objects WHERE uuid = ?1", {StoreValue::Uuid(uuid)}, error);
    if (!s)
        return false;
    const EStepResult step = s->Step(error);
    if (step == EStepResult::error)
        return false;
    if (step == EStepResult::row)
        state = SFileState{static_cast<std::uint16_t>(EngineSql::Int(*s, 0)), EngineSql::Int(*s, 1) != 0,
                           static_cast<std::uint64_t>(EngineSql::Int(*s, 2))};
    return true;
}

// Fills chunk from the reader up to kChunkSize bytes; false when the reader fails.
bool FillChunk(const ContentReader& reader, std::vector<std::uint8_t>& chunk, bool& atEnd)
{
    // Made full size first so the reader can write straight into the buffer; it is cut to the
    // bytes received at the end.
    chunk.resize(kChunkSize);
    std::size_t filled = 0;
    // A reader may deliver less than asked for, so it is called again until the chunk is full.
    // Only a result of 0 means the end; a short read does not.
    while (filled < kChunkSize) {
        const long got = reader(chunk.data() + filled, kChunkSize - filled);
        // A negative result is the reader's failure. A count above the room offered is refused
        // too, since adding it would move filled past the buffer.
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

} // namespace

bool EmbeddedServerEngine::WriteContent(SessionId session, const CUUID& file, const ContentReader& reader,
                                        const ContentWriteOptions& options, DBERROR& error)
{
    // Tested before Write is entered, so a call without a source does no database work.
    if (!reader)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "no source for the content");
    const FilePool pool(m_sql);
    // A step that returns false has filled either storeError, when the store failed, or failure,
    // when a rule refused the call. The checks run from login through existence, type and rights
    // to the defect flag, and the first one that fails decides the error.
    return Write(
        session, error, [&](ITransaction& transaction, Notes& notes, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
                return false;
            std::optional<FilePool::SAccess> access;
            if (!pool.ReadAccess(transaction, file, access, storeError))
                return false;
            if (!access)
                return NoObject(failure);
            if (ObjectRecord::IsContainerType(access->type))
                return NoContent(failure);
            // One bit alone decides: an owner whose file has rights 0x020 is tested against 0x002
            // and refused, even when also in the owner's group.
            if (!MayWrite(caller, *access))
                return Denied(failure);
            std::optional<SFileState> state;
            if (!ReadFileState(transaction, m_sql, file, state, storeError))
                return false;
            if (!state)
                return NoObject(failure);
            if (state->defect)
                return Defect(failure);

            // The old rows go first because the new content may have fewer chunks: with five old
            // chunks and two new ones, chunks 2 to 4 would otherwise stay behind. From here on, a
            // failure must undo the transaction for the file to keep its earlier content.
            const StoreValue id = StoreValue::Uuid(file);
            if (!m_sql.Run(transaction, "DELETE FROM engine_content WHERE object = ?1", {id}, storeError))
                return false;
            std::unique_ptr<IStatement> insert =
                transaction.Prepare(m_sql.Translate("INSERT INTO engine_content (object, unit, chunk, data) "
                                                    "VALUES (?1, ?2, ?3, ?4)"),
                                    storeError);
            if (!insert)
                return false;

            CCRC64 crc;
            CVOFChecksum md5;
            std::uint64_t size = 0;
            std::int64_t chunkNumber = 0;
            std::vector<std::uint8_t> chunk;
            // Content of exactly kChunkSize bytes takes two rounds: the first fills the chunk
            // without seeing the end, the second gets 0 bytes and leaves through the empty test,
            // so no empty row is stored.
            for (bool atEnd = false; !atEnd;) {
                if (!FillChunk(reader, chunk, atEnd))
                    return EngineError::Fail(failure, EngineError::errCantOpenCreate,
                                             "the source of the content failed; the file keeps its earlier content");
                if (chunk.empty())
                    break;
                // Checksums and size must be taken before the bind below, which moves the bytes
                // out of chunk.
                crc.calc(chunk.data(), chunk.size());
                if (options.originalFromContent && !md5.update(chunk.data(), chunk.size()))
                    return EngineError::Fail(failure, EngineError::errDatabaseError, "no MD5 digest of the content");
                size += chunk.size();
                // The statement is prepared once and reused for each chunk, so it has to be reset
                // before new values are bound.
                insert->Reset();
                if (!insert->Bind(1, id, storeError) || !insert->Bind(2, StoreValue::Int64(kContentUnit), storeError) ||
                    !insert->Bind(3, StoreValue::Int64(chunkNumber++), storeError) ||
                    !insert->Bind(4, StoreValue::Blob(std::move(chunk)), storeError) || !insert->Run(storeError))
                    return false;
                // A moved-from vector has an unspecified value; clearing it gives FillChunk a
                // known start.
                chunk.clear();
            }
            if (size == 0)
                crc = kNotVerifiable;

            // A modified time of 0 in the options means the current time.
            const std::int64_t modified = options.modified != 0 ? options.modified : CTimeVQZA::Now().GetTime();
            // The order is that of the placeholders: the first entry is ?1 and the user id is ?6.
            // The digest appended below therefore becomes ?7, and a new value inserted between
            // them would shift the numbers.
            std::vector<StoreValue> values = {id,
                                              StoreValue::Int64(static_cast<std::int64_t>(size)),
                                              StoreValue::Int64(crc[0]),
                                              StoreValue::Int64(crc[1]),
                                              StoreValue::Int64(modified),
                                              StoreValue::Int64(caller.userId)};
            std::string update = "UPDATE engine_objects SET size = ?2, crc_lo = ?3, crc_hi = ?4, modified = ?5, "
                                 "modified_by = ?6";
            if (options.originalFromContent) {
                if (!md5.finalize())
                    return EngineError::Fail(failure, EngineError::errDatabaseError, "no MD5 digest of the content");
                update += ", original_checksum = ?7";
                values.push_back(StoreValue::Text(md5.ToString(false)));
            }
            update += " WHERE uuid = ?1";
            if (!m_sql.Run(transaction, update, values, storeError))
                return false;
            // Added after the last statement succeeded, so a write that fails earlier leaves no
            // note of a change.
            notes.push_back(Notification::Update(Notification::kFileChanged, file, CUUID(), CUUID(), session));
            return true;
        });
}

bool EmbeddedServerEngine::ReadContent(SessionId session, const CUUID& file, const ContentSink& sink, DBERROR& error)
{
    if (!sink)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "no receiver for the content");
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        // Being logged in is enough for reading; the file's rights bits are not consulted here.
        Rights::Caller caller;
        if (!ResolveLoggedIn(transaction, session, caller, storeError, failure))
            return false;
        std::optional<SFileState> state;
        if (!ReadFileState(transaction, m_sql, file, state, storeError))
            return false;
        if (!state)
            return NoObject(failure);
        if (ObjectRecord::IsContainerType(state->type))
            return NoContent(failure);
        if (state->defect)
            return Defect(failure);
        std::unique_ptr<IStatement> chunks =
            m_sql.Query(transaction, "SELECT data FROM engine_content WHERE object = ?1 AND unit = ?2 ORDER BY chunk",
                        {StoreValue::Uuid(file), StoreValue::Int64(kContentUnit)}, storeError);
        if (!chunks)
            return false;
        std::uint64_t total = 0;
        for (;;) {
            const EStepResult step = chunks->Step(storeError);
            if (step == EStepResult::error)
                return false;
            if (step == EStepResult::done)
                break;
            StoreValue data;
            if (!chunks->Column(0, EValueKind::blob, data, storeError))
                return false;
            const StoreValue::Bytes& bytes = data.AsBlob();
            // Counted before the chunk is handed on, so the sink never receives more than the
            // recorded size. With size 100 and chunks of 80 and 30 bytes, the sink gets the 80,
            // then the total of 110 ends the loop and the call fails.
            total += bytes.size();
            if (total > state->size)
                break;
            // A sink that returns false wants no more data. That counts as success, and the size
            // comparison below is skipped.
            if (!bytes.empty() && !sink(bytes.data(), bytes.size()))
                return true;
        }
        // Too few bytes show up only here, after the sink has already received them, so a caller
        // must discard what it got when the call fails. An empty file passes with total 0 and no
        // call of the sink.
        if (total != state->size)
            return EngineError::Fail(failure, EngineError::errCantOpenRead,
                                     "the stored content does not match the file's size");
        return true;
    });
}

} // namespace kez::engine
