/*
 * Collects the properties of the selected archive objects into one SArchiveFileProp and posts it.
 * Run opens the archive, lets IsSingleFileMode choose between ReadSingleFile, which reads the
 * file's header and opened data, and ReadFolders, which walks the tree with CountEntry as
 * callback, and closes the archive before posting. A standard exception on the way does not lose
 * the result: what was gathered so far is posted with m_bComplete false. SCounting carries the
 * tallies shared by all selected entries through the callback's void pointer.
 */
#include "base/archives/VJobArchiveGetFileProp.h"

#include "base/abstractdata/ArchiveJobMessage.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveFileProp.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/platform/kezarchive/ADBFile.h"
#include "base/platform/kezarchive/APathName.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

#include <exception>

namespace {

// Neutral start for the ANDs over the rights: 0xFFF & 0x0F3 gives 0x0F3, and if no entry adds
// rights, 0xFFF remains.
constexpr std::uint16_t kAllRights = 0xFFF;

std::wstring Wide(const std::string& text)
{
    return kez::utils::FromUtf8(text);
}

SArchiveFilePathEntry PathEntry(const CAFileNameBase& entry)
{
    SArchiveFilePathEntry path;
    path.m_Folder = entry.GetFolder();
    const CAPathName* parent = entry.GetParent();
    path.m_usParentType = parent != nullptr ? parent->GetType() : CRowFiles::kTypeProject;
    path.m_Path = Wide(entry.GetPathName());
    return path;
}

} // namespace

struct CVJobArchiveGetFileProp::SCounting
{
    SArchiveFileProp& prop;
    // Shared by the whole selection: a file chosen together with its folder is met twice but
    // counted once.
    std::set<CUUID> counted;
    std::uint16_t rights = kAllRights;
};

CVJobArchiveGetFileProp::CVJobArchiveGetFileProp(const SFilePathParts& archive, HWND hWndReceiver,
                                                 CVJobUserData* pUserData,
                                                 const std::vector<const CRowFiles*>& selection)
    : CVJobArchiveClonable<CVJobArchiveGetFileProp>(archive, kJobType, hWndReceiver, pUserData)
{
    // Null rows are dropped, so two pointers of which one is null leave one entry and can still
    // mean single-file mode.
    m_vecSelection.reserve(selection.size());
    for (const CRowFiles* row : selection)
        if (row != nullptr)
            m_vecSelection.push_back({row->GetUUID(), row->GetType()});
}

CVJobArchiveGetFileProp::CVJobArchiveGetFileProp(const SFilePathParts& archive, HWND hWndReceiver,
                                                 CVJobUserData* pUserData, std::vector<SSelected> selection)
    : CVJobArchiveClonable<CVJobArchiveGetFileProp>(archive, kJobType, hWndReceiver, pUserData),
      m_vecSelection(std::move(selection))
{
}

bool CVJobArchiveGetFileProp::IsSingleFileMode() const
{
    // The decision rests on the type noted at selection, not on the archive; an empty selection
    // fails the size test before element 0 is touched.
    return m_vecSelection.size() == 1 && m_vecSelection[0].m_usType != CRowFiles::kTypeFolder &&
           m_vecSelection[0].m_usType != CRowFiles::kTypeProject;
}

void CVJobArchiveGetFileProp::Run()
{
    CVDBArchive* pArchive = m_vecSelection.empty() ? nullptr : KezArchiveJobs::OpenLoadedArchive(m_pOwner);
    if (pArchive == nullptr)
        return;
    CVDBArchive& archive = *pArchive;

    SArchiveFileProp prop;
    prop.Clear();
    bool complete = true;
    try {
        prop.m_Root = Wide(archive.GetRoot());
        if (IsSingleFileMode()) {
            // A false result ends the job without a message, so the archive has to be closed here
            // as well.
            if (!ReadSingleFile(archive, prop)) {
                archive.CloseFile();
                return;
            }
        } else
            ReadFolders(archive, prop);
    } catch (const std::exception&) {
        complete = false;
    }
    // Reached after success and after a caught exception alike, and placed before the stop test so
    // that a stopped job closes the archive too.
    archive.CloseFile();
    if (m_pOwner->ShouldStopJob())
        return;
    prop.m_bComplete = complete;
    PostMessage(m_pOwner->GetMessageId(), new CVJobMessageArchiveFileProp(m_uiJobType, m_Archive, m_pUserData, prop));
}

void CVJobArchiveGetFileProp::ReadUsers(const CVDBArchive& archive, SArchiveFileProp& prop)
{
    // prop.m_usOwner is looked up here, so callers set it first; an unknown or nameless owner
    // becomes N/A.
    prop.m_Users = archive.GetUserTable();
    const CAUser* owner = prop.m_Users.GetUser(prop.m_usOwner);
    prop.m_OwnerName = owner != nullptr && !owner->Name().empty() ? Wide(owner->Name()) : L"N/A";
}

