// Export: server objects with their names, attributes, references, history and content into
// the archive, read through the client library on the archive's session.

#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezarchive/VDBArchiveState.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"
#include "base/platform/kezdbi/VDBUserTable.h"

#include <algorithm>
#include <memory>

namespace {

// Deeper folder chains than this are taken for a loop in the server's answers.
constexpr int kMaxFolderDepth = 256;

// An empty picture gives a record with its default fields, which stands for "no picture". The
// format field carries the bits per pixel.
kez::kza::PictureRecord ToRecord(const CVPBM& picture)
{
    kez::kza::PictureRecord record;
    if (picture.IsEmpty())
        return record;
    record.width = picture.GetWidth();
    record.height = picture.GetHeight();
    record.format = picture.GetBitsPerPixel();
    record.pixels = picture.GetPixels();
    return record;
}

} // namespace

// Without a folder, AddObject is told so by its last argument, and a file then comes with every
// name the server has for it.
bool CVDBArchive::Add(const GUID& object, bool recursive)
{
    ClearError();
    if (!ExportState::Begin(*this))
        return false;
    return m_export->AddObject(*this, CUUID(), CUUID(object), recursive, false);
}

// Here a null folder is still a given place: it stands for the top, not for "no folder named".
bool CVDBArchive::Add(const GUID& folder, const GUID& object, bool recursive)
{
    ClearError();
    if (!ExportState::Begin(*this))
        return false;
    return m_export->AddObject(*this, CUUID(folder), CUUID(object), recursive, true);
}

// Prepares the archive for an export and is run by both Add methods before any object is touched.
// It creates m_export on the first call and keeps it, so the type names, visited folders and
// templates gathered by one Add serve the next.
bool CVDBArchive::ExportState::Begin(CVDBArchive& archive)
{
    if (archive.m_pDB == nullptr || !archive.m_pDB->IsValid())
        return archive.Fail(eErrNoSession, "No logged-in server session for the export");
    if (!archive.m_loaded) {
        // An export into an archive not made yet: the file is named when it is saved.
        const std::string name = archive.m_strFileName;
        // The file name is held in a local across the reset and put back afterwards, so the new
        // archive still knows where it will be saved.
        archive.ResetContent();
        archive.m_strFileName = name;
        archive.m_strLoadedName = name;
        archive.StartNew(0, nullptr);
    } else if (archive.m_tablesPending)
        return archive.Fail(kez::kza::kNeedPassword, "The archive needs its password");
    else if (!archive.m_created && (archive.m_mode & eModeWritable) == 0)
        return archive.Fail(kez::kza::kReadOnly, "The archive is opened for reading");
    if (!archive.m_export)
        archive.m_export = std::make_unique<ExportState>();
    // The templates must be there before the first object, because AddonsXml filters each object's
    // add-ons by them and returns none while the set is empty.
    if (!archive.m_export->ReadAddonTemplates(archive))
        return false;
    auto& info = archive.m_model.info;
    // Only an archive without a root path takes these values, so adding to a loaded archive keeps
    // the root it was made with.
    if (info.rootPath.empty()) {
        const CUUID root = archive.m_pDB->GetRoot();
        info.root = root;
        info.rootPath = root.IsNull() ? std::string("/") : archive.m_pDB->GetPathName(root);
        info.originalRoot = archive.m_pDB->GetOriginalRoot().IsNull() ? root : archive.m_pDB->GetOriginalRoot();
    }
    return true;
}

