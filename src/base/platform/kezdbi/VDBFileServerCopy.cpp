// The copy of objects from the server of another session: this process reads through the
// source session's engine and writes through the target's, so no server ever holds the other's
// credentials. The rules are those of CVDBFile::ServerCopy (VDBFile.h).

#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBFileCall.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using kez::engine::ContentWriteOptions;
using kez::engine::CreatedFile;
using kez::engine::EngineError;
using kez::engine::HistoryRecord;
using FileForCopy = kez::engine::IServerEngine::FileForCopy;
using kez::engine::IServerEngine;
using kez::engine::KeywordRecord;
using kez::engine::NewFileWithContent;
using kez::engine::NewUnit;
using kez::engine::ObjectRecord;
using kez::engine::PictureRecord;
using kez::engine::SessionId;
using kez::engine::UnitHeader;
using kez::engine::UserRecord;
using kez::engine::VersionTagRecord;

namespace {

using DBERROR = CVDBConstants::DBERROR;

// Content of at most this many bytes is read before the target's write starts; larger content
// is read a chunk at a time while the target writes it.
constexpr std::uint64_t kPrefetchBytes = 1024 * 1024;
constexpr std::uint16_t kRightsMask = 0x333;

struct SSide
{
    std::shared_ptr<IServerEngine> engine;
    SessionId session = 0;
};

// What the copy of one file's content needs: its data units (with readers), version tag and
// history, as the source holds them.
struct SContent
{
    std::vector<UnitHeader> headers;    // data units only
    std::vector<std::uint32_t> indexes; // their places in the unit table
    std::vector<std::vector<std::uint8_t>> bytes;
    bool prefetched = false;
    std::optional<VersionTagRecord> tag;
    std::vector<HistoryRecord> history;
    std::optional<PictureRecord> icon;
    std::optional<PictureRecord> preview;
};

struct SOptions
{
    CVDBConstants::EServerCopyMode mode = CVDBConstants::eServerCopyToTargetFolderOnly;
    bool overwrite = false;
    bool overwriteReferences = false;
    bool useSourceOwner = false;
    bool keepCreated = false;
    bool keepModified = false;
    CVDBFile::ServerCopyCallback progress = nullptr;
    void* progressData = nullptr;
    CVDBFile::ServerCopyCallback confirm = nullptr;
    void* confirmData = nullptr;
    std::map<CUUID, CUUID>* copied = nullptr;
    std::set<std::int32_t>* owners = nullptr;
    std::map<std::int32_t, CVDBFile::SServerCopyUser>* users = nullptr;
    int copyingUser = 0;
};

// One call of ServerCopy: the main object and everything it references.
class CRelay
{
public:
    CRelay(SSide source, SSide target, const SOptions& options)
        : m_source(std::move(source)), m_target(std::move(target)), m_options(options)
    {
    }

    // The copy, or the null UUID after a failure: then what this call made is removed again
    // and Note() tells how that went.
    CUUID Run(const CUUID& uuid, const std::string& targetPath)
    {
        const CUUID copy = RunCopy(uuid, targetPath);
        if (copy.IsNull())
            RemoveMade();
        return copy;
    }

    const DBERROR& Error() const noexcept { return m_error; }
    const std::string& Note() const noexcept { return m_note; }

private:
    CUUID RunCopy(const CUUID& uuid, const std::string& targetPath)
    {
        const std::size_t slash = targetPath.rfind('/');
        if (targetPath.empty() || targetPath.front() != '/' || slash == std::string::npos ||
            slash + 1 >= targetPath.size())
            return Refuse("the target path names no object: \"" + targetPath + "\""), CUUID();
        m_folderPath = targetPath.substr(0, slash);
        const std::string name = targetPath.substr(slash + 1);
        if (auto done = m_options.copied->find(uuid); done != m_options.copied->end())
            return done->second;
        if (!EnsureFolder(m_folderPath, m_folder))
            return CUUID();
        // The mode places the main object as it places the objects it references; only a copy
        // to the target folder takes the folder of the path.
        const bool intoFolder = m_options.mode == CVDBConstants::eServerCopyToTargetFolderOnly;
        const CUUID copy = Copy(uuid, intoFolder ? &m_folder : nullptr, &name, m_options.overwrite);
        if (copy.IsNull() || !SetPendingReferences())
            return CUUID();
        return copy;
    }

