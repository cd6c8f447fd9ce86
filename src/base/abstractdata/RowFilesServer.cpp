// The members of CRowFiles that ask the server: completing a row by wanted columns and
// building the rows of the folders an object is linked into.

#include "base/abstractdata/RowFiles.h"

#include "base/abstractdata/ServerConnections.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/utilities/TextConversion.h"

namespace {

// Sent with every size request; nothing of the row depends on it.
constexpr std::uint32_t kSizeRequest = eRequestSize | eRequestWithSize;
// What the folder-link rows are built from: name, type and size.
constexpr std::uint32_t kFolderLinkRequest = eRequestName | eRequestType | eRequestSize | eRequestWithSize;
// Opened for reading, so the link names of the object can be read.
constexpr int kOpenRead = 4096;

// A wanted flag whose request bit goes with a file's enumeration unless onlyMissing is set
// and the row holds its column. Size, name, type and the keyword pair have rules of their own.
struct SWantedRequest
{
    unsigned int wanted;
    unsigned int column;
    std::uint32_t request;
};

// The expiration entry matters only for a row that already holds that column while onlyMissing is
// off; a row without it gets the bit at the end of FillFileColumns anyway.
constexpr SWantedRequest kFileRequests[] = {
    {CRowFiles::eWantAccessRights, CRowFiles::eColAccessRights, eRequestAccessRights},
    {CRowFiles::eWantOwner, CRowFiles::eColOwner, eRequestOwner},
    {CRowFiles::eWantModifiedBy, CRowFiles::eColModifiedBy, eRequestModifiedBy},
    {CRowFiles::eWantDateCreated, CRowFiles::eColDateCreated, eRequestDateCreated},
    {CRowFiles::eWantDateModified, CRowFiles::eColDateModified, eRequestDateModified},
    {CRowFiles::eWantCheckedOutBy, CRowFiles::eColCheckedOutBy, eRequestCheckedOutBy},
    {CRowFiles::eWantLockedBy, CRowFiles::eColLockedBy, eRequestLockedBy},
    {CRowFiles::eWantFolderLinks, CRowFiles::eColFolderLinks, eRequestFolderLinks},
    {CRowFiles::eWantFileLinks, CRowFiles::eColFileLinks, eRequestFileLinks},
    {CRowFiles::eWantReferences, CRowFiles::eColReferences, eRequestReferences},
    {CRowFiles::eWantChecksum, CRowFiles::eColChecksum, eRequestChecksum},
    {CRowFiles::eWantExpirationDate, CRowFiles::eColExpirationDate, eRequestDateExpiration},
    {CRowFiles::eWantOriginalFileChecksum, CRowFiles::eColOriginalFileChecksum, eRequestOriginalChecksum},
};

bool IsContainer(unsigned short type)
{
    return type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
}

std::wstring NameOf(const CKezDbI& db, const GUID& uuid)
{
    return kez::utils::FromUtf8(db.GetName(uuid));
}

std::wstring NameOf(const CKezDbI& db, const GUID& folder, const GUID& uuid)
{
    return kez::utils::FromUtf8(db.GetName(folder, uuid));
}

// Callers may pass null when they do not need to tell an object that was not found from other
// failures.
void SetFound(bool* found, bool value)
{
    if (found)
        *found = value;
}

// Travels through the enumeration as the untyped user pointer. It owns nothing: the file, the
// options and the output vector belong to GetFolderLinks or its caller and must outlive the
// enumeration.
struct SFolderLinksContext
{
    unsigned short serverIndex;
    const CVDBFile* file;
    const CRowFiles::SFolderLinksOptions* options;
    std::vector<CRowFiles>* out;
};

bool AddFolderLink(const char* folderPath, const VDBFD* record, void* userData)
{
    auto* context = static_cast<SFolderLinksContext*>(userData);
    if (!context || !record)
        return false;
    // A link to a folder that does not exist gives no folder row.
    if (record->IsMissing())
        return true;
    const CRowFiles::SFolderLinksOptions& options = *context->options;
    // The name is read through the file object, which GetFolderLinks opens only when a link name
    // is given; with an empty name the test stops before touching it. The comparison is exact,
    // including case.
    if (!options.linkName.empty() && kez::utils::FromUtf8(context->file->GetName(record->uuid)) != options.linkName)
        return true;
    context->out->emplace_back(context->serverIndex, record->uuid, kez::utils::FromUtf8(record->name), record->type,
                               record->size, false);
    // With firstOnly set, false ends the enumeration after the first row added. Links skipped
    // above return true, so they do not use up that one row.
    return !options.firstOnly;
}

// The columns of a container that its record gives.
struct SContainerRecord
{
    // Tells a record that arrived with zero values from no record at all, since the other members
    // start at zero too.
    bool delivered = false;
    std::uint16_t rights = 0;
    std::uint16_t type = 0;
    std::uint32_t owner = 0;
    std::int64_t created = 0;
    std::int64_t expiration = 0;
};

bool TakeContainerRecord(const char*, const VDBFD* record, void* userData)
{
    auto* taken = static_cast<SContainerRecord*>(userData);
    if (!taken || !record)
        return false;
    taken->delivered = true;
    taken->rights = record->accessRights;
    taken->type = record->type;
    taken->owner = record->owner;
    taken->created = record->dateCreated;
    taken->expiration = record->dateExpiration;
    return true;
}

} // namespace