// Types 1 and 2 are handled as folders, 0 as an object that does not exist, and all others as
// files. inFolder tells a folder given as null (the top) from no folder given.
bool CVDBArchive::ExportState::AddObject(CVDBArchive& archive, const CUUID& folder, const CUUID& object, bool recursive,
                                         bool inFolder)
{
    CVArchiveDB& db = *archive.m_pDB;
    if (inFolder && !folder.IsNull()) {
        const std::uint16_t folderType = db.GetTypeEx(folder);
        if (folderType != 1 && folderType != 2)
            return archive.Fail(eErrNoEntry, "FolderID not found");
    }
    const std::uint16_t type = db.GetTypeEx(object);
    if (type == 0)
        return archive.Fail(eErrNoEntry, "Object not found");
    bool ok = false;
    if (type == 1 || type == 2)
        ok = AddFolder(archive, object, recursive);
    else {
        // A file named by its own identifier comes with every name it has; with its folder,
        // with that name (and its other names when linked folders are wanted).
        const bool allNames = !inFolder || !archive.m_doNotAddLinkedFolders;
        ok = AddFile(archive, object, inFolder ? folder : CUUID(), allNames);
    }
    if (!ok)
        return false;
    // The object becomes an entry point once, however often it is added. A list the program set by
    // hand is left alone.
    if (!archive.m_entryPointsManual &&
        std::find(archive.m_model.entryPoints.begin(), archive.m_model.entryPoints.end(), object) ==
            archive.m_model.entryPoints.end())
        archive.m_model.entryPoints.push_back(object);
    archive.m_dirty = true;
    // The new records make the built tree outdated, so it is marked for rebuilding before the
    // entry points are refreshed.
    archive.m_treeBuilt = false;
    archive.RefreshEntryPoints();
    return true;
}

// Fetches the records of several files with one server call, to be picked up by ReadRecord. This
// is only a saving: whatever is not found in readAhead is asked for singly, so leaving entries out
// or clearing the map changes no result.
void CVDBArchive::ExportState::ReadAhead(CVDBArchive& archive, const std::vector<CUUID>& uuids)
{
    readAhead.clear();
    std::vector<CUUID> wanted;
    for (const CUUID& uuid : uuids)
        if (archive.m_files.GetFile(uuid) == nullptr)
            wanted.push_back(uuid);
    // For a single file the batch would save nothing; ReadRecord makes the same call for it.
    if (wanted.size() < 2)
        return;
    const int count = archive.m_pDB->EnumTree(
        wanted,
        [this](const char*, const VDBFD* object, void*) {
            readAhead.emplace(object->uuid, *object);
            return true;
        },
        nullptr, kRequest);
    // A failed batch is not reported. The single reads that follow meet the same error, if it
    // lasts, and report it for the object concerned.
    if (count < 0)
        readAhead.clear();
}

// Gives the server's record of one object, from the batch when it is there. The entry is moved out
// and erased, so it can be used once; a later request for the same object goes to the server.
bool CVDBArchive::ExportState::ReadRecord(CVDBArchive& archive, const CUUID& uuid, VDBFD& record)
{
    if (const auto ahead = readAhead.find(uuid); ahead != readAhead.end()) {
        record = std::move(ahead->second);
        readAhead.erase(ahead);
        return true;
    }
    bool found = false;
    const int count = archive.m_pDB->EnumTree(
        std::vector<CUUID>{uuid},
        [&record, &found](const char*, const VDBFD* object, void*) {
            record = *object;
            found = true;
            return false;
        },
        nullptr, kRequest);
    // The enumeration can end without an error and without a record. That counts as a missing
    // object, while a real server error is passed on with its details.
    if (count < 0 || !found) {
        const auto error = archive.m_pDB->GetLastErrorDetail();
        return error.IsError() ? archive.FailDetail(error) : archive.Fail(eErrNoEntry, "Object not found");
    }
    return true;
}

// Adds the name of a user to the archive's table the first time the id turns up. Id 0 means no
// user. A user the server cannot name is left out of the table, while the record that mentions the
// id keeps it.
void CVDBArchive::ExportState::NoteUser(CVDBArchive& archive, std::uint32_t id)
{
    if (id == 0 || archive.m_users.GetUser(id) != nullptr)
        return;
    const CVDBUser user = CVDBUserTable(archive.m_pDB).Get(static_cast<int>(id));
    if (user.IsValid() && user.GetName() != nullptr)
        archive.m_users.Add({id, user.GetName(), 0}, &archive);
}

void CVDBArchive::ExportState::NoteKeywords(CVDBArchive& archive, const std::vector<std::uint16_t>& ids,
                                            std::vector<std::uint32_t>& out)
{
    out.clear();
    for (std::uint16_t id : ids) {
        // The id goes into the record whether or not its name can be found; only the keyword table
        // depends on the server's answer.
        out.push_back(id);
        if (archive.m_keywords.GetKeyword(id) != nullptr)
            continue;
        const CVKeyword keyword = CVDBKeywordTable(archive.m_pDB).Get(static_cast<std::int16_t>(id));
        if (keyword.IsValid())
            archive.m_keywords.Add({id, keyword.GetName(), 0}, &archive);
    }
}

