/*
 * Turns one record of a server enumeration into a list row that the caller owns. BuildListRow goes
 * through the request bits, sets a value or a null for the columns asked for, raises the count of
 * the object's kind and at last picks the icons and the background from the same record. When the
 * keyword ids are set aside the row can be built on the loader thread, and AddKeywordsOfRow
 * completes it on the GUI thread.
 */
#include "gui/explore/list/ExploreListRows.h"

#include "base/abstractdata/ADNameReferenceList.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/utilities/TextConversion.h"
#include "gui/explore/tree/ObjectTypeImages.h"

namespace kez::explore {

namespace {

// As a COLORREF the low byte is red: red FF, green 99 and blue 99 give the light red.
constexpr unsigned long kEmptyFileBackground = 0x9999FF;

bool Asked(std::uint32_t request, std::uint32_t bit)
{
    return (request & bit) != 0;
}

} // namespace

CRowFilesForVListCtrlIIS* BuildListRow(std::uint16_t serverId, const CUUID& folder, std::uint32_t request,
                                       const VDBFD& record, bool colourEmptyFiles, SListRowCounts& counts,
                                       std::vector<std::uint16_t>* keywordIds)
{
    const std::uint16_t type = record.type;
    const bool container = type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject;
    auto* row = new CRowFilesForVListCtrlIIS(serverId, record.uuid, kez::utils::FromUtf8(record.name), type,
                                             record.size, false);
    if (type == CRowFiles::kTypeProject)
        ++counts.projects;
    else if (type == CRowFiles::kTypeFolder)
        ++counts.folders;
    else
        ++counts.files;

    row->SetOrAddSourceFolderUUID(folder);
    const auto userId = [](std::uint32_t id) { return static_cast<unsigned short>(id); };
    // A column that has no meaning for a project or folder is still added to its row, but as a
    // null. Creation date, owner, access rights and expiration date are set for both kinds.
    if (Asked(request, eRequestDateModified)) {
        if (container)
            row->AddNullColumn<CTimeVQZA>(CRowFiles::eColDateModified);
        else
            row->SetOrAddDateModified(CTimeVQZA(record.dateModified));
    }
    if (Asked(request, eRequestModifiedBy)) {
        if (container)
            row->AddNullColumn<unsigned short>(CRowFiles::eColModifiedBy);
        else
            row->SetOrAddModifiedBy(userId(record.modifiedBy), false);
    }
    if (Asked(request, eRequestDateCreated))
        row->SetOrAddDateCreated(CTimeVQZA(record.dateCreated));
    if (Asked(request, eRequestOwner))
        row->SetOrAddOwnedBy(userId(record.owner), false);
    if (Asked(request, eRequestCheckedOutBy)) {
        if (container)
            row->AddNullColumn<unsigned short>(CRowFiles::eColCheckedOutBy);
        else
            row->SetOrAddCheckedOutBy(userId(record.checkedOutBy), false);
    }
    if (Asked(request, eRequestLockedBy)) {
        if (container)
            row->AddNullColumn<unsigned short>(CRowFiles::eColLockedBy);
        else
            row->SetOrAddLockedBy(userId(record.lockedBy), false);
    }
    if (Asked(request, eRequestAccessRights))
        row->SetOrAddAccessRights(record.accessRights);
    if (Asked(request, eRequestKeywords)) {
        if (container) {
            row->AddNullColumn<unsigned int>(CRowFiles::eColKeywordCount);
            row->AddNullColumn<CNameReferenceList>(CRowFiles::eColKeywords);
        } else {
            // The count needs only the ids and is set at once in both cases. The names need the
            // server's cache, so with keywordIds given the ids are moved out and the keyword
            // column is left to AddKeywordsOfRow.
            std::vector<std::uint16_t> ids = record.GetKeywordIds();
            row->SetOrAddKeywordCount(static_cast<unsigned int>(ids.size()));
            if (keywordIds)
                *keywordIds = std::move(ids);
            else
                row->SetOrAddKeywords(ids);
        }
    }
    if (Asked(request, eRequestFolderLinks)) {
        if (container)
            row->AddNullColumn<unsigned int>(CRowFiles::eColFolderLinks);
        else
            row->SetOrAddFolderLinkCount(record.folderLinks);
    }
    if (Asked(request, eRequestFileLinks)) {
        if (container)
            row->AddNullColumn<unsigned int>(CRowFiles::eColFileLinks);
        else
            row->SetOrAddFileLinks(record.fileLinks);
    }
    if (Asked(request, eRequestReferences)) {
        if (container)
            row->AddNullColumn<unsigned int>(CRowFiles::eColReferences);
        else
            row->SetOrAddReferences(record.references);
    }
    if (Asked(request, eRequestChecksum)) {
        if (container)
            row->AddNullColumn<CCRC64>(CRowFiles::eColChecksum);
        else
            row->SetOrAddChecksum(record.checksum);
    }
    if (Asked(request, eRequestDateExpiration))
        row->SetOrAddExpirationDate(CTimeVQZA(record.dateExpiration));
    if (Asked(request, eRequestOriginalChecksum)) {
        if (container)
            row->AddNullColumn<CVOFChecksum>(CRowFiles::eColOriginalFileChecksum);
        else
            row->SetOrAddOriginalFileChecksum(record.GetOriginalFileCheckSum());
    }

    // An icon state is told only from a field that was requested; otherwise it counts as not set.
    // This is why some columns are requested even when the list does not display them.
    const bool expiring = Asked(request, eRequestDateExpiration) && record.dateExpiration > 0;
    if (container) {
        const bool notEmpty = Asked(request, eRequestSize) && record.size > 0;
        row->SetImage(GetLargeImageOfContainer(type, notEmpty, expiring));
        row->SetImageSmall(GetSmallImageOfObject(type, notEmpty, false, false, expiring));
        return row;
    }
    // One folder link is the ordinary case; from two on the file gets the icon of a linked file.
    // Checked out and locked share one icon state, and either is enough.
    const bool linked = Asked(request, eRequestFolderLinks) && record.folderLinks > 1;
    const bool held = (Asked(request, eRequestCheckedOutBy) && record.checkedOutBy != 0) ||
                      (Asked(request, eRequestLockedBy) && record.lockedBy != 0);
    const bool expiringFile = Asked(request, eRequestDateExpiration) && record.dateExpiration != 0;
    row->SetImageSmall(GetSmallImageOfObject(type, false, linked, held, expiringFile));
    // Either sign of an empty file is enough: a requested size of 0 or a requested null checksum.
    // The checksum is among the columns always requested, so the marking also works while the size
    // is not displayed.
    if (colourEmptyFiles && ((Asked(request, eRequestSize) && record.size == 0) ||
                             (Asked(request, eRequestChecksum) && record.checksum.IsNull())))
        row->SetColor(CVListCtrlColor(kEmptyFileBackground, true), 0, CVListCtrlColorInfo::kBackgroundColor);
    return row;
}

// The keyword count is already in the row from BuildListRow; only the names are added here.
void AddKeywordsOfRow(CRowFilesForVListCtrlIIS& row, const std::vector<std::uint16_t>& keywordIds)
{
    row.SetOrAddKeywords(keywordIds);
}

} // namespace kez::explore