    // Every object this call made goes again, newest first; a folder only while it holds
    // nothing (another session may have put something there). The copies are forgotten.
    void RemoveMade()
    {
        IServerEngine& target = *m_target.engine;
        const SessionId session = m_target.session;
        std::size_t left = 0;
        for (auto made = m_made.rbegin(); made != m_made.rend(); ++made) {
            DBERROR error;
            bool occupied = false;
            int files = 0;
            if (made->container && (!target.HasSubContainer(session, made->uuid, occupied, error) || occupied ||
                                    !target.CountFiles(session, made->uuid, 0, files, error) || files != 0)) {
                ++left;
                continue;
            }
            if (!target.Remove(session, made->uuid, CUUID(), error))
                ++left;
        }
        std::set<CUUID> gone;
        for (const SMade& made : m_made)
            gone.insert(made.uuid);
        std::erase_if(*m_options.copied, [&gone](const auto& entry) { return gone.count(entry.second) != 0; });
        const std::size_t count = m_made.size();
        if (count == 0)
            m_note = "nothing was copied";
        else if (left == 0)
            m_note = count == 1 ? "the object copied before was removed again"
                                : "the " + std::to_string(count) + " objects copied before were removed again";
        else
            m_note = std::to_string(left) + " of the " + std::to_string(count) +
                     " objects copied before could not be removed again";
        m_made.clear();
    }

    bool Refuse(std::string text)
    {
        return EngineError::Fail(m_error, EngineError::errInvalidArgument, std::move(text));
    }
    // A failure of the source keeps its code and says where it happened.
    bool SourceFailed()
    {
        m_error = DBERROR(m_error.GetCode(), m_error.GetDetail(), "reading the source: " + m_error.GetText());
        return false;
    }

    // The source's object, with its data bytes when they are few.
    bool ReadSource(const CUUID& uuid, FileForCopy& file)
    {
        return m_source.engine->ReadFileForCopy(m_source.session, uuid, kPrefetchBytes, file, m_error) ||
               SourceFailed();
    }

    // The target's object with that UUID, when there is one.
    bool ReadTarget(const CUUID& uuid, std::optional<ObjectRecord>& found)
    {
        found.reset();
        int count = 0;
        return m_target.engine->EnumObjects(
            m_target.session, {uuid},
            [&found](const ObjectRecord& object) {
                found = object;
                return false;
            },
            count, m_error);
    }

    // The folder at path on the target ("" or "/" the top level), made with the folders above
    // it where missing.
    bool EnsureFolder(const std::string& path, CUUID& folder)
    {
        if (path.empty() || path == "/") {
            folder = CUUID();
            return true;
        }
        if (auto known = m_folders.find(path); known != m_folders.end()) {
            folder = known->second;
            return true;
        }
        bool found = false;
        if (!m_target.engine->ResolvePath(m_target.session, path, 3, folder, found, m_error))
            return false;
        if (!found) {
            const std::size_t slash = path.rfind('/');
            if (slash == std::string::npos || slash + 1 >= path.size())
                return Refuse("not a folder path: \"" + path + "\"");
            CUUID parent;
            if (!EnsureFolder(path.substr(0, slash), parent) ||
                !m_target.engine->AddContainer(m_target.session, parent, path.substr(slash + 1),
                                               ObjectRecord::kTypeFolder, folder, m_error))
                return false;
            m_made.push_back({folder, true});
        }
        m_folders[path] = folder;
        return true;
    }

    // Where a referenced object goes when it is made: the target folder, or its own folder's
    // path from the top level or below the target folder.
    bool PlaceReference(const ObjectRecord& record, CUUID& folder)
    {
        const std::string own = record.folderPath == "/" ? std::string() : record.folderPath;
        switch (m_options.mode) {
        case CVDBConstants::eServerCopyRebuildOriginalStructure:
            return EnsureFolder(own, folder);
        case CVDBConstants::eServerCopyRebuildStructureUnderTarget:
            return EnsureFolder(m_folderPath + own, folder);
        default:
            folder = m_folder;
            return true;
        }
    }