// Returns a reference, either into typeNames or to the static empty string, which is why that
// string must outlive the call. Only names that were found are kept.
const std::string& CVDBArchive::ExportState::TypeName(CVDBArchive& archive, std::uint16_t type)
{
    const auto found = typeNames.find(type);
    if (found != typeNames.end())
        return found->second;
    // A name the server could not give is asked again for the next file of that type.
    static const std::string kNone;
    std::string name = archive.m_pDB->GetFileType(type);
    return name.empty() ? kNone : typeNames.emplace(type, std::move(name)).first->second;
}

// A type is entered once, with the name it had at that moment; later calls for the same id change
// nothing.
void CVDBArchive::ExportState::NoteType(CVDBArchive& archive, std::uint16_t type, const std::string& name)
{
    auto& types = archive.m_model.fileTypes;
    if (std::none_of(types.begin(), types.end(), [type](const auto& known) { return known.id == type; }))
        types.push_back({type, name});
}

// Records a folder together with all its ancestors that the archive lacks. The session's root is
// not recorded, and for the root or a folder already known nothing happens and the result is true.
bool CVDBArchive::ExportState::RecordFolder(CVDBArchive& archive, const CUUID& uuid)
{
    CVArchiveDB& db = *archive.m_pDB;
    const CUUID root = db.GetRoot();
    // The chain from uuid up to (not including) the root or the top, nearest first.
    std::vector<CUUID> chain;
    for (CUUID current = uuid; !current.IsNull() && current != root && archive.m_paths.Get(current) == nullptr;
         current = db.GetParentFolder(current)) {
        // A folder met twice shows the loop at once; the depth limit ends chains that never repeat
        // but do not end either.
        if (chain.size() >= kMaxFolderDepth || std::find(chain.begin(), chain.end(), current) != chain.end())
            return archive.Fail(eErrInvalid, "The server's folders form a loop");
        chain.push_back(current);
    }
    // Walked backwards so that parents come before their children. With root/A/B/C and A already
    // recorded, the chain is C, B, and B is recorded first, then C.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        VDBFD record;
        if (!ReadRecord(archive, *it, record)) {
            archive.m_lastError =
                CVDBConstants::DBERROR(eErrNoEntry, archive.m_lastError.GetDetail(), "FolderID not found");
            return false;
        }
        kez::kza::PathNameRecord path;
        path.uuid = *it;
        path.type = record.type;
        path.name = record.name;
        path.parent = db.GetParentFolder(*it);
        path.rights = record.accessRights;
        path.owner = record.owner;
        path.created = record.dateCreated;
        path.modified = record.dateModified;
        path.expiration = record.dateExpiration;
        NoteUser(archive, record.owner);
        NoteKeywords(archive, record.GetKeywordIds(), path.keywords);
        if (!AddonsXml(archive, *it, path.addonsXml))
            return false;
        if (archive.m_paths.Add(path, &archive) == nullptr)
            return archive.Fail(eErrInvalid, "The folder cannot be recorded");
        // A false answer from the program stops the export here, after the folder has been
        // recorded.
        if (!archive.Notify(archive.m_paths.Get(*it), eNotifyBuildTree))
            return false;
    }
    return true;
}

