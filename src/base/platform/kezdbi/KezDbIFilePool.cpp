#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/EngineCall.h"
#include "base/platform/kezdbi/FilePoolNames.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <string>
#include <utility>

using kez::engine::EngineError;
using kez::engine::EnumTreeQuery;
using kez::engine::IServerEngine;
using kez::engine::ObjectRecord;
using kez::engine::SessionId;

namespace {

constexpr int kMaskContainers = 3;
constexpr int kMaskAny = -1;
constexpr std::size_t kMaxKeywords = 20;

// Delivers one engine record to the caller's callback; counts what was delivered.
class CRecordPump
{
public:
    CRecordPump(const CKezDbI::EnumTreeFunction& callback, void* userData, std::uint32_t request)
        : m_callback(callback), m_userData(userData), m_request(request)
    {
    }

    bool operator()(const ObjectRecord& object)
    {
        m_record.Fill(object, m_request);
        ++m_count;
        return m_callback(object.folderPath.c_str(), &m_record, m_userData);
    }

    int Count() const noexcept { return m_count; }

private:
    const CKezDbI::EnumTreeFunction& m_callback;
    void* m_userData;
    std::uint32_t m_request;
    VDBFD m_record;
    int m_count = 0;
};

// The caller's name pattern knows only '*' and '?'; every other character, '[' and '\\'
// included, stands for itself, so those two are escaped for the engine's pattern language.
std::string EnginePattern(const char* pattern)
{
    std::string escaped;
    for (const char* c = pattern; c != nullptr && *c != '\0'; ++c) {
        if (*c == '[' || *c == '\\')
            escaped.push_back('\\');
        escaped.push_back(*c);
    }
    return escaped;
}

// found is false for no such path; false only when the call failed.
bool Resolve(const CKezDbI* db, const std::string& path, int mask, CUUID& uuid, bool& found)
{
    found = false;
    return CEngineCall::Run(db, [&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
        return e.ResolvePath(s, path, mask, uuid, found, err);
    });
}

CKezDbI::EnumTreeFunction FromPointer(CKezDbI::EnumTreeCallback callback)
{
    if (callback == nullptr)
        return {};
    return callback;
}

} // namespace

// Objects ---------------------------------------------------------------------------------------

std::uint16_t CKezDbI::GetTypeEx(const GUID& uuid) const
{
    if (!NamesObject(CUUID(uuid)))
        return 0;
    ObjectRecord object;
    const CUUID id(uuid);
    if (!CEngineCall::Run(
            this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetObject(s, id, {}, object, err); }))
        return 0;
    return object.type;
}

unsigned CKezDbI::GetType(const GUID& uuid) const
{
    const std::uint16_t type = GetTypeEx(uuid);
    if (type == 0)
        return 0;
    return type == ObjectRecord::kTypeProject ? ObjectRecord::kTypeProject : ObjectRecord::kTypeFolder;
}

std::string CKezDbI::GetName(const GUID& uuid) const
{
    ObjectRecord object;
    const CUUID id(uuid);
    if (id.IsNull()) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level has no name");
        return {};
    }
    if (!CEngineCall::Run(
            this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetObject(s, id, {}, object, err); }))
        return {};
    return object.name;
}

std::string CKezDbI::GetName(const GUID& folder, const GUID& uuid) const
{
    ObjectRecord object;
    const CUUID id(uuid);
    const CUUID folderId(folder);
    if (id.IsNull()) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level has no name");
        return {};
    }
    if (!CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.GetObject(s, id, folderId, object, err);
        }))
        return {};
    // An object not listed in that folder has no name there.
    if (!folderId.IsNull() && object.folder != folderId) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the object is not listed in that folder");
        return {};
    }
    return object.linkName.empty() ? object.name : object.linkName;
}

std::string CKezDbI::GetPathName(const GUID& uuid, bool flag) const
{
    std::string path;
    const CUUID id(uuid);
    if (!CEngineCall::Run(this,
                          [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetPath(s, id, path, err); }))
        return {};
    return path;
}