    // The copy of the source's object uuid on the target: found in copied, kept, overwritten or
    // made. folder and name say where a new one goes (null: placed as a reference, under its
    // own name).
    CUUID Copy(const CUUID& uuid, const CUUID* folder, const std::string* name, bool overwrite)
    {
        if (auto done = m_options.copied->find(uuid); done != m_options.copied->end()) {
            m_known.insert(done->second);
            return done->second;
        }
        if (auto done = m_done.find(uuid); done != m_done.end())
            return done->second;
        auto file = std::make_unique<FileForCopy>();
        if (!ReadSource(uuid, *file))
            return CUUID();
        const ObjectRecord& record = file->object;
        const std::string own = name != nullptr ? *name : record.name;
        CUUID place;
        if (folder != nullptr)
            place = *folder;
        if (ObjectRecord::IsContainerType(record.type))
            return (folder != nullptr || PlaceReference(record, place)) ? CopyContainer(record, place, own, overwrite)
                                                                        : CUUID();

        // The referenced objects first, so that the file is made with its references; one that
        // is being copied further up (a cycle) is set when the call ends. While they are copied
        // this file's bytes are not held: they are read again after.
        m_visiting.insert(uuid);
        std::vector<CUUID> references;
        for (const ObjectRecord& other : file->references) {
            if (m_visiting.count(other.uuid) != 0) {
                references.push_back(other.uuid);
                continue;
            }
            if (m_options.copied->count(other.uuid) == 0 && !file->data.empty())
                file->data = {};
            const CUUID copy = Copy(other.uuid, nullptr, nullptr, m_options.overwriteReferences);
            if (copy.IsNull())
                return CUUID();
            references.push_back(copy);
        }

        // A new object is made at once (the common case); the target answers whether it holds
        // one with that UUID. Content streamed from the source is not read for one it holds.
        SContent content = MakeContent(*file);
        std::optional<ObjectRecord> existing;
        bool ok = false;
        if (!content.prefetched && !ReadTarget(uuid, existing))
            return CUUID();
        // The copy's UUID: the source's, or that of the file of its name it overwrites.
        CUUID copy = uuid;
        bool named = false;
        if (!existing) {
            const bool placed = folder != nullptr || PlaceReference(record, place);
            ok = placed && Create(record, content, place, own, references);
            if (ok) {
                m_made.push_back({uuid, false});
            } else if (placed && (m_error.GetCode() == EngineError::errCantAddFile ||
                                  m_error.GetCode() == EngineError::errChecksumInvalid)) {
                // Refused for its UUID, or for content that is not written if it is kept.
                const DBERROR refused = m_error;
                if (!ReadTarget(uuid, existing))
                    return CUUID();
                if (!existing)
                    m_error = refused;
            } else if (placed && m_error.GetDetail() == EngineError::NameTaken() && overwrite) {
                if (!ReadNamed(place, own, record, existing))
                    return CUUID();
                copy = existing->uuid;
                named = true;
            }
        }
        if (existing) {
            if (existing->type != record.type)
                return Refuse("the target holds an object of another type with the UUID " + uuid.ToString()), CUUID();
            if (overwrite && Confirm(record, existing->name))
                ok = Overwrite(record, content, copy, references);
            else if (named)
                return EngineError::Fail(m_error, EngineError::errInvalidArgument,
                                         "the name is already used in that folder", EngineError::NameTaken()),
                       CUUID();
            else
                ok = Complete(uuid, references);
        }
        m_visiting.erase(uuid);
        if (!ok)
            return CUUID();
        Done(uuid, copy);
        if (!Progress(existing ? existing->name : own, record.size, record.type))
            return CUUID();
        return copy;
    }

    // The file of the name where the copy goes, which it overwrites: one of the source's type,
    // else the copy is refused.
    bool ReadNamed(const CUUID& folder, const std::string& name, const ObjectRecord& record,
                   std::optional<ObjectRecord>& named)
    {
        const DBERROR taken = m_error;
        CUUID there;
        bool found = false;
        if (!m_target.engine->FindChild(m_target.session, folder, name, -1, there, found, m_error) ||
            (found && !ReadTarget(there, named)))
            return false;
        if (!found || !named) {
            m_error = taken;
            return false;
        }
        if (named->type == record.type)
            return true;
        return Refuse(
            std::string(ObjectRecord::IsContainerType(named->type) ? "a folder or project" : "a file of another type") +
            " holds the name \"" + name + "\" in the target folder");
    }