// Records the folder and, when recursive, everything below it. Files go through AddFile with the
// name from the listing, subfolders through this method again.
bool CVDBArchive::ExportState::AddFolder(CVDBArchive& archive, const CUUID& uuid, bool recursive)
{
    if (!RecordFolder(archive, uuid))
        return false;
    // Each folder is listed once per export state, which also ends the recursion if folders lead
    // back to each other. The order of the test matters: a call that is not recursive does not
    // enter the folder in the set, so a later recursive one still lists it.
    if (!recursive || !folders.insert(uuid).second)
        return true;
    struct Child
    {
        CUUID uuid;
        std::uint16_t type;
        std::string name; // as the folder lists it
    };
    // The listing is collected in full before any child is handled, so the server calls made for
    // the children start after this enumeration has ended.
    std::vector<Child> children;
    const int count = archive.m_pDB->EnumTree(
        uuid,
        [&children](const char*, const VDBFD* record, void*) {
            children.push_back({record->uuid, record->type, record->name});
            return true;
        },
        nullptr, eRequestType | eRequestName, 0, 0, nullptr);
    if (count < 0) {
        // The folder went away (or cannot be listed) while the export ran.
        const auto error = archive.m_pDB->GetLastErrorDetail();
        archive.m_lastError = CVDBConstants::DBERROR(eErrNoEntry, error.GetDetail(), "FolderID not found");
        return false;
    }
    for (std::size_t index = 0; index < children.size(); ++index) {
        // A new batch starts at each multiple of kReadAhead: if that were 10, 25 children would
        // give batches at 0, 10 and 20, the last with five. Subfolders are not in the batch.
        // Walking into one clears readAhead, and the files after it in the same batch are then
        // read singly.
        if (index % kReadAhead == 0) {
            std::vector<CUUID> files;
            for (std::size_t next = index; next < std::min(children.size(), index + kReadAhead); ++next)
                if (children[next].type != 1 && children[next].type != 2)
                    files.push_back(children[next].uuid);
            ReadAhead(archive, files);
        }
        const Child& child = children[index];
        const bool ok = child.type == 1 || child.type == 2
                            ? AddFolder(archive, child.uuid, true)
                            : AddFile(archive, child.uuid, uuid, !archive.m_doNotAddLinkedFolders, true, &child.name);
        if (!ok) {
            readAhead.clear();
            return false;
        }
    }
    readAhead.clear();
    return true;
}

