/*
 * Answers the engine's calls for units, version tags, history, pictures, references, links,
 * rights, owner and dates with one common error. The methods pass the caller's error to NotBuilt
 * and return its result, without looking at the session or the database. VersionUnitBytes stands
 * apart: it is a free function with no error parameter and returns an empty vector.
 */
#include "platform/kezdbi/engine/core/EmbeddedServerEngine.h"
#include "platform/kezdbi/engine/core/EngineError.h"

namespace kez::engine {

namespace {

// Not built yet: every call below fails with this error.
bool NotBuilt(CVDBConstants::DBERROR& error)
{
    return EngineError::Fail(error, -32768, "unspecified error: not available on this server yet");
}

} // namespace

bool EmbeddedServerEngine::GetUnits(SessionId, const CUUID&, std::vector<UnitHeader>&, DBERROR& error)
{
    return NotBuilt(error);
}
// The sink is not called, so a caller gets no partial data along with the error.
bool EmbeddedServerEngine::ReadUnit(SessionId, const CUUID&, std::uint32_t, const ContentSink&, DBERROR& error)
{
    return NotBuilt(error);
}
bool EmbeddedServerEngine::ReadUnitBytes(SessionId, const CUUID&, std::uint32_t, std::uint64_t, std::size_t,
                                         std::vector<std::uint8_t>&, DBERROR& error)
{
    return NotBuilt(error);
}
// Nothing is stored, neither units nor the tag.
bool EmbeddedServerEngine::WriteUnits(SessionId, const CUUID&, const std::vector<NewUnit>&,
                                      const std::optional<VersionTagRecord>&, const ContentWriteOptions&,
                                      DBERROR& error)
{
    return NotBuilt(error);
}
// The optional is left as it was. An empty one after this call therefore does not tell that the
// file has no tag; the return value has to be tested first.
bool EmbeddedServerEngine::GetVersionTag(SessionId, const CUUID&, std::optional<VersionTagRecord>&, DBERROR& error)
{
    return NotBuilt(error);
}
bool EmbeddedServerEngine::GetHistory(SessionId, const CUUID&, std::vector<HistoryRecord>&, DBERROR& error)
{
    return NotBuilt(error);
}
// As with the version tag, the optional says nothing once the call has failed.
bool EmbeddedServerEngine::GetPicture(SessionId, const CUUID&, PictureRecord::EKind, std::optional<PictureRecord>&,
                                      DBERROR& error)
{
    return NotBuilt(error);
}
bool EmbeddedServerEngine::SetPicture(SessionId, const CUUID&, PictureRecord::EKind,
                                      const std::optional<PictureRecord>&, DBERROR& error)
{
    return NotBuilt(error);
}
bool EmbeddedServerEngine::EnumReferences(SessionId, const CUUID&, const ObjectVisitor&, int&, DBERROR& error)
{
    return NotBuilt(error);
}
bool EmbeddedServerEngine::EnumFileLinks(SessionId, const CUUID&, const ObjectVisitor&, int&, DBERROR& error)
{
    return NotBuilt(error);
}
bool EmbeddedServerEngine::SetReferences(SessionId, const CUUID&, const std::vector<CUUID>&, DBERROR& error)
{
    return NotBuilt(error);
}
bool EmbeddedServerEngine::SetRights(SessionId, const CUUID&, std::uint16_t, DBERROR& error)
{
    return NotBuilt(error);
}
bool EmbeddedServerEngine::SetOwner(SessionId, const CUUID&, int, DBERROR& error)
{
    return NotBuilt(error);
}
bool EmbeddedServerEngine::SetDate(SessionId, const CUUID&, int, std::int64_t, DBERROR& error)
{
    return NotBuilt(error);
}
bool EmbeddedServerEngine::AddLink(SessionId, const CUUID&, const CUUID&, const std::string&, DBERROR& error)
{
    return NotBuilt(error);
}
// The CreatedFile keeps the caller's values, so no id may be taken from it after the failure.
bool EmbeddedServerEngine::CreateFileWithContent(SessionId, const NewFileWithContent&, CreatedFile&, DBERROR& error)
{
    return NotBuilt(error);
}

// The result is empty whatever is passed in, and with no error parameter a caller can recognise
// this only by the vector's size.
std::vector<std::uint8_t> VersionUnitBytes(const std::optional<VersionTagRecord>&, const std::vector<HistoryRecord>&)
{
    return {};
}

} // namespace kez::engine