    // A container keeps its UUID where the target allows it: one the target holds under it is
    // the copy, wherever it lies; else one of the name where it goes, or a new one. Then its
    // owner and dates as the flags say.
    CUUID CopyContainer(const ObjectRecord& record, const CUUID& folder, const std::string& name, bool overwrite)
    {
        IServerEngine& target = *m_target.engine;
        std::optional<ObjectRecord> existing;
        if (!ReadTarget(record.uuid, existing))
            return CUUID();
        if (existing && !ObjectRecord::IsContainerType(existing->type))
            return Refuse("the target holds a file with the UUID " + record.uuid.ToString()), CUUID();
        CUUID copy = record.uuid;
        bool found = existing.has_value();
        if (!found) {
            CUUID named;
            bool there = false;
            if (!target.FindChild(m_target.session, folder, name, 3, named, there, m_error))
                return CUUID();
            if (there) {
                copy = named;
                found = true;
            } else if (!target.AddContainerWithUuid(m_target.session, folder, name, record.type, record.uuid,
                                                    m_error)) {
                // A server without kept UUIDs made it with one of its own.
                if (m_error.GetCode() != EngineError::errNotSupported ||
                    !target.FindChild(m_target.session, folder, name, 3, named, there, m_error) || !there)
                    return CUUID();
                m_error = DBERROR();
                copy = named;
                m_made.push_back({copy, true});
            } else {
                m_made.push_back({copy, true});
            }
        }
        if ((!found || (overwrite && Confirm(record, name))) && !ContainerAttributes(record, copy, !found))
            return CUUID();
        Done(record.uuid, copy);
        if (!Progress(existing ? existing->name : name, 0, record.type))
            return CUUID();
        return copy;
    }

    bool ContainerAttributes(const ObjectRecord& record, const CUUID& copy, bool made)
    {
        IServerEngine& target = *m_target.engine;
        const SessionId session = m_target.session;
        int owner = 0;
        if (!Owner(record.owner, owner))
            return false;
        if (!made && owner == 0)
            owner = m_options.copyingUser;
        if (owner != 0 && !target.SetOwner(session, copy, owner, m_error))
            return false;
        if (m_options.keepCreated && record.created > 0 && !target.SetDate(session, copy, 0, record.created, m_error))
            return false;
        if (m_options.keepModified && record.modified > 0 &&
            !target.SetDate(session, copy, 1, record.modified, m_error))
            return false;
        return true;
    }

    void Done(const CUUID& source, const CUUID& copy)
    {
        m_known.insert(copy);
        // An object whose references are set only at the end joins copied then.
        if (m_pending.count(copy) != 0)
            m_done[source] = copy;
        else
            (*m_options.copied)[source] = copy;
    }

    bool Progress(const std::string& name, std::uint64_t size, std::uint16_t type)
    {
        if (m_options.progress == nullptr)
            return true;
        const CVDBFile::SServerCopyInfo info{name, size, type};
        if (m_options.progress(info, m_options.progressData))
            return true;
        return EngineError::Fail(m_error, EngineError::errCantAddFile, "the copy was stopped");
    }

    bool Confirm(const ObjectRecord& record, const std::string& name) const
    {
        if (m_options.confirm == nullptr)
            return true;
        return m_options.confirm(CVDBFile::SServerCopyInfo{name, record.size, record.type}, m_options.confirmData);
    }

    // The owner a copy gets: with useSourceOwner the target's user of the source owner's login
    // name, else (or without one) 0, the copying user.
    bool Owner(int sourceOwner, int& owner)
    {
        owner = 0;
        if (!m_options.useSourceOwner || sourceOwner == 0)
            return true;
        std::string login;
        auto* users = m_options.users;
        if (users != nullptr)
            if (auto known = users->find(sourceOwner); known != users->end())
                login = known->second.name;
        if (login.empty()) {
            UserRecord user;
            if (!m_source.engine->GetUser(m_source.session, sourceOwner, user, m_error)) {
                if (m_error.GetCode() != EngineError::errCantGetUserID)
                    return SourceFailed();
                m_error = DBERROR();
                return true;
            }
            login = user.name;
            if (users != nullptr)
                (*users)[sourceOwner].name = login;
            if (m_options.owners != nullptr)
                m_options.owners->insert(sourceOwner);
        }
        // The map may serve several targets: the target's id is asked once per call.
        auto found = m_targetUsers.find(login);
        if (found == m_targetUsers.end()) {
            UserRecord user;
            if (!m_target.engine->FindUser(m_target.session, login, user, m_error)) {
                if (m_error.GetCode() != EngineError::errCantGetUserID)
                    return false;
                m_error = DBERROR();
                user.id = 0;
            }
            found = m_targetUsers.emplace(login, user.id).first;
        }
        owner = found->second;
        if (users != nullptr)
            (*users)[sourceOwner].targetUserId = owner;
        return true;
    }