// Returns the archive's header for a file, building it from the server if there is none yet.
// Everything but the unit contents is read here; those follow when the archive is saved. Null
// means failure, with the error already set.
CAFileHeader* CVDBArchive::ExportState::RecordFile(CVDBArchive& archive, const CUUID& uuid)
{
    // The value ~0u stands for "number of folder links not known". It stays for a file the archive
    // already has, since no record is read for it.
    lastFolderLinks = ~0u;
    if (CAFileHeader* known = archive.m_files.GetFile(uuid))
        return known;
    CVArchiveDB& db = *archive.m_pDB;
    VDBFD record;
    if (!ReadRecord(archive, uuid, record))
        return nullptr;
    kez::kza::FileHeaderRecord file;
    file.uuid = uuid;
    file.type = record.type;
    file.typeName = TypeName(archive, record.type);
    file.size = record.size;
    file.fileName = record.name;
    file.checksum = record.checksum;
    file.originalChecksum = record.GetOriginalFileCheckSum().ToString(false);
    file.rights = record.accessRights;
    file.owner = record.owner;
    file.modifiedBy = record.modifiedBy;
    file.created = record.dateCreated;
    file.modified = record.dateModified;
    file.expiration = record.dateExpiration;
    NoteUser(archive, record.owner);
    NoteUser(archive, record.modifiedBy);
    NoteKeywords(archive, record.GetKeywordIds(), file.keywords);
    NoteType(archive, record.type, file.typeName);
    if (!AddonsXml(archive, uuid, file.addonsXml))
        return nullptr;

    // The units, version, history and pictures are not in the enumerated record, so the object
    // itself has to be opened.
    CVDBFile content(&db);
    if (content.Open(uuid) != 0) {
        archive.FailDetail(content.GetLastErrorDetail());
        return nullptr;
    }
    std::uint32_t unitId = 0;
    for (const auto& unit : content.GetUnitTable()) {
        kez::kza::UnitRecord stored;
        // Unit ids count from 1 in table order: three units become 1, 2 and 3. WriteServerUnits
        // later finds the unit on the server by its position, which is the id less one.
        stored.id = ++unitId;
        stored.attributes = unit.attributes;
        stored.flag = unit.flag;
        stored.tokens = unit.tokens;
        stored.size = unit.size;
        // A count below zero would turn into a huge number in the unsigned field, so it is stored
        // as 0.
        stored.fragments = unit.fragments > 0 ? static_cast<std::uint32_t>(unit.fragments) : 0;
        file.units.push_back(std::move(stored));
    }
    const CVersionTag tag = content.GetVersion();
    if (!tag.IsEmpty()) {
        file.version.present = true;
        // The tag may return null for its texts, and a std::string must not be assigned from null.
        file.version.appName = tag.GetAppName() != nullptr ? tag.GetAppName() : "";
        file.version.appVersion = tag.GetAppVersion().ToString(false);
        file.version.dbiVersion = tag.GetDbiVersion().ToString(false);
        file.version.sysName = tag.GetSysName() != nullptr ? tag.GetSysName() : "";
        file.version.sysVersion = tag.GetSysVersion().ToString(false);
        file.version.extra = tag.GetExtra() != nullptr ? tag.GetExtra() : "";
    }
    std::vector<CVHistoryEntry> history;
    // Here a result other than 0 means that there is history, unlike Open, where 0 is success.
    if (content.GetHistory(history) != 0)
        for (const auto& entry : history) {
            file.history.push_back({entry.GetTime(),
                                    {entry.GetSN()[0], entry.GetSN()[1]},
                                    entry.GetUserId(),
                                    entry.GetChanges(),
                                    entry.GetExtraInfo()});
            NoteUser(archive, entry.GetUserId());
        }
    CVPBM picture;
    if (content.GetSmallIcon(picture))
        file.icon = ToRecord(picture);
    // The same object takes both pictures, so the small icon is cleared before the larger one is
    // read.
    picture.Clear();
    if (content.GetIcon(picture))
        file.preview = ToRecord(picture);
    // The record counts the references and the referrers: an empty list is not asked for.
    if (!record.Has(VDBFD::ePresentReferences) || record.references != 0)
        content.EnumReferences(
            uuid,
            [&file](const char*, const VDBFD* target, void*) {
                // An archive keeps no reference, link or name that leads nowhere.
                if (target->IsMissing())
                    return true;
                file.references.push_back({target->uuid, target->checksum, target->type, target->name, 0, CUUID()});
                return true;
            },
            nullptr, eRequestName | eRequestType | eRequestChecksum);
    if (!record.Has(VDBFD::ePresentFileLinks) || record.fileLinks != 0)
        content.EnumFileLinks(
            uuid,
            [&file](const char*, const VDBFD* referrer, void*) {
                if (referrer->IsMissing())
                    return true;
                file.fileLinks.push_back(referrer->uuid);
                return true;
            },
            nullptr, eRequestNone);
    // The counter is taken from the links kept, not from the server's number: with five referrers
    // of which two are missing it becomes 3.
    file.usageCounter = static_cast<std::uint32_t>(file.fileLinks.size());
    content.Close();

    CAFileHeader* header = archive.m_files.Add(std::move(file), &archive);
    if (header == nullptr) {
        archive.Fail(eErrInvalid, "The file cannot be recorded");
        return nullptr;
    }
    // fromServer tells WritePendingContent to fetch this file's content from the server instead of
    // looking for pending data in memory.
    files.insert(uuid);
    fromServer.insert(uuid);
    lastFolderLinks = record.Has(VDBFD::ePresentFolderLinks) ? record.folderLinks : ~0u;
    return header;
}