bool CKezDbI::SetName(const GUID& folder, CUUID& uuid, const char* name)
{
    if (!CFilePoolNames::IsValidName(name))
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: the name is empty or holds a "
                                                     "character that names may not hold");
    const CUUID folderId(folder);
    const CUUID id(uuid);
    const std::string text = name;
    return CEngineCall::Run(
        this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.RenameLink(s, folderId, id, text, err); });
}

bool CKezDbI::SetName(CUUID& uuid, const char* name)
{
    if (!CFilePoolNames::IsValidName(name))
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: the name is empty or holds a "
                                                     "character that names may not hold");
    const CUUID id(uuid);
    const std::string text = name;
    return CEngineCall::Run(this,
                            [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.Rename(s, id, text, err); });
}

CUUID CKezDbI::GetParentFolder(const GUID& uuid, bool flag) const
{
    CUUID parent;
    const CUUID id(uuid);
    if (id.IsNull()) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level has no parent");
        return {};
    }
    if (!CEngineCall::Run(this,
                          [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetParent(s, id, parent, err); }))
        return {};
    return parent;
}

bool CKezDbI::ExistSubFolderProject(const GUID& uuid, int depth) const
{
    bool has = false;
    const CUUID id(uuid);
    if (!CEngineCall::Run(
            this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.HasSubContainer(s, id, has, err); }))
        return false;
    return has;
}

CUUID CKezDbI::GetUuid(const GUID& parent, const char* name, int mask, CUUID* out) const
{
    CUUID result;
    if (out != nullptr)
        *out = result;
    if (name == nullptr || *name == '\0') {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: no name");
        return result;
    }
    const CUUID parentId(parent);
    const std::string text = name;
    bool found = false;
    if (!CEngineCall::Run(this,
                          [&](IServerEngine& e, SessionId s, DBERROR& err) {
                              return e.FindChild(s, parentId, text, mask, result, found, err);
                          }) ||
        !found)
        result = CUUID();
    if (out != nullptr)
        *out = result;
    return result;
}

CUUID CKezDbI::GetUuidFast(const char* path, int mask) const
{
    if (path == nullptr || *path != '/') {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: a path begins with '/'");
        return {};
    }
    CUUID result;
    bool found = false;
    if (!Resolve(this, path, mask, result, found) || !found)
        return {};
    return result;
}

CUUID CKezDbI::GetUuidFolder(const char* path) const
{
    return GetUuidFast(path, kMaskContainers);
}

CUUID CKezDbI::GetRoot() const
{
    std::lock_guard lock(m_mutex);
    return m_root;
}

bool CKezDbI::SetRoot(const GUID& uuid)
{
    const CUUID id(uuid);
    if (!id.IsNull()) {
        const std::uint16_t type = GetTypeEx(id);
        if (type == 0)
            return false;
        if (!ObjectRecord::IsContainerType(type))
            return Fail(EngineError::errInvalidArgument,
                        "invalid argument to function: the root is a folder or a project");
    }
    std::lock_guard lock(m_mutex);
    m_root = id;
    return true;
}

bool CKezDbI::SetRoot(const char* path)
{
    if (path == nullptr || *path == '\0' || std::string(path) == "/")
        return SetRoot(CUUID());
    if (*path != '/')
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: a path begins with '/'");
    CUUID id;
    bool found = false;
    if (!Resolve(this, path, kMaskContainers, id, found))
        return false;
    if (!found || id.IsNull())
        return Fail(EngineError::errInvalidArgument,
                    "invalid argument to function: no folder or project has that path");
    std::lock_guard lock(m_mutex);
    m_root = id;
    return true;
}

CUUID CKezDbI::AddContainer(const GUID& parent, const char* name, std::uint16_t type)
{
    if (!CFilePoolNames::IsValidName(name)) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the name is empty or holds a "
                                              "character that names may not hold");
        return {};
    }
    const CUUID parentId(parent);
    const std::string text = name;
    CUUID result;
    if (!CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.AddContainer(s, parentId, text, type, result, err);
        }))
        return {};
    return result;
}