    // The target's keywords of the source's ids, matched by name; one the target lacks is
    // made, or left out when the session may not make it.
    bool Keywords(const std::vector<std::int16_t>& ids, std::vector<std::int16_t>& out)
    {
        out.clear();
        for (const std::int16_t id : ids) {
            auto known = m_keywords.find(id);
            if (known == m_keywords.end()) {
                KeywordRecord keyword;
                if (!m_source.engine->GetKeyword(m_source.session, id, keyword, m_error))
                    return SourceFailed();
                KeywordRecord there;
                std::int16_t targetId = 0;
                if (m_target.engine->FindKeyword(m_target.session, keyword.name, there, m_error))
                    targetId = there.id;
                else if (m_error.GetCode() != EngineError::errCantGetKeyword)
                    return false;
                else if (!m_target.engine->AddKeyword(m_target.session, keyword.name, targetId, m_error))
                    targetId = 0;
                m_error = DBERROR();
                known = m_keywords.emplace(id, targetId).first;
            }
            if (known->second != 0 && std::find(out.begin(), out.end(), known->second) == out.end())
                out.push_back(known->second);
        }
        return true;
    }

    // The content of the file as the source gave it. Bytes not sent (or given up while the
    // references were copied) are fetched before the write when they are few, else streamed.
    SContent MakeContent(FileForCopy& file) const
    {
        SContent content;
        std::uint64_t total = 0;
        for (std::size_t index = 0; index < file.units.size(); ++index) {
            UnitHeader& unit = file.units[index];
            if (unit.flag != 0)
                continue;
            total += unit.size;
            unit.fragments = 0;
            content.headers.push_back(unit);
            content.indexes.push_back(static_cast<std::uint32_t>(index));
        }
        content.bytes = std::move(file.data);
        // One engine for both sides (two sessions of one server) is never read inside its own
        // write.
        content.prefetched = total <= kPrefetchBytes || m_source.engine == m_target.engine;
        content.tag = std::move(file.versionTag);
        content.history = std::move(file.history);
        // The creation on the target adds one entry.
        if (content.history.size() >= HistoryRecord::kMaxEntries)
            content.history.erase(content.history.begin(),
                                  content.history.end() - static_cast<std::ptrdiff_t>(HistoryRecord::kMaxEntries - 1));
        content.icon = std::move(file.icon);
        content.preview = std::move(file.preview);
        return content;
    }

    // The bytes of content marked prefetched that are not here yet.
    bool Fetch(const CUUID& uuid, SContent& content)
    {
        if (!content.prefetched || content.bytes.size() == content.headers.size())
            return true;
        // Another engine for the source: this is read outside the target's write.
        IServerEngine& source = *m_source.engine;
        content.bytes.assign(content.headers.size(), {});
        for (std::size_t index = 0; index < content.headers.size(); ++index) {
            auto& bytes = content.bytes[index];
            while (bytes.size() < content.headers[index].size) {
                std::vector<std::uint8_t> chunk;
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(
                    kez::engine::kContentChunkSize, content.headers[index].size - bytes.size()));
                if (!source.ReadUnitBytes(m_source.session, uuid, content.indexes[index], bytes.size(), want, chunk,
                                          m_error))
                    return SourceFailed();
                if (chunk.empty())
                    return EngineError::Fail(m_error, EngineError::errCantOpenRead,
                                             "reading the source: a unit ends before its size");
                bytes.insert(bytes.end(), chunk.begin(), chunk.end());
            }
        }
        return true;
    }