// Records a file, its names in the folders that apply, and then the files it references. listed
// says that the call comes from a folder's listing, with listedName as the name found there.
bool CVDBArchive::ExportState::AddFile(CVDBArchive& archive, const CUUID& uuid, const CUUID& folder, bool allNames,
                                       bool listed, const std::string* listedName)
{
    CVArchiveDB& db = *archive.m_pDB;
    // Has to be asked before RecordFile, which adds the file; afterwards the answer would be yes
    // for every file.
    const bool known = archive.m_files.GetFile(uuid) != nullptr;
    CAFileHeader* header = RecordFile(archive, uuid);
    if (header == nullptr)
        return false;
    const std::uint32_t folderLinks = lastFolderLinks;
    const CUUID root = db.GetRoot();

    // The folders whose names the archive records: the one given, or every folder that lists
    // the file.
    std::vector<CUUID> places;
    if (!folder.IsNull() || !allNames)
        places.push_back(folder);
    // A file that only the given folder lists has no other names to look for.
    if (allNames && !(listed && !folder.IsNull() && folderLinks <= 1)) {
        CVDBFile links(&db);
        links.EnumFolderLinks(
            uuid,
            [&places](const char*, const VDBFD* record, void*) {
                if (record->IsMissing())
                    return true;
                if (std::find(places.begin(), places.end(), record->uuid) == places.end())
                    places.push_back(record->uuid);
                return true;
            },
            nullptr, eRequestFolderLinkPath);
    }
    auto& names = header->GetRecord().names;
    bool changed = false;
    for (const CUUID& place : places) {
        // Names at the session's root stand at the archive's top.
        const CUUID stored = place == root ? CUUID() : place;
        // A file has one name per folder in the archive, so adding it again only brings in names
        // for folders not yet covered.
        if (std::any_of(names.begin(), names.end(), [&stored](const auto& name) { return name.folder == stored; }))
            continue;
        // The folder's listing gave the name there.
        const std::string name = place == folder && !place.IsNull() && listedName != nullptr ? *listedName
                                 : place.IsNull()                                            ? db.GetName(uuid)
                                                                                             : db.GetName(place, uuid);
        if (name.empty())
            continue;
        // The given folder is recorded in any case, other folders only if linked folders are
        // wanted. Otherwise the name is kept with the folder's uuid, but no folder record is made
        // for it.
        if (!stored.IsNull() && (place == folder || !archive.m_doNotAddLinkedFolders) && !RecordFolder(archive, stored))
            return false;
        names.push_back({name, stored, 0});
        changed = true;
    }
    if (changed)
        header->Refresh();
    if (!archive.Notify(header->GetPathNameEntry(0), eNotifyBuildTree))
        return false;

    // Referenced objects come along once; one that cannot be read stays a missing reference.
    if (!known)
        for (const auto& reference : std::vector<kez::kza::ReferenceRecord>(header->GetRecord().references)) {
            if (archive.m_files.GetFile(reference.uuid) != nullptr || files.count(reference.uuid) != 0)
                continue;
            const auto error = archive.m_lastError;
            // Failure of a referenced file does not fail this one: the earlier error is put back
            // and the loop goes on. Only an abort by the program ends the whole export.
            if (!AddFile(archive, reference.uuid, CUUID(), true)) {
                if (archive.GetLastError() == eErrAborted)
                    return false;
                archive.m_lastError = error;
            }
        }
    return true;
}

// Hands the units of one server file to the writer's queue. A unit gets at most three attempts,
// and another one is made only if the program asks for it through OnFileError.
bool CVDBArchive::ExportState::WriteServerUnits(CVDBArchive& archive, kez::kza::FileHeaderRecord& file,
                                                CAFileNameBase* entry)
{
    CVArchiveDB& db = *archive.m_pDB;
    // One open object serves every unit. It starts from the unit table recorded when the
    // file was added; after a failure the next try opens the object afresh.
    std::unique_ptr<CVDBFile> content;
    bool recorded = true;
    for (std::size_t index = 0; index < file.units.size(); ++index) {
        for (int attempt = 0;; ++attempt) {
            bool ok = true;
            if (!content) {
                content = std::make_unique<CVDBFile>(&db);
                if (recorded) {
                    std::vector<CVDBFile::SUnitInfo> units;
                    units.reserve(file.units.size());
                    for (const kez::kza::UnitRecord& unit : file.units)
                        units.push_back(
                            {unit.flag, static_cast<int>(unit.fragments), unit.size, unit.attributes, unit.tokens});
                    ok = content->OpenWithUnits(file.uuid, std::move(units)) == 0;
                } else {
                    ok = content->Open(file.uuid) == 0;
                }
                ok = ok && content->ReadForTokens(false);
            }
            // The position is set for each unit, so a retry after a new open begins at the start
            // of the unit that failed and not at the first one.
            ok = ok && content->Seek(static_cast<std::uint32_t>(index)) == 0;
            if (ok) {
                CVDBFile& open = *content;
                kez::kza::UnitReader reader = [&open](void* buffer, std::size_t size) -> long {
                    // One read takes at most 1 MiB (1 << 20 bytes), however large the buffer is. A
                    // read of 0 bytes is the proper end only if the unit is at its end; otherwise
                    // it is reported as -1, so a broken transfer is not taken for a short unit.
                    const std::uint32_t chunk = static_cast<std::uint32_t>(std::min<std::size_t>(size, 1u << 20));
                    const std::uint32_t got = open.Read(buffer, chunk);
                    if (got == 0 && !open.IsEOU())
                        return -1;
                    return static_cast<long>(got);
                };
                ok = archive.m_pWriter->QueueUnitData(file.units[index], reader);
                // If the server object has no error, the failure lies with the writer. Reading
                // again would not help there, so the program is not asked.
                if (!ok && content->GetLastError() == 0)
                    return archive.FailFile(archive.m_pWriter->GetLastError(), archive.m_pWriter->GetLastErrorText());
            }
            if (ok)
                break;
            // The server could not give the data now: the program may ask for another try.
            const auto detail = content->GetLastErrorDetail();
            content.reset();
            recorded = false;
            archive.m_lastError =
                CVDBConstants::DBERROR(eErrRetry, detail.GetDetail(),
                                       "Reading the content of '" + file.fileName + "' failed: " + detail.GetText());
            const std::uint32_t answer = archive.OnFileError(entry, eNotifyWriting);
            // attempt starts at 0 for each unit, so after the third failure the method gives up
            // even if the answer is another retry.
            if ((answer & eNotifyRetry) == 0 || attempt >= 2)
                return false;
        }
    }
    return true;
}

