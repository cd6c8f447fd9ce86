/*
 * Answers the engine's calls for browsing and changing the tree of folders, projects and files
 * with one common error. Each method ignores its other arguments and hands the caller's error to
 * NotYet, whose result it returns. No session is checked and no transaction is opened, so the
 * answer is the same for every caller and nothing in the database changes.
 */
#include "platform/kezdbi/engine/core/EmbeddedServerEngine.h"
#include "platform/kezdbi/engine/core/EngineError.h"

namespace kez::engine {

namespace {

// The single place that sets the error code and text for the methods below, so that they cannot
// drift apart.
bool NotYet(CVDBConstants::DBERROR& error)
{
    return EngineError::Fail(error, EngineError::errInvalidArgument, "the file pool is not available yet");
}

} // namespace

bool EmbeddedServerEngine::GetObject(SessionId, const CUUID&, const CUUID&, ObjectRecord&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::GetPath(SessionId, const CUUID&, std::string&, DBERROR& error)
{
    return NotYet(error);
}
// Neither the id nor the flag is written, so a caller must test the return value before reading
// them; the flag still holds whatever the caller put there.
bool EmbeddedServerEngine::FindChild(SessionId, const CUUID&, const std::string&, int, CUUID&, bool&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::ResolvePath(SessionId, const std::string&, int, CUUID&, bool&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::AddContainer(SessionId, const CUUID&, const std::string&, std::uint16_t, CUUID&,
                                        DBERROR& error)
{
    return NotYet(error);
}
// The list of new ids stays as the caller passed it, neither cleared nor filled.
bool EmbeddedServerEngine::AddFiles(SessionId, const CUUID&, const std::vector<NewFileRecord>&, std::vector<CUUID>&,
                                    DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::Rename(SessionId, const CUUID&, const std::string&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::RenameLink(SessionId, const CUUID&, const CUUID&, const std::string&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::GetParent(SessionId, const CUUID&, CUUID&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::HasSubContainer(SessionId, const CUUID&, bool&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::CountFiles(SessionId, const CUUID&, int, int&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::Remove(SessionId, const CUUID&, const CUUID&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::Kill(SessionId, const CUUID&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::SetObjectKeywords(SessionId, const CUUID&, const std::vector<std::int16_t>&, DBERROR& error)
{
    return NotYet(error);
}
// The visitor is never called and the int is not set; the same holds for the other enumerations
// below.
bool EmbeddedServerEngine::EnumTree(SessionId, const EnumTreeQuery&, const ObjectVisitor&, int&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::EnumObjects(SessionId, const std::vector<CUUID>&, const ObjectVisitor&, int&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::EnumByKeyword(SessionId, std::int16_t, const ObjectVisitor&, int&, DBERROR& error)
{
    return NotYet(error);
}
bool EmbeddedServerEngine::EnumFolderLinks(SessionId, const CUUID&, const ObjectVisitor&, int&, DBERROR& error)
{
    return NotYet(error);
}

} // namespace kez::engine