    // Readers of the data units: from the bytes read before, or from the source a chunk at a
    // time. A failing source read ends the target's write, which then makes nothing.
    std::vector<NewUnit> Units(const ObjectRecord& record, SContent& content)
    {
        // Streamed content is summed as it passes; its last bytes fail the write when the sum
        // is not the source's checksum.
        struct SVerify
        {
            CCRC64 sum;
            std::uint64_t read = 0;
            std::uint64_t total = 0;
            std::optional<CCRC64> expected;
        };
        auto verify = std::make_shared<SVerify>();
        verify->expected = Expected(record);
        for (const UnitHeader& unit : content.headers)
            verify->total += unit.size;
        std::vector<NewUnit> units;
        for (std::size_t index = 0; index < content.headers.size(); ++index) {
            NewUnit unit;
            unit.header = content.headers[index];
            auto offset = std::make_shared<std::uint64_t>(0);
            if (content.prefetched) {
                const std::vector<std::uint8_t>* bytes = &content.bytes[index];
                unit.reader = [bytes, offset](void* buffer, std::size_t size) -> long {
                    const std::size_t count =
                        static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes->size() - *offset));
                    if (count > 0)
                        std::memcpy(buffer, bytes->data() + *offset, count);
                    *offset += count;
                    return static_cast<long>(count);
                };
            } else {
                const SSide source = m_source;
                const CUUID uuid = record.uuid;
                const std::uint32_t unitIndex = content.indexes[index];
                DBERROR* error = &m_readError;
                unit.reader = [source, uuid, unitIndex, offset, error, verify](void* buffer, std::size_t size) -> long {
                    std::vector<std::uint8_t> chunk;
                    if (!source.engine->ReadUnitBytes(source.session, uuid, unitIndex, *offset,
                                                      std::min(size, kez::engine::kContentChunkSize), chunk, *error))
                        return -1;
                    if (!chunk.empty())
                        std::memcpy(buffer, chunk.data(), chunk.size());
                    *offset += chunk.size();
                    verify->sum.calc(chunk.data(), chunk.size());
                    verify->read += chunk.size();
                    if (verify->expected && verify->read == verify->total && verify->sum != *verify->expected) {
                        EngineError::Fail(*error, EngineError::errChecksumInvalid,
                                          "its content does not give its checksum");
                        return -1;
                    }
                    return static_cast<long>(chunk.size());
                };
            }
            units.push_back(std::move(unit));
        }
        return units;
    }

    // After a failed write: the source's failure when a reader failed, else the target's.
    bool WriteFailed()
    {
        if (m_readError.IsError()) {
            m_error = m_readError;
            return SourceFailed();
        }
        return false;
    }

    // The checksum the copied content must give: the source's, unless that cannot be verified.
    // A source whose content does not give it (damaged, or declared without its content) is
    // never copied.
    static std::optional<CCRC64> Expected(const ObjectRecord& record)
    {
        if (record.checksum == CCRC64(1, 1))
            return std::nullopt;
        return record.checksum;
    }

    bool ContentDiffers()
    {
        return EngineError::Fail(m_error, EngineError::errChecksumInvalid,
                                 "reading the source: its content does not give its checksum");
    }

    // Content without bytes, or read before the write, is checked before anything is written;
    // content streamed from the source as it is read (Units).
    bool CheckContent(const ObjectRecord& record, const SContent& content)
    {
        const std::optional<CCRC64> expected = Expected(record);
        if (!expected)
            return true;
        std::uint64_t total = 0;
        for (const UnitHeader& unit : content.headers)
            total += unit.size;
        if (total != 0 && !content.prefetched)
            return true;
        CCRC64 sum;
        for (const auto& bytes : content.bytes)
            sum.calc(bytes.data(), bytes.size());
        // Content of no bytes is stored as not verifiable.
        if (total == 0)
            sum = CCRC64(1, 1);
        return sum == *expected || ContentDiffers();
    }

    bool Create(const ObjectRecord& record, SContent& content, const CUUID& folder, const std::string& name,
                const std::vector<CUUID>& references)
    {
        NewFileWithContent file;
        if (!Fetch(record.uuid, content) || !CheckContent(record, content) ||
            !Keywords(record.keywords, file.keywords) || !Owner(record.owner, file.owner))
            return false;
        file.folder = folder;
        file.name = name;
        file.type = record.type;
        file.uuid = record.uuid;
        file.rights = static_cast<std::uint16_t>(record.rights & kRightsMask);
        file.created = m_options.keepCreated ? record.created : 0;
        file.modified = m_options.keepModified ? record.modified : 0;
        file.expiration = record.expiration;
        file.originalChecksum = record.originalChecksum;
        file.expectedChecksum = Expected(record);
        file.units = Units(record, content);
        file.versionTag = content.tag;
        file.history = content.history;
        file.icon = content.icon;
        file.preview = content.preview;
        file.references = references;
        CreatedFile created;
        m_readError = DBERROR();
        if (!m_target.engine->CreateFileWithContent(m_target.session, file, created, m_error))
            return WriteFailed();
        if (!created.missingReferences.empty())
            m_pending[record.uuid] = references;
        return true;
    }

    // Content and attributes of the target's file copy replaced by the source's; references not
    // made yet are set when the call ends.
    bool Overwrite(const ObjectRecord& record, SContent& content, const CUUID& copy,
                   const std::vector<CUUID>& references)
    {
        IServerEngine& target = *m_target.engine;
        const SessionId session = m_target.session;
        std::vector<std::int16_t> keywords;
        int owner = 0;
        if (!Fetch(record.uuid, content) || !CheckContent(record, content) || !Keywords(record.keywords, keywords) ||
            !Owner(record.owner, owner))
            return false;
        ContentWriteOptions options;
        options.modified = m_options.keepModified ? record.modified : 0;
        m_readError = DBERROR();
        if (!target.WriteUnits(session, copy, Units(record, content), content.tag, options, m_error))
            return WriteFailed();
        if (owner == 0)
            owner = m_options.copyingUser;
        if (!target.SetRights(session, copy, static_cast<std::uint16_t>(record.rights & kRightsMask), m_error) ||
            !target.SetObjectKeywords(session, copy, keywords, m_error) ||
            (owner != 0 && !target.SetOwner(session, copy, owner, m_error)) ||
            !target.SetPicture(session, copy, PictureRecord::eIcon, content.icon, m_error) ||
            !target.SetPicture(session, copy, PictureRecord::ePreview, content.preview, m_error) ||
            (m_options.keepCreated && record.created > 0 && !target.SetDate(session, copy, 0, record.created, m_error)))
            return false;
        return SetReferencesNowOrLater(copy, references);
    }

    // A kept file gets the source's references it lacks: those of a copy cut short in a
    // reference cycle.
    bool Complete(const CUUID& uuid, const std::vector<CUUID>& references)
    {
        if (references.empty())
            return true;
        std::set<CUUID> present;
        int count = 0;
        if (!m_target.engine->EnumReferences(
                m_target.session, uuid,
                [&present](const ObjectRecord& object) {
                    // A reference that leads nowhere is not carried on.
                    if (!object.IsMissing())
                        present.insert(object.uuid);
                    return true;
                },
                count, m_error))
            return false;
        if (std::all_of(references.begin(), references.end(), [&](const CUUID& r) { return present.count(r) != 0; }))
            return true;
        std::vector<CUUID> all(present.begin(), present.end());
        for (const CUUID& reference : references)
            if (present.count(reference) == 0)
                all.push_back(reference);
        return SetReferencesNowOrLater(uuid, all);
    }

    bool SetReferencesNowOrLater(const CUUID& uuid, const std::vector<CUUID>& references)
    {
        if (std::any_of(references.begin(), references.end(),
                        [&](const CUUID& r) { return m_visiting.count(r) != 0; })) {
            m_pending[uuid] = references;
            return true;
        }
        return m_target.engine->SetReferences(m_target.session, uuid, references, m_error);
    }

    CUUID CopyOf(const CUUID& source) const
    {
        if (auto done = m_done.find(source); done != m_done.end())
            return done->second;
        if (auto done = m_options.copied->find(source); done != m_options.copied->end())
            return done->second;
        return source;
    }

    bool SetPendingReferences()
    {
        for (const auto& [uuid, references] : m_pending) {
            std::vector<CUUID> present;
            for (const CUUID& reference : references) {
                // A reference still named by its source UUID (one met in a cycle) leads to its copy.
                const CUUID copy = CopyOf(reference);
                if (m_known.count(copy) != 0 || copy == uuid)
                    present.push_back(copy);
            }
            if (!m_target.engine->SetReferences(m_target.session, uuid, present, m_error))
                return false;
        }
        m_pending.clear();
        for (const auto& [source, copy] : m_done)
            (*m_options.copied)[source] = copy;
        m_done.clear();
        return true;
    }

    SSide m_source;
    SSide m_target;
    SOptions m_options;
    DBERROR m_error;
    DBERROR m_readError;
    std::string m_folderPath; // of the target folder
    CUUID m_folder;
    std::map<std::string, CUUID> m_folders;
    std::set<CUUID> m_visiting;
    std::set<CUUID> m_known; // copies on the target made or found by this call
    std::map<CUUID, std::vector<CUUID>> m_pending;
    std::map<CUUID, CUUID> m_done; // copies with pending references
    std::map<std::int16_t, std::int16_t> m_keywords;
    std::map<std::string, int> m_targetUsers;
    struct SMade
    {
        CUUID uuid;
        bool container = false;
    };
    std::vector<SMade> m_made; // by this call, in order
    std::string m_note;        // what became of them after a failure
};

} // namespace