// Writes the contents the archive does not have on file yet: units of exported files from the
// server through the queue, others from pending data in memory. Each way out runs finishQueued, so
// no queued work is left behind.
bool CVDBArchive::WritePendingContent()
{
    const std::size_t total = m_files.size();
    std::size_t done = 0;
    // Server content is compressed while the next file is read; its headers take their
    // chunks once everything queued is written.
    std::vector<CUUID> queued;
    // Waits for the queue and then refreshes the headers of the files in it, whose records now
    // have their chunks. On failure it sets the error and drops the writer, so m_pWriter may be
    // null after this call.
    const auto finishQueued = [this, &queued] {
        const bool written = m_pWriter->FinishQueued();
        for (const CUUID& uuid : queued)
            if (CAFileHeader* header = m_files.GetFile(uuid))
                header->Refresh();
        queued.clear();
        if (written)
            return true;
        // The writer refuses more after a failed write; the next save starts another.
        FailFile(m_pWriter->GetLastError(), m_pWriter->GetLastErrorText());
        m_pWriter->Abort();
        m_pWriter.reset();
        m_strWriterPath.clear();
        return false;
    };
    for (auto& holder : m_files.Unsorted()) {
        // The share is taken before the file is written: four files report 0, 25, 50 and 75.
        OnProgressInfo("Writing", total != 0 ? static_cast<int>(100 * done++ / total) : 100);
        auto& file = holder->GetRecord();
        CAFileNameBase* entry = holder->GetPathNameEntry(0);
        if (m_export && m_export->fromServer.count(file.uuid) != 0) {
            if (!Notify(entry, eNotifyWriting | eNotifyFileData) || !m_export->WriteServerUnits(*this, file, entry)) {
                // The first error is the one to report, and finishQueued may set another, so it is
                // saved and put back around the call.
                const auto error = m_lastError;
                finishQueued();
                m_lastError = error;
                return false;
            }
            queued.push_back(file.uuid);
            continue;
        }
        bool refreshed = false;
        for (std::size_t index = 0; index < file.units.size(); ++index) {
            const auto* data = GetPendingUnitData(file.uuid, index);
            // A unit without pending data was not given new content and is left as it is.
            if (data == nullptr)
                continue;
            std::size_t offset = 0;
            kez::kza::UnitReader reader = [data, &offset](void* buffer, std::size_t size) -> long {
                // Copies what is left, up to the buffer's size: 10 bytes with a buffer of 4 give
                // 4, 4, 2 and then 0, which ends the unit. The offset is declared for each unit
                // and so starts at 0 again.
                const std::size_t n = std::min(size, data->size() - offset);
                std::copy_n(data->data() + offset, n, static_cast<std::uint8_t*>(buffer));
                offset += n;
                return static_cast<long>(n);
            };
            if (!m_pWriter->AppendUnitData(file.units[index], reader)) {
                // Code and text are read before finishQueued, because that call may destroy the
                // writer they come from.
                const int code = m_pWriter->GetLastError();
                const std::string text = m_pWriter->GetLastErrorText();
                finishQueued();
                return FailFile(code, text);
            }
            refreshed = true;
        }
        if (refreshed)
            holder->Refresh();
    }
    // The last files may still be in the queue at this point, so success is known only after it
    // has been emptied.
    return finishQueued();
}