// The result may be null when the server is not connected; FillColumns accepts that and reports
// the object as not found.
CKezDbI* CRowFiles::GetKezDbServer() const
{
    return KezAD::GetConnectedServer(m_usServerIndex);
}

bool CRowFiles::FillColumns(const CKezDbI* db, unsigned int wanted, bool onlyMissing, bool* found)
{
    SetFound(found, true);
    // No session delivers nothing; the callers read it as an object the server did not give.
    if (!db) {
        SetFound(found, false);
        return false;
    }
    // A row whose type is still kTypeNone takes the file path, which then asks for the type as
    // well.
    if (IsContainer(GetType()))
        return FillContainerColumns(*db, wanted, onlyMissing, found);
    return FillFileColumns(*db, wanted, onlyMissing, found);
}

bool CRowFiles::FillContainerColumns(const CKezDbI& db, unsigned int wanted, bool onlyMissing, bool* found)
{
    // Found turns true only at the two successful ends, so every early return below reports false.
    // Columns stored before such a return stay in the row: if the owner comes back as 0, a name
    // and access rights already set are kept.
    SetFound(found, false);
    const CUUID uuid = GetUUID();
    const auto wants = [&](unsigned int flag, unsigned int column) {
        return (wanted & flag) != 0 && !(onlyMissing && HasColumn(column));
    };

    // With onlyMissing the name is left as it is and not read. The type below is the opposite
    // case: it is fetched whenever wanted, even with onlyMissing.
    if ((wanted & eWantName) && !onlyMissing) {
        const std::wstring name = NameOf(db, uuid);
        if (name.empty())
            return false;
        SetName(name);
    }
    const bool wantsRights = wants(eWantAccessRights, eColAccessRights);
    const bool wantsCreated = wants(eWantDateCreated, eColDateCreated);
    const bool wantsExpiration = wants(eWantExpirationDate, eColExpirationDate);
    const bool wantsOwner = wants(eWantOwner, eColOwner);
    const bool wantsType = (wanted & eWantType) != 0;
    // Wanted flags that have no container counterpart here, such as eWantSize, are ignored. A call
    // that wants only those succeeds without enumerating the object.
    if (!wantsRights && !wantsCreated && !wantsExpiration && !wantsOwner && !wantsType) {
        SetFound(found, true);
        return true;
    }

    // One read of the object gives every column asked for.
    const std::uint32_t request =
        eRequestAccessRights | eRequestDateCreated | eRequestDateExpiration | eRequestOwner | eRequestType;
    SContainerRecord record;
    // Exactly one object was asked for, so any count but 1 is a failure, as is a call in which the
    // callback never received a record.
    if (db.EnumTree(std::vector<CUUID>{uuid}, &TakeContainerRecord, &record, request, 0, nullptr, -1) != 1 ||
        !record.delivered)
        return false;

    if (wantsRights)
        SetOrAddAccessRights(record.rights);
    if (wantsCreated) {
        // A creation date, owner or type of 0 counts as not delivered and fails the call, while an
        // expiration of 0 is a valid value and is stored.
        if (record.created == 0)
            return false;
        SetOrAddDateCreated(CTimeVQZA(record.created));
    }
    // A server without the feature still gets the column, with time 0, so a later onlyMissing call
    // finds it present and does not ask again.
    if (wantsExpiration)
        SetOrAddExpirationDate(CTimeVQZA(db.Supports(CVDBConstants::eFeatureExpirationDate) ? record.expiration : 0));
    if (wantsOwner) {
        if (record.owner == 0)
            return false;
        SetOrAddOwnedBy(static_cast<unsigned short>(record.owner), true);
    }
    if (wantsType) {
        if (record.type == 0)
            return false;
        SetType(record.type, false);
    }
    SetFound(found, true);
    return true;
}