CUUID CVDBFile::ServerCopy(const CKezDbI* source, const GUID& uuid, const std::string& targetPath,
                           CVDBConstants::EServerCopyMode mode, std::uint16_t, std::uint64_t, const CCRC64&, int, int,
                           bool overwrite, bool overwriteReferences, bool useSourceOwner, bool, bool, bool,
                           ServerCopyCallback progress, void* progressData, std::map<CUUID, CUUID>* copied, bool,
                           std::set<std::int32_t>* owners, std::map<std::int32_t, SServerCopyUser>* users, void*, void*,
                           CVDBConstants::SC_QZAddons* addons, bool, const CUUID&, void*, const CUUID&, const CUUID&,
                           const CUUID&, bool overwriteCreationDate, bool overwriteModificationDate, bool,
                           ServerCopyCallback confirm, void* confirmData)
{
    const CUUID id(uuid);
    if (!NamesObject(id))
        return CUUID();
    if (source == nullptr) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: no source session");
        return CUUID();
    }
    if (mode != CVDBConstants::eServerCopyToTargetFolderOnly &&
        mode != CVDBConstants::eServerCopyRebuildOriginalStructure &&
        mode != CVDBConstants::eServerCopyRebuildStructureUnderTarget) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: no such copy mode");
        return CUUID();
    }
    SSide from;
    SSide to;
    if (!source->GetEngineSession(from.engine, from.session)) {
        Fail(-32757, "the source session is not logged in");
        return CUUID();
    }
    if (m_db == nullptr || !m_db->GetEngineSession(to.engine, to.session)) {
        Fail(-32757, "the target session is not logged in");
        return CUUID();
    }
    // Onto its own server a copy would meet the source itself under its UUID.
    if (from.engine == to.engine || (source->GetActualServerName() == m_db->GetActualServerName() &&
                                     source->GetActualPortNumber() == m_db->GetActualPortNumber() &&
                                     m_db->IsNameServer(source->GetActualNameServerName().c_str()))) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the source and the target are one server");
        return CUUID();
    }
    std::map<CUUID, CUUID> own;
    SOptions options;
    options.mode = mode;
    options.overwrite = overwrite;
    options.overwriteReferences = overwriteReferences;
    options.useSourceOwner = useSourceOwner;
    options.keepCreated = overwriteCreationDate;
    options.keepModified = overwriteModificationDate;
    options.progress = progress;
    options.progressData = progressData;
    options.confirm = confirm;
    options.confirmData = confirmData;
    options.copied = copied != nullptr ? copied : &own;
    options.owners = owners;
    options.users = users;
    options.copyingUser = m_db->GetUser().GetID();

    CRelay relay(std::move(from), std::move(to), options);
    const CUUID copy = relay.Run(id, targetPath);
    if (copy.IsNull()) {
        m_lastError = relay.Error();
        if (!m_lastError.IsError())
            m_lastError = DBERROR(EngineError::errCantAddFile, {}, "the copy failed");
        m_lastError =
            DBERROR(m_lastError.GetCode(), m_lastError.GetDetail(), m_lastError.GetText() + "; " + relay.Note());
        m_db->SetLastError(m_lastError);
        return CUUID();
    }
    // The engine keeps no add-ons of objects: there are none to create or assign.
    if (addons != nullptr)
        addons->status = 1;
    return copy;
}