bool CVJobArchiveGetFileProp::ReadSingleFile(CVDBArchive& archive, SArchiveFileProp& prop) const
{
    CAFileHeader* header = archive.GetFileTable()[m_vecSelection[0].m_Uuid];
    // A file the table does not hold is no failure: true lets Run post properties that hold the
    // root but no file data.
    if (header == nullptr)
        return true;

    prop.m_Uuid = header->GetUuid();
    prop.m_Name = Wide(header->GetFileName());
    prop.m_Addons = Wide(header->GetAddonsAssigned().ToXML());
    prop.m_ui64Size = header->GetSize();
    prop.m_i64Created = header->GetCreated();
    prop.m_i64Modified = header->GetModified();
    prop.m_i64Expiration = header->GetExpiration();
    prop.m_uiUsageCounter = header->GetUsageCounter();
    prop.m_bReferenceOnly = header->IsReferenceOnly();
    header->GetIcon(prop.m_Icon, CAFileHeader::eIcon);
    header->GetIcon(prop.m_Preview, CAFileHeader::ePreview);
    prop.m_Crc = header->GetCheckSum();
    prop.m_OriginalCrc = header->GetOriginalFileCheckSum();
    prop.m_ui64Position = header->GetPosition();
    prop.m_ui64PrevPosition = header->GetPrevPosition();
    prop.m_ui64NextPosition = header->GetNextPosition();
    prop.m_usRights = header->GetRights();
    prop.m_usOwner = static_cast<std::uint16_t>(header->GetOwner());
    prop.m_usType = header->GetType();
    prop.m_TypeName = Wide(header->GetTypeName());
    for (const auto& [id, name] : archive.GetFileTypes())
        prop.m_mapFileTypes[static_cast<std::uint16_t>(id)] = name;

    ReadUsers(archive, prop);

    // The header fields are read already, but if the data cannot be opened they are given up: Run
    // posts nothing.
    CADBFile data;
    if (!data.Open(header, true))
        return false;

    // A missing unit header ends the unit list and skips the history, while version, paths and the
    // rest are still read.
    bool unitsWhole = true;
    for (std::size_t index = 0; index < header->GetUnitCount(); ++index) {
        CAFileUnitHeader* unitHeader = header->GetUnitHeader(index);
        if (unitHeader == nullptr) {
            unitsWhole = false;
            break;
        }
        SArchiveFileUnit unit;
        unit.m_Name = unitHeader->GetName().empty() ? L"N/A" : Wide(unitHeader->GetName());
        for (std::size_t attribute = 0; const char* text = unitHeader->GetAttribute(attribute); ++attribute)
            unit.m_vecAttributes.push_back(kez::utils::FromUtf8(text));
        unit.m_uiVersionUnit = unitHeader->IsVersionUnit() ? 1 : 0;
        // Zero is taken as a count not yet known: it is then fetched from the data and written
        // back, so that the read below sees it.
        if (unitHeader->GetFragments() == 0) {
            data.Seek(unitHeader, 0, false);
            unitHeader->GetUnit().fragments = data.GetFragmentCount(index);
        }
        unit.m_uiFragmentCount = unitHeader->GetFragments();
        unit.m_uiDataStart = static_cast<std::uint32_t>(unitHeader->GetDataStart());
        unit.m_ui64Position = unitHeader->GetPosition();
        unit.m_ui64NextPosition = unitHeader->GetNextPosition();
        unit.m_ui64Size = unitHeader->GetSize();
        unit.m_uiUnitId = unitHeader->GetID();
        prop.m_vecUnits.push_back(std::move(unit));
    }
    if (unitsWhole) {
        data.GetHistory(prop.m_vecHistory);
        if (!prop.m_vecHistory.empty())
            prop.m_usModifiedBy = static_cast<std::uint16_t>(prop.m_vecHistory.front().GetUserId());
    }
    data.GetVersion(prop.m_Version);

    for (std::size_t index = 0; const CAFileName* name = header->GetPathNameEntry(index); ++index)
        prop.m_vecPaths.push_back(PathEntry(*name));

    // An id of 0 ends the list; an id the archive has no keyword for is skipped.
    for (std::size_t index = 0; const std::uint32_t id = header->GetKeyword(index); ++index)
        if (const CAKeyword* keyword = archive.GetKeyword(id)) {
            SArchiveKeyword entry;
            entry.m_uiId = keyword->GetID();
            entry.m_Name = keyword->Name();
            prop.m_vecKeywords.push_back(std::move(entry));
        }

    // Type and checksum stay as stored with the reference even when the target is held. The stored
    // name always comes first, even when empty, and the target's path names follow if its size is
    // not 0. Targets of 100 and 50 bytes add 150 to m_ui64ReferencesSize; one not held adds
    // nothing.
    for (std::size_t index = 0; const REFENTRY* ref = header->GetRefEntry(index); ++index) {
        SArchiveReference reference;
        reference.m_Uuid = ref->uuid;
        reference.m_Crc = ref->checksum;
        reference.m_usType = ref->type;
        reference.m_vecNames.push_back(ref->name);
        reference.m_i64Value = ref->value;
        reference.m_SecondUuid = ref->extra;
        if (const CAFileHeader* target = archive.GetFileTable().GetFile(ref->uuid)) {
            reference.m_ui64Size = target->GetSize();
            if (reference.m_ui64Size != 0)
                for (const CAFileName* name : target->GetPathNames().Unsorted())
                    reference.m_vecNames.push_back(name->GetPathName());
            prop.m_ui64ReferencesSize += reference.m_ui64Size;
        }
        prop.m_vecReferences.push_back(std::move(reference));
    }

    prop.m_uiUsageCounter = header->GetUsageCounter();
    prop.m_bReferenceOnly = header->IsReferenceOnly();

    for (const CUUID& link : header->GetFileLinks())
        if (const CAFileHeader* target = archive.GetFileTable().GetFile(link)) {
            prop.m_vecLinkTargets.push_back(*target);
            // Called on the copy in the list, not on the header in the file table.
            prop.m_vecLinkTargets.back().Detach();
        }
    return true;
}