CUUID CKezDbI::AddFolder(const GUID& parent, const char* name, bool flag, const void* reserved1, const void* reserved2)
{
    return AddContainer(parent, name, ObjectRecord::kTypeFolder);
}

CUUID CKezDbI::AddProject(const GUID& parent, const char* name, bool flag, const void* reserved1, const void* reserved2,
                          int reserved3)
{
    return AddContainer(parent, name, ObjectRecord::kTypeProject);
}

int CKezDbI::GetFileCount(const GUID& folder, int typeFilter) const
{
    const CUUID id(folder);
    int count = 0;
    if (!CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.CountFiles(s, id, typeFilter, count, err);
        }))
        return -1;
    return count;
}

std::uint64_t CKezDbI::GetFileSize(const GUID& uuid) const
{
    ObjectRecord object;
    const CUUID id(uuid);
    if (!NamesObject(id))
        return 0;
    if (!CEngineCall::Run(
            this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetObject(s, id, {}, object, err); }))
        return 0;
    return object.size;
}

std::int64_t CKezDbI::GetDate(const GUID& uuid, eFileDate kind) const
{
    if (kind != eFileDateCreated && kind != eFileDateModified && kind != eFileDateExpiration) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: unknown date kind");
        return 0;
    }
    ObjectRecord object;
    const CUUID id(uuid);
    if (!NamesObject(id))
        return 0;
    if (!CEngineCall::Run(
            this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetObject(s, id, {}, object, err); }))
        return 0;
    switch (kind) {
    case eFileDateCreated:
        return object.created;
    case eFileDateModified:
        return object.modified;
    default:
        return object.expiration;
    }
}

std::uint16_t CKezDbI::GetAccessRights(const GUID& uuid) const
{
    ObjectRecord object;
    const CUUID id(uuid);
    if (!NamesObject(id))
        return 0;
    if (!CEngineCall::Run(
            this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetObject(s, id, {}, object, err); }))
        return 0;
    return object.rights;
}

int CKezDbI::DeleteFileW(const GUID& uuid, const GUID& folder, int flags)
{
    const CUUID id(uuid);
    const CUUID folderId(folder);
    // A null object would stand for the whole top level.
    if (id.IsNull()) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level cannot be deleted");
        return 0;
    }
    return DeleteObject(id, folderId, flags, std::string());
}

int CKezDbI::DeleteObject(const CUUID& uuid, const CUUID& folder, int flags, const std::string& path)
{
    DELETEFILEINFO info;
    info.object = uuid;
    info.folder = folder;
    info.path = path;
    info.flags = flags;
    switch (OnDeleteFile(&info)) {
    case eOnDeleteFileSkip:
        Fail(EngineError::errCantDeleteFile, "cannot delete the object: its delete was skipped");
        return 0;
    case eOnDeleteFileCancel:
        Fail(EngineError::errCantDeleteFile, "cannot delete the object: the delete was cancelled");
        return 0;
    default:
        break;
    }
    return CEngineCall::Run(this,
                            [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.Remove(s, uuid, folder, err); })
               ? 1
               : 0;
}

int CKezDbI::DeleteFileW(const GUID& uuid, std::nullptr_t folder, int flags)
{
    return DeleteFileW(uuid, CUUID(), flags);
}

int CKezDbI::DeleteFileW(const char* path, int flags)
{
    if (path == nullptr || *path != '/' || std::string(path) == "/") {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the path of an object is needed");
        return 0;
    }
    std::string text = path;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    CUUID id;
    bool found = false;
    if (!Resolve(this, text, kMaskAny, id, found))
        return 0;
    if (!found || id.IsNull()) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: no object has that path");
        return 0;
    }
    // The path names the object as listed in its last folder: that link goes.
    const std::string folderPath = text.substr(0, text.rfind('/'));
    CUUID folder;
    if (!folderPath.empty()) {
        if (!Resolve(this, folderPath, kMaskContainers, folder, found))
            return 0;
        if (!found || folder.IsNull()) {
            Fail(EngineError::errInvalidArgument, "invalid argument to function: no folder has that path");
            return 0;
        }
    }
    return DeleteObject(id, folder, flags, text);
}

