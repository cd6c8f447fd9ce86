/*
 * Opens one object of the pool by UUID, holds its record and unit table while open, and answers
 * for it or for another object named by UUID. Engine requests are lambdas handed to Run; Fail
 * records a reason in m_lastError and passes it to the session. Open and OpenWithUnits close what
 * is open, then set m_open only once record and units are in place, and the getters for the open
 * object test m_open before they read m_object.
 */
#include "base/platform/kezdbi/VDBFile.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFileCall.h"

#include <algorithm>
#include <memory>
#include <utility>

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::ObjectRecord;
using kez::engine::SessionId;

namespace {

constexpr int errCantGetType = -32717;
constexpr int errNotOpen = -32767;

} // namespace

CVDBFile::CVDBFile(const CKezDbI* db) : m_db(db) {}

CVDBFile::~CVDBFile()
{
    // Close treats a file that is not open as an error, so without this test destroying an
    // unopened file would overwrite the session's last error.
    if (m_open)
        Close();
}

int CVDBFile::Fail(int code, std::string text) const
{
    // m_lastError is mutable so that const queries can record a failure too; the code is handed
    // back so a caller can record and return in one statement.
    m_lastError = CVDBConstants::DBERROR(code, {}, std::move(text));
    if (m_db != nullptr)
        m_db->SetLastError(m_lastError);
    return code;
}

bool CVDBFile::NamesObject(const CUUID& uuid) const
{
    if (!uuid.IsNull())
        return true;
    Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level is no object");
    return false;
}

// The previous object is closed before the new UUID is checked, so a failing call leaves nothing
// open, not the old object.
int CVDBFile::Open(const GUID& uuid, int mode, int unused1, CVOFChecksum* checksum, int unused2)
{
    if (m_open)
        Close();
    const CUUID id(uuid);
    if (!NamesObject(id))
        return m_lastError.GetCode();
    ObjectRecord object;
    if (!Run([&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
            return e.GetObject(s, id, {}, object, err);
        })) {
        // A session that is gone keeps its own code; anything else means the object is.
        if (m_lastError.GetCode() == EngineError::errSessionNotActive || m_lastError.GetCode() == -32757)
            return m_lastError.GetCode();
        // The engine's text is copied into the new message before Fail replaces m_lastError.
        return Fail(errCantGetType, "failed to get file-type: " + m_lastError.GetText());
    }
    if (object.defect)
        return Fail(EngineError::errCantOpenRead, "failed to open/read file: the object is defect");
    m_object = std::move(object);
    ResetContent();
    if (!LoadUnits()) {
        const int code = m_lastError.GetCode();
        // LoadUnits runs with m_object already set, so a failure has to take the record back;
        // m_open is still false here.
        m_object = ObjectRecord();
        return code;
    }
    m_mode = mode;
    m_open = true;
    // Written on success only; after a failure the caller's checksum keeps its old value.
    if (checksum != nullptr)
        *checksum = CVOFChecksum(m_object.originalChecksum);
    return 0;
}

int CVDBFile::OpenWithUnits(const GUID& uuid, std::vector<SUnitInfo> units)
{
    if (m_open)
        Close();
    const CUUID id(uuid);
    if (!NamesObject(id))
        return m_lastError.GetCode();
    m_object = ObjectRecord();
    // No engine call is made here, so a UUID that names no object still opens with 0.
    m_object.uuid = id;
    ResetContent();
    m_units = std::move(units);
    m_mode = eOpenRead;
    m_open = true;
    return 0;
}

int CVDBFile::Close(const GUID* uuid, bool flag)
{
    if (!m_open)
        return Fail(errNotOpen, "file is not open or not opened correctly (read/write)");
    // A null pointer and a null UUID both close whatever is open. Any other UUID must match the
    // open object; on a mismatch the file stays open.
    if (uuid != nullptr && !CUUID(*uuid).IsNull() && CUUID(*uuid) != m_object.uuid)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: another object is open");
    m_open = false;
    m_mode = 0;
    m_object = ObjectRecord();
    ResetContent();
    return 0;
}

int CVDBFile::Close(const GUID& uuid, bool flag)
{
    return Close(&uuid, flag);
}

CUUID CVDBFile::GetUuid() const
{
    return m_open ? CUUID(m_object.uuid) : CUUID();
}