bool CRowFiles::FillFileColumns(const CKezDbI& db, unsigned int wanted, bool onlyMissing, bool* found)
{
    // The request is gathered bit by bit and sent once at the end. A row without a type asks for
    // it even when the caller did not.
    std::uint32_t request = ((wanted & eWantType) || GetType() == kTypeNone) ? eRequestType : eRequestNone;

    bool nameStored = false;
    if (wanted & eWantName) {
        // A row that knows its folder takes the name the object has in that folder. The record's
        // name is asked for only when there is no folder, the name is empty or SetName refuses it.
        if (HasColumn(eColFolderUUID)) {
            const std::wstring name = NameOf(db, GetFolderUUID(), GetUUID());
            if (!name.empty())
                nameStored = SetName(name);
        }
        if (!nameStored)
            request |= eRequestName;
    }
    if ((wanted & eWantSize) && !onlyMissing)
        request |= kSizeRequest;
    for (const SWantedRequest& entry : kFileRequests) {
        if ((wanted & entry.wanted) && !(onlyMissing && HasColumn(entry.column)))
            request |= entry.request;
    }
    // One bit brings both keyword columns, so it is skipped only when the row holds both. A row
    // with the count but without the keywords asks again, and FillFromRecord then rewrites the two
    // together.
    if ((wanted & (eWantKeywordCount | eWantKeywords)) &&
        !(onlyMissing && HasColumn(eColKeywordCount) && HasColumn(eColKeywords)))
        request |= eRequestKeywords;
    // The icons draw the expiration state, so a row without it always asks.
    if (!HasColumn(eColExpirationDate))
        request |= eRequestDateExpiration;

    // Nothing is left to ask, so the result only says whether a name was stored above. Found stays
    // true, as FillColumns set it, because no lookup failed.
    if (request == eRequestNone)
        return nameStored;

    // The callback reads the request through this pointer to know which record fields were asked
    // for, so it must be complete before the enumeration starts.
    SToPassToCallback context(this, &request);
    const int result =
        db.EnumTree(std::vector<CUUID>{GetUUID()}, &CRowFiles::FillFromRecord, &context, request, 0, nullptr, -1);
    // Zero or a negative result means the object was not found. A result above 1 also returns
    // false but leaves found true.
    if (result <= 0)
        SetFound(found, false);
    return result == 1;
}