int CKezDbI::KillFile(const GUID& uuid)
{
    const CUUID id(uuid);
    if (id.IsNull()) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level cannot be removed");
        return EngineError::errInvalidArgument;
    }
    if (CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.Kill(s, id, err); }))
        return 0;
    const int code = GetLastError();
    return code != 0 ? code : EngineError::errInvalidArgument;
}

bool CKezDbI::SetKeywords(const GUID& uuid, const std::vector<int>& ids)
{
    if (ids.size() > kMaxKeywords)
        return Fail(EngineError::errInvalidArgument,
                    "invalid argument to function: a file carries at most 20 keywords");
    std::vector<std::int16_t> keywords;
    keywords.reserve(ids.size());
    for (int id : ids) {
        if (id <= 0 || id > 0x7FFF)
            return Fail(EngineError::errInvalidArgument,
                        "invalid argument to function: no keyword has the id " + std::to_string(id));
        keywords.push_back(static_cast<std::int16_t>(id));
    }
    const CUUID id(uuid);
    return CEngineCall::Run(
        this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.SetObjectKeywords(s, id, keywords, err); });
}

namespace {

bool ReadObjectKeywords(const CKezDbI* session, const CUUID& uuid, std::vector<kez::engine::KeywordRecord>& keywords)
{
    return CEngineCall::Run(session, [&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
        return e.GetObjectKeywords(s, uuid, keywords, err);
    });
}

} // namespace

int CKezDbI::GetKeywords(const GUID& uuid, std::vector<CVKeyword>& keywords) const
{
    keywords.clear();
    const CUUID id(uuid);
    std::vector<kez::engine::KeywordRecord> read;
    if (!NamesObject(id) || !ReadObjectKeywords(this, id, read))
        return -1;
    for (kez::engine::KeywordRecord& keyword : read)
        keywords.emplace_back(keyword.id, std::move(keyword.name));
    return static_cast<int>(keywords.size());
}

int CKezDbI::GetKeywords(const GUID& uuid, std::vector<int>& ids) const
{
    ids.clear();
    const CUUID id(uuid);
    std::vector<kez::engine::KeywordRecord> read;
    if (!NamesObject(id) || !ReadObjectKeywords(this, id, read))
        return -1;
    for (const kez::engine::KeywordRecord& keyword : read)
        ids.push_back(keyword.id);
    return static_cast<int>(ids.size());
}

// Restores from an archive --------------------------------------------------------------------

bool CKezDbI::WriteUnits(const GUID& file, const std::vector<kez::engine::NewUnit>& units,
                         const std::optional<kez::engine::VersionTagRecord>& versionTag,
                         const kez::engine::ContentWriteOptions& options)
{
    const CUUID id(file);
    return CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        return e.WriteUnits(s, id, units, versionTag, options, err);
    });
}

bool CKezDbI::CreateFileWithContent(const kez::engine::NewFileWithContent& file, kez::engine::CreatedFile& created)
{
    return CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        return e.CreateFileWithContent(s, file, created, err);
    });
}

bool CKezDbI::SetReferences(const GUID& file, const std::vector<CUUID>& references)
{
    const CUUID id(file);
    return CEngineCall::Run(
        this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.SetReferences(s, id, references, err); });
}

// Enumerations ----------------------------------------------------------------------------------

int CKezDbI::EnumTree(const GUID& parent, EnumTreeCallback callback, void* userData, std::uint32_t request,
                      int selector, int depth, const char* pattern) const
{
    return EnumTree(parent, FromPointer(callback), userData, request, selector, depth, pattern);
}

int CKezDbI::EnumTree(const GUID& parent, const EnumTreeFunction& callback, void* userData, std::uint32_t request,
                      int selector, int depth, const char* pattern) const
{
    if (!callback) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: no callback");
        return -1;
    }
    EnumTreeQuery query;
    query.parent = CUUID(parent);
    query.selector = selector;
    query.depth = depth;
    query.pattern = EnginePattern(pattern);
    query.ignoreCase = true;
    query.withIcons = (request & (eRequestFolderLinks | eRequestIcon)) != 0;
    CRecordPump pump(callback, userData, request);
    int engineCount = 0;
    if (!CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.EnumTree(s, query, std::ref(pump), engineCount, err);
        }))
        return -1;
    return pump.Count();
}

