// Import: archived objects back into the server of the archive's session. Every name and the
// stored root are checked before anything is written; the server's rights stay the final check.

#include "base/platform/engineapi/ContentUnits.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezarchive/VDBArchiveState.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"
#include "base/platform/win/Text.h"

#include <algorithm>
#include <deque>

namespace {

// A name that cannot make a server path: empty, "." or "..", a "/" or a control character,
// or text that is not UTF-8.
bool IsSafeName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || !kez::win::IsWellFormedUtf8(name))
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// An absolute server path whose segments are all safe names; "/" alone is the top.
bool IsSafeRoot(const std::string& root)
{
    if (root.empty() || root == "/")
        return true;
    if (root.front() != '/' || root.back() == '/')
        return false;
    std::size_t start = 1;
    while (start <= root.size()) {
        const std::size_t end = std::min(root.find('/', start), root.size());
        if (!IsSafeName(root.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<kez::engine::PictureRecord> ToPicture(const kez::kza::PictureRecord& stored)
{
    if (stored.pixels.empty())
        return std::nullopt;
    kez::engine::PictureRecord picture;
    picture.width = stored.width;
    picture.height = stored.height;
    picture.bitsPerPixel = stored.format;
    picture.pixels = stored.pixels;
    return picture;
}

std::optional<kez::engine::VersionTagRecord> ToVersionTag(const kez::kza::VersionTagRecord& stored)
{
    if (!stored.present)
        return std::nullopt;
    auto text = [](const std::string& value) -> std::optional<std::string> {
        if (value.empty())
            return std::nullopt;
        return value;
    };
    kez::engine::VersionTagRecord tag;
    tag.appName = text(stored.appName);
    tag.appVersion = DBVERSION(stored.appVersion);
    tag.dbiVersion = DBVERSION(stored.dbiVersion);
    tag.sysName = text(stored.sysName);
    tag.sysVersion = DBVERSION(stored.sysVersion);
    tag.extra = text(stored.extra);
    return tag;
}

// The data units of an archived file (the version unit is made by the server from the tag and
// the history), each read from the archive when the server asks for it. The readers run in
// order; each positions data on its unit when it starts.
std::vector<kez::engine::NewUnit> DataUnits(const CAFileHeader& header, CADBFile& data, std::size_t& current)
{
    std::vector<kez::engine::NewUnit> units;
    for (std::size_t index = 0; index < header.GetUnitCount(); ++index) {
        const CAFileUnitHeader* unit = header.GetUnitHeader(index);
        if (unit->IsVersionUnit())
            continue;
        kez::engine::NewUnit written;
        written.header.attributes = unit->GetRecord().attributes;
        written.header.tokens = unit->IsTokenUnit();
        written.header.size = unit->GetSize();
        written.reader = [&data, &current, index, unit](void* buffer, std::size_t size) -> long {
            if (current != index) {
                data.ReadForTokens(false);
                if (data.Seek(unit, 0, false) != 0)
                    return -1;
                current = index;
            }
            return data.Read(buffer, size);
        };
        units.push_back(std::move(written));
    }
    return units;
}

} // namespace

bool CVDBArchive::PrepareImport(bool create)
{
    ClearError();
    if (!m_import)
        m_import = std::make_unique<ImportState>();
    return m_import->Prepare(*this, create);
}

bool CVDBArchive::SetSpecialFolder(int which, const GUID& folder)
{
    ClearError();
    if (which != eSpecialFolderLostAndFound)
        return Fail(eErrInvalid, "No such special folder");
    m_specialFolders[which] = CUUID(folder);
    return true;
}

bool CVDBArchive::ImportState::Prepare(CVDBArchive& archive, bool create)
{
    if (archive.m_pDB == nullptr || !archive.m_pDB->IsValid())
        return archive.Fail(eErrNoSession, "No logged-in server session for the import");
    if (!archive.m_loaded || archive.m_tablesPending)
        return archive.Fail(eErrNotLoaded, "The archive is not loaded");
    users.clear();
    keywords.clear();
    const CVDBUserTable userTable(archive.m_pDB);
    for (const CAUser* user : archive.m_users.Unsorted())
        users[user->GetID()] = userTable.GetUserID(user->Name().c_str());
    CVDBKeywordTable keywordTable(archive.m_pDB);
    for (const CAKeyword* keyword : archive.m_keywords.UnsortedKeyword()) {
        std::int16_t id = keywordTable.Get(keyword->Name().c_str()).GetId();
        if (id == 0 && create && IsSafeName(keyword->Name()))
            id = keywordTable.Add(keyword->Name().c_str());
        keywords[keyword->GetID()] = id;
    }
    prepared = true;
    return true;
}

CUUID CVDBArchive::ImportState::Base(CVDBArchive& archive) const
{
    auto special = archive.m_specialFolders.find(eSpecialFolderLostAndFound);
    if (special != archive.m_specialFolders.end() && !special->second.IsNull())
        return special->second;
    return archive.m_pDB->GetRoot();
}

bool CVDBArchive::ImportState::Error(CVDBArchive& archive, CAFileNameBase* entry)
{
    failed = true;
    if (entry != nullptr)
        archive.OnFileError(entry, eNotifyRestoring | eNotifyError);
    archive.OnDebugInfo("restoring '%s' failed: %s", entry != nullptr ? entry->Name().c_str() : "",
                        archive.m_lastError.GetText().c_str());
    // With "continue after error" the other objects are still restored.
    return (archive.m_importMode & eImportContinue) != 0;
}

int CVDBArchive::Restore(CAFileNameBase* entry, const char* targetPath)
{
    ClearError();
    if (entry == nullptr || entry->GetArchive() != this)
        return Fail(eErrInvalid, "No entry of this archive"), -1;
    return RestoreEntries({entry}, targetPath);
}

int CVDBArchive::Restore(const char* archivePath)
{
    ClearError();
    if (archivePath == nullptr || std::string_view(archivePath) != "/")
        return Fail(eErrInvalid, "Only the whole archive (\"/\") can be restored by path"), -1;
    if (!m_loaded || m_tablesPending)
        return Fail(eErrNotLoaded, "The archive is not loaded"), -1;
    const CAContentTree& tree = GetContentTree(false);
    const auto& top = tree.GetChildren(CUUID());
    return RestoreEntries(std::vector<CAFileNameBase*>(top.begin(), top.end()), nullptr);
}

int CVDBArchive::RestoreEntries(const std::vector<CAFileNameBase*>& entries, const char* targetPath)
{
    if (m_pDB == nullptr || !m_pDB->IsValid())
        return Fail(eErrNoSession, "No logged-in server session for the import"), -1;
    if (!m_loaded || m_tablesPending)
        return Fail(eErrNotLoaded, "The archive is not loaded"), -1;
    if (!m_import)
        m_import = std::make_unique<ImportState>();
    if (!m_import->prepared && !m_import->Prepare(*this, true))
        return -1;
    ImportState& state = *m_import;

    // Everything the call may write is checked first: the stored root, the names of the
    // entries, of the folders above them and of everything below them.
    if (!IsSafeRoot(m_model.info.rootPath))
        return Fail(eErrInvalid, "The archive's root is not a valid server path"), -1;
    const CAContentTree& tree = GetContentTree(false);
    std::unordered_set<CUUID> seen;
    std::deque<CAFileNameBase*> pending(entries.begin(), entries.end());
    for (CAFileNameBase* entry : entries)
        for (const CAPathName* parent = entry->GetParent(); parent != nullptr; parent = parent->GetParent()) {
            if (!seen.insert(parent->GetUuid()).second)
                break;
            if (!IsSafeName(parent->Name()))
                return Fail(eErrInvalid, "The archive holds a name that is not valid on a server"), -1;
            if (!state.CheckAddons(*this, parent))
                return -1;
        }
    seen.clear();
    while (!pending.empty()) {
        CAFileNameBase* entry = pending.front();
        pending.pop_front();
        if (!IsSafeName(entry->Name()))
            return Fail(eErrInvalid, "The archive holds a name that is not valid on a server"), -1;
        if (!state.CheckAddons(*this, entry))
            return -1;
        if (entry->IsFolder() && seen.insert(entry->GetUuid()).second)
            for (CAFileNameBase* child : tree.GetChildren(entry->GetUuid()))
                pending.push_back(child);
    }

    CUUID target;
    if (targetPath != nullptr && *targetPath != '\0') {
        target = m_pDB->GetUuidFast(targetPath, 3);
        if (target.IsNull())
            return Fail(eErrNoEntry, "FolderID not found"), -1;
    } else
        target = state.Base(*this);
    // Templates come before the objects whose add-ons use them.
    if (!state.ImportAddonTemplates(*this))
        return -1;

    state.failed = false;
    state.aborted = false;
    state.count = 0;
    state.skipped.clear();
    state.namesakes.clear();
    for (CAFileNameBase* entry : entries) {
        // Without a target, and when the structure is rebuilt, the entry lands below the
        // folders the archive puts above it.
        CUUID place = target;
        const bool rebuild = targetPath == nullptr || *targetPath == '\0' || (m_importMode & eImportStructure) != 0;
        if (rebuild) {
            std::vector<CAPathName*> chain;
            std::unordered_set<CUUID> inChain;
            for (CAPathName* parent = entry->GetParent(); parent != nullptr && inChain.insert(parent->GetUuid()).second;
                 parent = parent->GetParent())
                chain.push_back(parent);
            for (auto it = chain.rbegin(); it != chain.rend() && !place.IsNull(); ++it)
                place = state.EnsureFolder(*this, *it, place);
            if (place.IsNull() && !chain.empty()) {
                if (!state.Error(*this, entry))
                    break;
                continue;
            }
        }
        std::unordered_set<CUUID> visiting;
        if (!state.RestoreEntry(*this, entry, place, visiting))
            break;
    }
    state.SetPendingReferences(*this);
    if (state.aborted)
        return -2;
    if (state.failed && (m_importMode & eImportContinue) == 0)
        return -1;
    return state.count;
}

CUUID CVDBArchive::ImportState::EnsureFolder(CVDBArchive& archive, CAPathName* path, const CUUID& target)
{
    auto known = folders.find(path->GetUuid());
    if (known != folders.end() && archive.m_pDB->GetParentFolder(known->second) == target)
        return known->second;
    CVArchiveDB& db = *archive.m_pDB;
    CUUID uuid = db.GetUuid(target, path->Name().c_str(), 3);
    const bool made = uuid.IsNull();
    if (made) {
        uuid = path->GetType() == 2 ? db.AddProject(target, path->Name().c_str())
                                    : db.AddFolder(target, path->Name().c_str());
        if (uuid.IsNull()) {
            archive.FailDetail(db.GetLastErrorDetail());
            return CUUID();
        }
        ++count;
        if (!ApplyAddons(archive, path->GetUuid(), uuid, false))
            return {};
        const std::uint32_t mode = archive.m_importMode;
        if ((mode & eImportRights) != 0)
            db.SetAccessRights(uuid, path->GetRights() & 0x333u);
        if ((mode & eImportOwner) != 0)
            if (auto owner = users.find(path->GetOwner()); owner != users.end() && owner->second != 0)
                CVDBFile(&db).SetOwner(owner->second, uuid);
        if ((mode & eImportKeepCreated) != 0 && path->GetCreated() > 0)
            CVDBFile(&db).SetDateCreated(uuid, path->GetCreated());
        if ((mode & eImportKeywords) != 0) {
            std::vector<int> ids;
            for (std::uint32_t id : path->GetRecord().keywords)
                if (auto found = keywords.find(id); found != keywords.end() && found->second != 0)
                    ids.push_back(found->second);
            if (!ids.empty())
                db.SetKeywords(uuid, ids);
        }
    }
    folders[path->GetUuid()] = uuid;
    path->SetValidatedUuid(uuid);
    archive.Notify(path, eNotifyRestored);
    return uuid;
}

bool CVDBArchive::ImportState::RestoreEntry(CVDBArchive& archive, CAFileNameBase* entry, const CUUID& target,
                                            std::unordered_set<CUUID>& visiting)
{
    if (!archive.Notify(entry, eNotifyRestoring)) {
        aborted = true;
        return false;
    }
    archive.OnProgressInfo("Restoring", count);
    if (!entry->IsFolder()) {
        if (!RestoreFile(archive, static_cast<CAFileName*>(entry), target))
            return !aborted && Error(archive, entry);
        return true;
    }
    if (!visiting.insert(entry->GetUuid()).second)
        return true;
    auto* path = static_cast<CAPathName*>(entry);
    const CUUID folder = EnsureFolder(archive, path, target);
    if (folder.IsNull())
        return Error(archive, entry);
    const CAContentTree& tree = archive.GetContentTree(false);
    const std::vector<CAFileNameBase*> children = tree.GetChildren(path->GetUuid());
    for (CAFileNameBase* child : children)
        if (!RestoreEntry(archive, child, folder, visiting))
            return false;
    return true;
}

bool CVDBArchive::ImportState::RestoreFile(CVDBArchive& archive, CAFileName* entry, const CUUID& target)
{
    CVArchiveDB& db = *archive.m_pDB;
    const CAFileHeader* header = entry->GetHeader();
    if (header == nullptr)
        return archive.Fail(eErrNoEntry, "The entry has no file header");
    const std::uint32_t mode = archive.m_importMode;
    const std::string& name = entry->Name();

    // An object this run wrote already gets one more name.
    if (auto done = restored.find(header->GetUuid()); done != restored.end()) {
        entry->SetValidatedUuid(done->second);
        if (db.GetName(target, done->second).empty() && !db.WriteFolderLinkEx(done->second, target, name.c_str()))
            return LinkFailed(archive);
        return true;
    }
    if (header->IsReferenceOnly()) {
        archive.Notify(entry, eNotifyNoFile);
        return true;
    }
    if (skipped.count(header->GetUuid()) != 0)
        return true;

    // The object on the server that the archived one meets: by name in the target folder, or
    // by its UUID anywhere.
    CUUID existing;
    if ((mode & eImportByName) != 0) {
        bool shared = false;
        if (!FindByName(archive, target, name, existing, shared))
            return false;
        if (shared && existing.IsNull()) {
            // None of them chosen: they all stay as they are.
            archive.Notify(entry, eNotifyDuplicate | eNotifySkip);
            skipped.insert(header->GetUuid());
            return true;
        }
    } else if (db.GetTypeEx(header->GetUuid()) != 0)
        existing = header->GetUuid();
    bool duplicate = false;
    if (!existing.IsNull()) {
        VDBFD current;
        bool found = false;
        db.EnumTree(
            std::vector<CUUID>{existing},
            [&current, &found](const char*, const VDBFD* record, void*) {
                current = *record;
                found = true;
                return false;
            },
            nullptr, eRequestChecksum | eRequestDateModified | eRequestType);
        std::uint32_t flags = eNotifyAsk;
        if (found && current.checksum == header->GetCheckSum())
            flags |= eNotifyIdentical;
        else if (found && current.dateModified < header->GetModified())
            flags |= eNotifyNewer;
        else if (found && current.dateModified > header->GetModified())
            flags |= eNotifyOlder;
        if ((flags & eNotifyIdentical) != 0 && (mode & eImportAlways) == 0) {
            archive.Notify(entry, eNotifyIdentical | eNotifySkip);
            entry->SetValidatedUuid(existing);
            skipped.insert(header->GetUuid());
            return true;
        }
        std::uint32_t decision = 0;
        if ((mode & eImportOverwrite) != 0)
            decision = 1;
        else if ((mode & eImportDuplicate) != 0)
            decision = 3;
        else if ((mode & eImportSkip) != 0)
            decision = 2;
        else
            decision = archive.OnRestore(entry, flags) == 1 ? 1 : 2;
        if (decision == 2) {
            archive.Notify(entry, eNotifySkip);
            skipped.insert(header->GetUuid());
            return true;
        }
        if (decision == 1) {
            // Overwrite: the content and the attributes the mode keeps, in place.
            if (!db.IsOpen())
                return archive.Fail(eErrNoSession, "No logged-in server session for the import");
            CADBFile data;
            std::size_t current = static_cast<std::size_t>(-1);
            std::vector<kez::engine::NewUnit> units = DataUnits(*header, data, current);
            if (!archive.OpenFile(0) || !data.Open(const_cast<CAFileHeader*>(header), true))
                return archive.Fail(eErrNoEntry, "The archived content cannot be read");
            kez::engine::ContentWriteOptions options;
            options.modified = (mode & eImportKeepModified) != 0 ? header->GetModified() : 0;
            if (!db.WriteUnits(existing, units, ToVersionTag(header->GetRecord().version), options))
                return archive.FailDetail(db.GetLastErrorDetail());
            if (!ApplyAttributes(archive, existing, *header, false) ||
                !ApplyAddons(archive, header->GetUuid(), existing, true))
                return false;
            entry->SetValidatedUuid(existing);
            restored[header->GetUuid()] = existing;
            ++count;
            if (db.GetName(target, existing).empty() && !db.WriteFolderLinkEx(existing, target, name.c_str()))
                return LinkFailed(archive);
            archive.Notify(entry, eNotifyRestored | eNotifyOverwrite);
            return LinkOtherNames(archive, *header, existing, entry);
        }
        duplicate = true;
    }

    // A new object made whole by one engine call.
    if (!db.IsOpen())
        return archive.Fail(eErrNoSession, "No logged-in server session for the import");
    if (!archive.OpenFile(0))
        return false;
    CADBFile data;
    if (!data.Open(const_cast<CAFileHeader*>(header), true))
        return archive.Fail(eErrNoEntry, "The archived content cannot be read");
    kez::engine::NewFileWithContent file;
    file.folder = target;
    file.name = name;
    file.type = header->GetType();
    file.uuid = duplicate ? CUUID() : header->GetUuid();
    if ((mode & eImportOwner) != 0)
        if (auto owner = users.find(header->GetOwner()); owner != users.end())
            file.owner = owner->second;
    if ((mode & eImportRights) != 0)
        file.rights = static_cast<std::uint16_t>(header->GetRights() & 0x333u);
    if ((mode & eImportKeepCreated) != 0)
        file.created = header->GetCreated();
    if ((mode & eImportKeepModified) != 0)
        file.modified = header->GetModified();
    file.expiration = header->GetExpiration();
    if ((mode & eImportKeywords) != 0)
        for (std::uint32_t id : header->GetRecord().keywords)
            if (auto found = keywords.find(id);
                found != keywords.end() && found->second != 0 && file.keywords.size() < 20)
                file.keywords.push_back(found->second);
    file.originalChecksum = header->GetRecord().originalChecksum;
    std::size_t current = static_cast<std::size_t>(-1);
    file.units = DataUnits(*header, data, current);
    file.versionTag = ToVersionTag(header->GetRecord().version);
    for (const auto& entryRecord : header->GetRecord().history) {
        kez::engine::HistoryRecord history;
        history.time = entryRecord.time;
        history.serial[0] = entryRecord.serial[0];
        history.serial[1] = entryRecord.serial[1];
        history.userId = entryRecord.user;
        history.changes = entryRecord.changes;
        history.extra = entryRecord.extra;
        file.history.push_back(std::move(history));
    }
    file.historyExtra = "archive=" + archive.GetName();
    file.icon = ToPicture(header->GetRecord().icon);
    file.preview = ToPicture(header->GetRecord().preview);
    for (const auto& reference : header->GetRecord().references) {
        auto mapped = restored.find(reference.uuid);
        file.references.push_back(mapped != restored.end() ? mapped->second : reference.uuid);
    }
    kez::engine::CreatedFile created;
    if (!db.CreateFileWithContent(file, created))
        return archive.FailDetail(db.GetLastErrorDetail());
    if (!created.missingReferences.empty())
        pendingReferences[created.uuid] = file.references;
    if (!ApplyAddons(archive, header->GetUuid(), created.uuid, false))
        return false;
    entry->SetValidatedUuid(created.uuid);
    restored[header->GetUuid()] = created.uuid;
    ++count;
    archive.Notify(entry, eNotifyRestored);
    return LinkOtherNames(archive, *header, created.uuid, entry);
}

bool CVDBArchive::ImportState::FindByName(CVDBArchive& archive, const CUUID& folder, const std::string& name,
                                          CUUID& found, bool& duplicate)
{
    CVArchiveDB& db = *archive.m_pDB;
    duplicate = false;
    auto listed = namesakes.find(folder);
    if (listed == namesakes.end()) {
        std::map<std::string, std::vector<CUUID>> byFold;
        const int count = db.EnumTree(
            folder,
            [&byFold](const char*, const VDBFD* record, void*) {
                byFold[kez::win::CaseFoldUtf8(record->name)].push_back(record->uuid);
                return true;
            },
            nullptr, eRequestName);
        if (count < 0)
            return archive.FailDetail(db.GetLastErrorDetail());
        std::erase_if(byFold, [](const auto& fold) { return fold.second.size() < 2; });
        listed = namesakes.emplace(folder, std::move(byFold)).first;
    }
    const auto shared = listed->second.find(kez::win::CaseFoldUtf8(name));
    if (shared == listed->second.end()) {
        found = db.GetUuid(folder, name.c_str(), -1);
        return true;
    }
    duplicate = true;
    const std::vector<GUID> candidates(shared->second.begin(), shared->second.end());
    const CUUID chosen(archive.DoDuplicateSelect(candidates));
    const bool known = std::find(shared->second.begin(), shared->second.end(), chosen) != shared->second.end();
    found = known ? chosen : CUUID();
    return true;
}

bool CVDBArchive::ImportState::ApplyAttributes(CVDBArchive& archive, const CUUID& uuid, const CAFileHeader& header,
                                               bool)
{
    CVArchiveDB& db = *archive.m_pDB;
    const std::uint32_t mode = archive.m_importMode;
    CVDBFile file(&db);
    if ((mode & eImportRights) != 0 && !db.SetAccessRights(uuid, header.GetRights() & 0x333u))
        return archive.FailDetail(db.GetLastErrorDetail());
    if ((mode & eImportOwner) != 0)
        if (auto owner = users.find(header.GetOwner()); owner != users.end() && owner->second != 0)
            if (!file.SetOwner(owner->second, uuid))
                return archive.FailDetail(file.GetLastErrorDetail());
    if ((mode & eImportKeepCreated) != 0 && header.GetCreated() > 0 && !file.SetDateCreated(uuid, header.GetCreated()))
        return archive.FailDetail(file.GetLastErrorDetail());
    if ((mode & eImportKeepModified) != 0 && header.GetModified() > 0 &&
        !file.SetDateModified(uuid, header.GetModified()))
        return archive.FailDetail(file.GetLastErrorDetail());
    if ((mode & eImportKeywords) != 0) {
        std::vector<int> ids;
        for (std::uint32_t id : header.GetRecord().keywords)
            if (auto found = keywords.find(id); found != keywords.end() && found->second != 0)
                ids.push_back(found->second);
        if (!db.SetKeywords(uuid, ids))
            return archive.FailDetail(db.GetLastErrorDetail());
    }
    return true;
}

bool CVDBArchive::ImportState::LinkFailed(CVDBArchive& archive)
{
    // The object itself is on the server (its entry is validated); a name in one more folder
    // was refused, typically by the folder's rights.
    const auto detail = archive.m_pDB->GetLastErrorDetail();
    archive.m_lastError = CVDBConstants::DBERROR(
        eErrFolderLinks, detail.GetDetail(), "Error: Could not create all folder-links - due to permission settings!");
    return false;
}

bool CVDBArchive::ImportState::LinkOtherNames(CVDBArchive& archive, const CAFileHeader& header, const CUUID& uuid,
                                              const CAFileName* done)
{
    // With forced link names, the object's other names are made in every folder of the
    // archive this run has already restored; folders restored later link it themselves.
    if ((archive.m_importMode & eImportForceLinkNames) == 0)
        return true;
    CVArchiveDB& db = *archive.m_pDB;
    for (CAFileName* name : header.GetPathNames().Unsorted()) {
        if (name == done)
            continue;
        auto folder = folders.find(name->GetFolder());
        if (folder == folders.end() || !db.GetName(folder->second, uuid).empty())
            continue;
        if (!db.WriteFolderLinkEx(uuid, folder->second, name->Name().c_str()))
            return LinkFailed(archive);
    }
    return true;
}

void CVDBArchive::ImportState::SetPendingReferences(CVDBArchive& archive)
{
    if (pendingReferences.empty() || !archive.m_pDB->IsOpen())
        return;
    for (auto it = pendingReferences.begin(); it != pendingReferences.end();) {
        std::vector<CUUID> present;
        bool complete = true;
        for (const CUUID& reference : it->second) {
            auto mapped = restored.find(reference);
            const CUUID target = mapped != restored.end() ? mapped->second : reference;
            if (archive.m_pDB->GetTypeEx(target) != 0)
                present.push_back(target);
            else
                complete = false;
        }
        archive.m_pDB->SetReferences(it->first, present);
        it = complete ? pendingReferences.erase(it) : std::next(it);
    }
}
