#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/VOFChecksum.h"
#include "base/platform/engine/core/EmbeddedServerEngine.h"
#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/FilePoolRights.h"
#include "base/platform/engineapi/EngineError.h"

#include <cstddef>
#include <optional>
#include <vector>

// File content lives in engine_content as units 0, 1, ..., each in chunks 0, 1, ... of
// kContentChunkSize bytes (the last one shorter); WriteContent writes one raw unit. Rights are
// those of the other file-pool writes: the write bit of the caller's class on the file,
// administrators exempt; reads need a logged-in session.

namespace kez::engine {

namespace {

using DBERROR = CVDBConstants::DBERROR;
using namespace filepool;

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

bool ReadFileState(ITransaction& transaction, const EngineSql& sql, const CUUID& uuid, std::optional<SFileState>& state,
                   StoreError& error)
{
    state.reset();
    return sql.ReadRow(transaction, "SELECT type, defect, size FROM engine_objects WHERE uuid = ?1",
                       {StoreValue::Uuid(uuid)}, error, [&](const IStatement& row) {
                           state = SFileState{static_cast<std::uint16_t>(EngineSql::Int(row, 0)),
                                              EngineSql::Int(row, 1) != 0,
                                              static_cast<std::uint64_t>(EngineSql::Int(row, 2))};
                           return true;
                       });
}

} // namespace

bool EmbeddedServerEngine::WriteContent(SessionId session, const CUUID& file, const ContentReader& reader,
                                        const ContentWriteOptions& options, DBERROR& error)
{
    if (!reader)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "no source for the content");
    return WriteUnits(session, file, {NewUnit{UnitHeader{}, reader}}, std::nullopt, options, error);
}

bool EmbeddedServerEngine::ReadContent(SessionId session, const CUUID& file, const ContentSink& sink, DBERROR& error)
{
    if (!sink)
        return EngineError::Fail(error, EngineError::errInvalidArgument, "no receiver for the content");
    return ReadLoggedIn(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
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
            m_sql.Query(transaction, "SELECT data FROM engine_content WHERE object = ?1 ORDER BY unit, chunk",
                        {StoreValue::Uuid(file)}, storeError);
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
            total += bytes.size();
            if (total > state->size)
                break;
            if (!bytes.empty() && !sink(bytes.data(), bytes.size()))
                return true;
        }
        if (total != state->size)
            return EngineError::Fail(failure, EngineError::errCantOpenRead,
                                     "the stored content does not match the file's size");
        return true;
    });
}

} // namespace kez::engine