int CKezDbI::EnumTree(const std::vector<CUUID>& uuids, EnumTreeCallback callback, void* userData, std::uint32_t request,
                      int unused1, const char* unused2, int unused3) const
{
    return EnumTree(uuids, FromPointer(callback), userData, request, unused1, unused2, unused3);
}

int CKezDbI::EnumTree(const std::vector<CUUID>& uuids, const EnumTreeFunction& callback, void* userData,
                      std::uint32_t request, int unused1, const char* unused2, int unused3) const
{
    if (!callback) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: no callback");
        return -1;
    }
    if (uuids.empty())
        return 0;
    // A list of objects named one by one shows each one's size whatever the request asks: the
    // duplicates list asks with the bits of its other columns (0x18206) and needs the size too.
    CRecordPump pump(callback, userData, request | eRequestSize);
    int engineCount = 0;
    if (!CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.EnumObjects(s, uuids, (request & (eRequestFolderLinks | eRequestIcon)) != 0, std::ref(pump),
                                 engineCount, err);
        }))
        return -1;
    return pump.Count();
}

int CKezDbI::EnumTree(int keywordId, EnumTreeCallback callback, void* userData, std::uint32_t request, int unused) const
{
    return EnumTree(keywordId, FromPointer(callback), userData, request, unused);
}

int CKezDbI::EnumTree(int keywordId, const EnumTreeFunction& callback, void* userData, std::uint32_t request,
                      int unused) const
{
    if (!callback) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: no callback");
        return -1;
    }
    if (keywordId <= 0 || keywordId > 0x7FFF) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: no keyword has that id");
        return -1;
    }
    CRecordPump pump(callback, userData, request);
    int engineCount = 0;
    if (!CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.EnumByKeyword(s, static_cast<std::int16_t>(keywordId), std::ref(pump), engineCount, err);
        }))
        return -1;
    return pump.Count();
}

bool CKezDbI::SetDate(const GUID& uuid, std::int64_t seconds, eFileDate kind)
{
    const CUUID id(uuid);
    if (!NamesObject(id))
        return false;
    return CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        return e.SetDate(s, id, static_cast<int>(kind), seconds, err);
    });
}

bool CKezDbI::SetAccessRights(const GUID& uuid, std::uint32_t rights)
{
    // The console puts the reason into its own "Access rights could not be set!" text.
    const CUUID id(uuid);
    if (!NamesObject(id))
        return false;
    if (rights > 0xFFFF)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: no such access rights");
    return CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        return e.SetRights(s, id, static_cast<std::uint16_t>(rights), err);
    });
}

bool CKezDbI::WriteFolderLinkEx(const GUID& uuid, const GUID& folder, const char* name)
{
    const CUUID id(uuid);
    const CUUID folderId(folder);
    if (id.IsNull() || name == nullptr)
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: no object or no name");
    const std::string text(name);
    return CEngineCall::Run(
        this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.AddLink(s, id, folderId, text, err); });
}

bool CKezDbI::MoveFolder(const GUID& uuid, const GUID& target)
{
    const CUUID id(uuid);
    const CUUID targetId(target);
    if (!NamesObject(id))
        return false;
    return CEngineCall::Run(
        this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.MoveContainer(s, id, targetId, err); });
}

int CKezDbI::MoveFileW(const GUID& uuid, const GUID& source, const GUID& target)
{
    const CUUID id(uuid);
    const CUUID sourceId(source);
    const CUUID targetId(target);
    if (!NamesObject(id))
        return 0;
    return CEngineCall::Run(this, [&](IServerEngine& e, SessionId s,
                                      DBERROR& err) { return e.MoveFile(s, id, sourceId, targetId, err); })
               ? 1
               : 0;
}