CCRC64 CVDBFile::GetCheckSum(const GUID& uuid) const
{
    if (m_db == nullptr)
        return {};
    const CUUID id = CUUID(uuid).IsNull() && m_open ? CUUID(m_object.uuid) : CUUID(uuid);
    const CCRC64 checksum = m_db->GetCheckSum(id);
    if (checksum.IsNull())
        m_lastError = m_db->GetLastErrorDetail();
    return checksum;
}

namespace {
constexpr int kNotOpen = -32767;
} // namespace

int CVDBFile::CalcCheckSum(CCRC64& checksum, CKezDbI::CheckSumProgressCallback progress, bool* versionUnitAdded)
{
    checksum.clear();
    if (versionUnitAdded != nullptr)
        *versionUnitAdded = false;
    if (!m_open)
        return Fail(kNotOpen, "file is not open or not opened correctly (read/write)");
    if (m_db == nullptr)
        return Fail(kez::engine::EngineError::errInvalidArgument, "invalid argument to function: no session");
    const int result = m_db->CalcCheckSum(m_object.uuid, checksum, progress, nullptr);
    if (result != 0)
        m_lastError = m_db->GetLastErrorDetail();
    return result;
}

bool CVDBFile::CopyContent(const GUID& source, const GUID& target, bool /*flag*/)
{
    const CUUID from(source);
    const CUUID to(target);
    if (from.IsNull() || to.IsNull()) {
        Fail(kez::engine::EngineError::errInvalidArgument, "invalid argument to function: two files are needed");
        return false;
    }
    return Run([&](kez::engine::IServerEngine& e, kez::engine::SessionId s, CVDBConstants::DBERROR& err) {
        return e.ReplaceFile(s, from, to, err);
    });
}