bool CRowFiles::FillFromRecord(const char* folderPath, const VDBFD* record, void* userData)
{
    auto* context = static_cast<SToPassToCallback*>(userData);
    if (!context || !context->m_pRow || !context->m_pRequest || !record)
        return false;
    CRowFiles& row = *context->m_pRow;
    // This looks at the type the row had before the record. A row of unknown type may become a
    // folder or project through SetType below, and a further record for it would then be refused.
    if (IsContainer(row.GetType()))
        return false;
    const std::uint32_t request = *context->m_pRequest;
    // Only fields whose bit was sent are copied. The others were not requested, and storing them
    // would overwrite columns the row already holds, which onlyMissing is meant to keep.
    const auto asked = [request](std::uint32_t bit) { return (request & bit) != 0; };
    const auto userId = [](std::uint32_t id) { return static_cast<unsigned short>(id); };

    if (asked(eRequestType))
        row.SetType(record->type, false);
    if (asked(eRequestName))
        row.SetName(kez::utils::FromUtf8(record->name), nullptr);
    if (asked(eRequestSize))
        row.SetSize(record->size, nullptr);
    if (asked(eRequestAccessRights))
        row.SetOrAddAccessRights(record->accessRights);
    if (asked(eRequestOwner))
        row.SetOrAddOwnedBy(userId(record->owner), true);
    if (asked(eRequestModifiedBy))
        row.SetOrAddModifiedBy(userId(record->modifiedBy), true);
    if (asked(eRequestDateCreated))
        row.SetOrAddDateCreated(CTimeVQZA(record->dateCreated));
    if (asked(eRequestDateExpiration))
        row.SetOrAddExpirationDate(CTimeVQZA(record->dateExpiration));
    if (asked(eRequestDateModified))
        row.SetOrAddDateModified(CTimeVQZA(record->dateModified));
    if (asked(eRequestCheckedOutBy))
        row.SetOrAddCheckedOutBy(userId(record->checkedOutBy), true);
    if (asked(eRequestLockedBy))
        row.SetOrAddLockedBy(userId(record->lockedBy), true);
    if (asked(eRequestFolderLinks))
        row.SetOrAddFolderLinkCount(record->folderLinks);
    if (asked(eRequestFileLinks))
        row.SetOrAddFileLinks(record->fileLinks);
    if (asked(eRequestReferences))
        row.SetOrAddReferences(record->references);
    if (asked(eRequestChecksum))
        row.SetOrAddChecksum(record->checksum);
    if (asked(eRequestOriginalChecksum))
        row.SetOrAddOriginalFileChecksum(record->GetOriginalFileCheckSum());
    if (asked(eRequestKeywords)) {
        // The count is the whole list; the keywords stop at its end mark.
        row.SetOrAddKeywordCount(static_cast<unsigned int>(record->keywords.size()));
        row.SetOrAddKeywords(record->GetKeywordIds());
    }
    return true;
}

std::size_t CRowFiles::GetFolderLinks(const unsigned short& serverIndex, const GUID& objectUuid,
                                      std::vector<CRowFiles>& out, const SFolderLinksOptions& options)
{
    // The old rows go first, so a failure leaves an empty vector. A result of 0 therefore means
    // either no connected server, an error or no matching folder.
    out.clear();
    CKezDbI* db = KezAD::GetConnectedServer(serverIndex);
    if (!db)
        return 0;

    if (options.parentOnly) {
        // A null parent has two meanings, told apart only by the last error, so an error left by
        // an earlier call must be cleared first.
        db->ClearLastError();
        const CUUID parent = db->GetParentFolder(objectUuid, true);
        if (parent.IsNull()) {
            if (db->GetLastError() != 0)
                return 0;
            // Null without an error means the object has no parent folder, and the server itself
            // stands in: a project row with a null UUID and the server's name and user.
            // GetRowsSelectionType counts such a row as no object, despite its type.
            out.emplace_back(serverIndex, CUUID(), KezAD::GetServerNameAndUser(serverIndex), kTypeProject, 0, false);
        } else {
            // Parent rows carry size 0, because only the name and type are read for them; the rows
            // from AddFolderLink take their size from the record.
            out.emplace_back(serverIndex, parent, NameOf(*db, parent), db->GetTypeEx(parent), 0, false);
        }
        return out.size();
    }

    CVDBFile file(db);
    // Only the link name filter in AddFolderLink reads names through the file, so without a filter
    // the object is not opened.
    if (!options.linkName.empty())
        file.Open(objectUuid, kOpenRead, -1, nullptr, 0);
    SFolderLinksContext context{serverIndex, &file, &options, &out};
    file.EnumFolderLinks(objectUuid, &AddFolderLink, &context, kFolderLinkRequest);
    return out.size();
}