std::string CVDBFile::GetName() const
{
    return m_open ? m_object.name : std::string();
}

std::string CVDBFile::GetName(const GUID& folder) const
{
    if (!m_open) {
        Fail(errNotOpen, "file is not open or not opened correctly (read/write)");
        return {};
    }
    return m_db->GetName(folder, m_object.uuid);
}

std::uint16_t CVDBFile::GetType() const
{
    return m_open ? m_object.type : 0;
}

std::uint64_t CVDBFile::GetFileSize() const
{
    return m_open ? m_object.size : 0;
}

int CVDBFile::GetOwner() const
{
    return m_open ? m_object.owner : 0;
}

// Asks the engine for a record of its own and leaves m_object alone, so it works whichever file is
// open, or none.
int CVDBFile::GetOwner(const GUID& uuid) const
{
    const CUUID id(uuid);
    if (!NamesObject(id))
        return 0;
    ObjectRecord object;
    if (!Run([&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
            return e.GetObject(s, id, {}, object, err);
        }))
        return 0;
    return object.owner;
}

// Keeps no cursor between calls: each one fetches the whole list again and looks up the caller's
// folder in it. With folders A, B and C, a null folder gives A, A gives B, and C gives false with
// folder unchanged. A folder unlinked between two calls therefore ends the walk.
bool CVDBFile::GetNextHostFolder(CUUID& folder)
{
    if (!m_open) {
        Fail(errNotOpen, "file is not open or not opened correctly (read/write)");
        return false;
    }
    std::vector<CUUID> folders;
    int count = 0;
    if (!Run([&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
            // Clearing inside the lambda keeps the list free of doubles should Run call it more
            // than once.
            folders.clear();
            return e.EnumFolderLinks(
                s, m_object.uuid,
                [&](const ObjectRecord& host) {
                    // A link to a folder that does not exist lists the file nowhere.
                    if (!host.IsMissing())
                        folders.push_back(host.uuid);
                    return true;
                },
                count, err);
        }))
        return false;
    auto next = folders.begin();
    if (!folder.IsNull()) {
        next = std::find(folders.begin(), folders.end(), folder);
        // A folder not found leaves next at the end, which must not be advanced.
        if (next != folders.end())
            ++next;
    }
    // Reaching the end records no error of its own, unlike a file that is not open.
    if (next == folders.end())
        return false;
    folder = *next;
    return true;
}

int CVDBFile::EnumFolderLinks(const GUID& uuid, CKezDbI::EnumTreeCallback callback, void* userData,
                              std::uint32_t request) const
{
    // Stays empty for a null pointer, which the other overload then refuses as an invalid
    // argument.
    CKezDbI::EnumTreeFunction function;
    if (callback != nullptr)
        function = callback;
    return EnumFolderLinks(uuid, function, userData, request);
}

int CVDBFile::EnumFolderLinks(const GUID& uuid, const CKezDbI::EnumTreeFunction& callback, void* userData,
                              std::uint32_t request) const
{
    if (!callback) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: no callback");
        return -1;
    }
    const CUUID id(uuid);
    if (id.IsNull()) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level has no folder links");
        return -1;
    }
    const bool ownPath = (request & eRequestFolderLinkPath) != 0;
    // One record is refilled for each folder, and the path is a temporary too, so a callback must
    // copy whatever it wants to keep.
    VDBFD record;
    int reported = 0;
    int engineCount = 0;
    const auto visit = [&](const ObjectRecord& folder) {
        record.Fill(folder, request);
        // Counted before the callback runs, so the folder is included whatever the callback
        // answers.
        ++reported;
        // A folder that does not exist has no path.
        if (!ownPath || folder.IsMissing())
            return callback(folder.folderPath.c_str(), &record, userData);
        // Avoids a double slash at the top level: "/" or an empty path with the name "docs" gives
        // "/docs", while "/a" gives "/a/docs".
        const std::string path =
            (folder.folderPath == "/" || folder.folderPath.empty() ? std::string("/") : folder.folderPath + "/") +
            folder.name;
        return callback(path.c_str(), &record, userData);
    };
    if (!Run([&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
            return e.EnumFolderLinks(s, id, visit, engineCount, err);
        }))
        return -1;
    return reported;
}
