#pragma once

// What an export or an import keeps between its calls.

#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/VDBFD.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

struct CVDBArchive::ExportState
{
    // What an export asks the server for each object.
    static constexpr std::uint32_t kRequest =
        eRequestName | eRequestType | eRequestAccessRights | eRequestOwner | eRequestSize | eRequestChecksum |
        eRequestKeywords | eRequestDateCreated | eRequestDateModified | eRequestModifiedBy | eRequestDateExpiration |
        eRequestOriginalChecksum | eRequestReferences | eRequestFileLinks | eRequestFolderLinks;

    // Files whose headers this run made; a reference or link back to one ends there.
    std::unordered_set<CUUID> files;
    // Folders whose content this run added (a cycle of folder links ends there).
    std::unordered_set<CUUID> folders;
    // Files whose unit data is read from the server when the archive is written.
    std::unordered_set<CUUID> fromServer;
    // Type names by id, as the server gave them during this run.
    std::unordered_map<std::uint16_t, std::string> typeNames;
    // The number of folders that list the file RecordFile read last; ~0u when not known.
    std::uint32_t lastFolderLinks = ~0u;
    // Records of files about to be recorded, read together; ReadRecord takes them from here.
    std::unordered_map<CUUID, VDBFD> readAhead;
    // Files of a folder whose records are read together.
    static constexpr std::size_t kReadAhead = 256;
    // The server's add-on templates, read once per export; only the add-ons of those that travel
    // into archives are written, and those templates with them.
    bool addonTemplatesRead = false;
    std::set<CVQZTemplate> addonTemplates;

    static bool Begin(CVDBArchive& archive);
    bool AddObject(CVDBArchive& archive, const CUUID& folder, const CUUID& object, bool recursive, bool inFolder);
    bool AddFolder(CVDBArchive& archive, const CUUID& uuid, bool recursive);
    // Records a folder or project and the folders above it up to the session's root.
    bool RecordFolder(CVDBArchive& archive, const CUUID& uuid);
    // listed: folder is known to list the file (it came from the folder's content); listedName:
    // the name it lists the file under, when known.
    bool AddFile(CVDBArchive& archive, const CUUID& uuid, const CUUID& folder, bool allNames, bool listed = false,
                 const std::string* listedName = nullptr);
    CAFileHeader* RecordFile(CVDBArchive& archive, const CUUID& uuid);
    bool ReadRecord(CVDBArchive& archive, const CUUID& uuid, VDBFD& record);
    // Reads the records of the files among uuids that are not recorded yet into readAhead; one
    // it cannot give is read by ReadRecord later, on its own.
    void ReadAhead(CVDBArchive& archive, const std::vector<CUUID>& uuids);
    void NoteUser(CVDBArchive& archive, std::uint32_t id);
    void NoteKeywords(CVDBArchive& archive, const std::vector<std::uint16_t>& ids, std::vector<std::uint32_t>& out);
    void NoteType(CVDBArchive& archive, std::uint16_t type, const std::string& name);
    const std::string& TypeName(CVDBArchive& archive, std::uint16_t type);
    bool WriteServerUnits(CVDBArchive& archive, kez::kza::FileHeaderRecord& file, CAFileNameBase* entry);
    // Reads the server's templates and puts those that travel into archives into the archive.
    bool ReadAddonTemplates(CVDBArchive& archive);
    // The archive's XML of the object's add-ons whose templates travel into archives.
    bool AddonsXml(CVDBArchive& archive, const CUUID& uuid, std::string& xml);
};

struct CVDBArchive::ImportState
{
    bool prepared = false;
    // Archive user and keyword ids and their ids on the server (0: none there).
    std::map<std::uint32_t, int> users;
    std::map<std::uint32_t, std::int16_t> keywords;
    // Archive folder UUID -> server folder UUID, for folders made or found by this run.
    std::unordered_map<CUUID, CUUID> folders;
    // Archived object -> the server object it became in this run (a linked object is written
    // once, then linked).
    std::unordered_map<CUUID, CUUID> restored;
    // Archived objects one Restore call skipped already (a second name is not asked again).
    std::unordered_set<CUUID> skipped;
    // Restored objects whose references named objects not there yet.
    std::unordered_map<CUUID, std::vector<CUUID>> pendingReferences;
    // Server folder -> name fold -> its objects, for the folders this run looked into by name:
    // only the folds that several objects share (names written before the fold was widened).
    std::unordered_map<CUUID, std::map<std::string, std::vector<CUUID>>> namesakes;
    bool failed = false;
    bool aborted = false;
    int count = 0;
    // Add-ons (with eImportAddons): the archived add-ons of the objects checked so far, by
    // archived UUID; the server's templates; the archived templates and the server template
    // each one's add-ons go to.
    std::unordered_map<CUUID, std::set<CVQZAddon>> addons;
    bool addonTemplatesDone = false;
    std::set<CVQZTemplate> serverTemplates;
    std::map<CUUID, CVQZTemplate> archivedTemplates;
    std::map<CUUID, CVQZTemplate> templateTargets;

    bool Prepare(CVDBArchive& archive, bool create);
    CUUID Base(CVDBArchive& archive) const;
    bool RestoreEntry(CVDBArchive& archive, CAFileNameBase* entry, const CUUID& target,
                      std::unordered_set<CUUID>& visiting);
    // The server folder for an archive folder below target, made when it is missing.
    CUUID EnsureFolder(CVDBArchive& archive, CAPathName* path, const CUUID& target);
    bool RestoreFile(CVDBArchive& archive, CAFileName* entry, const CUUID& target);
    // The object of folder that an entry named name meets by name: the one the name finds, or,
    // when several objects' names fold like it, the one DoDuplicateSelect chooses among them
    // (null when it chooses none); false when the folder could not be listed.
    bool FindByName(CVDBArchive& archive, const CUUID& folder, const std::string& name, CUUID& found, bool& duplicate);
    bool ApplyAttributes(CVDBArchive& archive, const CUUID& uuid, const CAFileHeader& header, bool isNew);
    bool LinkOtherNames(CVDBArchive& archive, const CAFileHeader& header, const CUUID& uuid, const CAFileName* done);
    bool LinkFailed(CVDBArchive& archive);
    void SetPendingReferences(CVDBArchive& archive);
    bool Error(CVDBArchive& archive, CAFileNameBase* entry);
    // Reads the archived add-ons of entry (a file name or a folder); false with the last error
    // when they are damaged.
    bool CheckAddons(CVDBArchive& archive, const CAFileNameBase* entry);
    // Brings the archive's templates to the server (stage "From archive") unless the server has
    // them, and checks that every add-on checked so far has its template; false with the last
    // error, and no template of this run left on the server, when that cannot be done.
    bool ImportAddonTemplates(CVDBArchive& archive);
    // Gives the server object target the archived add-ons of the object archived; with merge its
    // add-ons of other templates stay.
    bool ApplyAddons(CVDBArchive& archive, const CUUID& archived, const CUUID& target, bool merge);
};