void CVJobArchiveGetFileProp::ReadFolders(CVDBArchive& archive, SArchiveFileProp& prop) const
{
    SCounting counting{prop, {}, kAllRights};
    const CAContentTree& tree = archive.GetContentTree(false);
    for (const SSelected& selected : m_vecSelection) {
        CAFileNameBase* entry = tree.GetEntry(selected.m_Uuid);
        // A file is counted directly, without a walk, and gives neither name nor owner to the
        // result.
        if (entry != nullptr && !entry->IsFolder()) {
            CountEntry(entry, &counting);
            continue;
        }
        // A UUID missing from the tree gives a null folder here, which stands for the archive's
        // top from now on.
        const auto* folder = static_cast<const CAPathName*>(entry);
        // A single selected entry is described in full; of several just the owner is kept, each
        // overwriting the one before.
        if (m_vecSelection.size() == 1) {
            prop.m_Uuid = selected.m_Uuid;
            if (folder == nullptr) {
                // One leading separator is cut: "/a/b" becomes "a/b", "a/b" stays, and an empty
                // root shows as "/".
                const std::string root = archive.GetRoot();
                if (root.empty())
                    prop.m_Name = L"/";
                else
                    prop.m_Name = Wide(root[0] == '/' || root[0] == '\\' ? root.substr(1) : root);
                prop.m_usType = CRowFiles::kTypeProject;
                prop.m_TypeName = L"Project";
                prop.m_usOwner = 0;
            } else {
                prop.m_Name = Wide(folder->Name());
                prop.m_Addons = Wide(folder->GetAddonsAssigned().ToXML());
                prop.m_i64Created = folder->GetCreated();
                prop.m_i64Modified = folder->GetModified();
                prop.m_i64Expiration = folder->GetExpiration();
                prop.m_ui64Position = folder->GetPosition();
                prop.m_ui64NextPosition = folder->GetNextPosition();
                prop.m_ui64PrevPosition = folder->GetPrevPosition();
                // The folder's own rights join here because the walk is meant for what lies below
                // it.
                counting.rights &= folder->GetRights();
                prop.m_usType = folder->GetType();
                prop.m_TypeName = folder->GetType() == CRowFiles::kTypeProject ? L"Project" : L"Folder";
                prop.m_vecPaths.push_back(PathEntry(*folder));
                prop.m_usOwner = static_cast<std::uint16_t>(folder->GetOwner());
            }
        } else
            prop.m_usOwner = folder != nullptr ? static_cast<std::uint16_t>(folder->GetOwner()) : 0;
        ReadUsers(archive, prop);
        // Everything below the entry; the archive's top for a UUID the archive does not hold.
        const CUUID start = folder != nullptr ? folder->GetUuid() : CUUID();
        archive.EnumTree(start.GetGUID(), &CountEntry, &counting, 0, -1, nullptr);
    }
    prop.m_usRights = counting.rights;
}

bool CVJobArchiveGetFileProp::CountEntry(CAFileNameBase* entry, void* context)
{
    auto& counting = *static_cast<SCounting*>(context);
    // insert reports false for a UUID met before, and the entry is passed over. Every path returns
    // true, so a duplicate or null entry looks no different to the walk.
    if (entry == nullptr || !counting.counted.insert(entry->GetUuid()).second)
        return true;
    const std::uint16_t type = entry->GetType();
    // Creates the row for a type at its first entry; two files of one type with 10 and 20 bytes
    // end as count 2, size 30.
    SArchiveTypeStatistics& statistics = counting.prop.m_mapTypeStatistics[type];
    ++statistics.m_ui64Count;
    statistics.m_uiType = type;
    if (entry->IsFolder()) {
        statistics.m_Text = type == CRowFiles::kTypeFolder ? L"Folder" : L"Project";
        counting.rights &= static_cast<const CAPathName*>(entry)->GetRights();
        return true;
    }
    const CAFileHeader* header = entry->GetHeader();
    // The entry stays counted, but without a header it adds no size, type name or rights.
    if (header == nullptr)
        return true;
    statistics.m_ui64TotalSize += header->GetSize();
    statistics.m_Text = Wide(header->GetTypeName());
    counting.rights &= header->GetRights();
    return true;
}
