#include "base/platform/kezdbi/VDBFD.h"

#include "base/platform/dbcommon/VIconData.h"
#include "base/platform/engineapi/ObjectRecord.h"

#include <algorithm>
#include <utility>

void VDBFD::Clear()
{
    *this = VDBFD();
}

void VDBFD::AddKeyword(std::uint16_t id)
{
    if (!keywords.empty() && keywords.back() == kKeywordEnd && id != kKeywordEnd)
        keywords.insert(keywords.end() - 1, id);
    else
        keywords.push_back(id);
    mask |= ePresentKeywords;
}

std::vector<std::uint16_t> VDBFD::GetKeywordIds() const
{
    return {keywords.begin(), std::find(keywords.begin(), keywords.end(), kKeywordEnd)};
}

CVOFChecksum VDBFD::GetOriginalFileCheckSum() const
{
    if (!hasOriginalChecksum)
        return {};
    return CVOFChecksum(originalChecksum);
}

void VDBFD::SetOriginalFileCheckSum(const CVOFChecksum& value)
{
    hasOriginalChecksum = !value.empty();
    originalChecksum = hasOriginalChecksum ? value.digest() : MD5::Digest{};
    mask |= ePresentOriginalChecksum;
}

bool VDBFD::GetIcon(CVPBM& picture) const
{
    if (!Has(ePresentIcon)) {
        picture.Clear();
        return false;
    }
    return CVIconData::Decode(icon, picture);
}

VDBFD VDBFD::FromObject(const kez::engine::ObjectRecord& object, std::uint32_t request)
{
    VDBFD record;
    record.Fill(object, request);
    return record;
}

void VDBFD::Fill(const kez::engine::ObjectRecord& object, std::uint32_t request)
{
    Clear();
    uuid = object.uuid;
    mask = ePresentUuid;
    const auto asked = [request](std::uint32_t bit) { return (request & bit) != 0; };
    if (object.IsMissing()) {
        type = 0;
        mask |= ePresentType | (asked(eRequestName) ? ePresentName : 0u);
        return;
    }
    if (asked(eRequestName)) {
        // The name under which the folder enumerated lists it.
        name = object.linkName.empty() ? object.name : object.linkName;
        mask |= ePresentName;
    }
    if (asked(eRequestType)) {
        type = object.type;
        mask |= ePresentType;
    }
    if (asked(eRequestAccessRights)) {
        accessRights = object.rights;
        mask |= ePresentAccessRights;
    }
    if (asked(eRequestOwner)) {
        owner = static_cast<std::uint32_t>(object.owner);
        mask |= ePresentOwner;
    }
    if (asked(eRequestCheckedOutBy)) {
        checkedOutBy = static_cast<std::uint32_t>(object.checkedOutBy);
        mask |= ePresentCheckedOutBy;
    }
    if (asked(eRequestSize)) {
        size = object.size;
        mask |= ePresentSize;
    }
    if (asked(eRequestChecksum)) {
        checksum = object.checksum;
        mask |= ePresentChecksum;
    }
    if (asked(eRequestKeywords)) {
        keywords.reserve(object.keywords.size());
        for (std::int16_t id : object.keywords)
            keywords.push_back(static_cast<std::uint16_t>(id));
        mask |= ePresentKeywords;
    }
    if (asked(eRequestDateCreated)) {
        dateCreated = object.created;
        mask |= ePresentDateCreated;
    }
    if (asked(eRequestDateModified)) {
        dateModified = object.modified;
        mask |= ePresentDateModified;
    }
    if (asked(eRequestModifiedBy)) {
        modifiedBy = static_cast<std::uint32_t>(object.modifiedBy);
        mask |= ePresentModifiedBy;
    }
    if (asked(eRequestLockedBy)) {
        lockedBy = static_cast<std::uint32_t>(object.lockedBy);
        mask |= ePresentLockedBy;
    }
    if (asked(eRequestReferences)) {
        references = object.referenceCount;
        mask |= ePresentReferences;
    }
    if (asked(eRequestFileLinks)) {
        fileLinks = object.fileLinkCount;
        mask |= ePresentFileLinks;
    }
    if (asked(eRequestFolderLinks)) {
        folderLinks = object.folderLinkCount;
        mask |= ePresentFolderLinks;
    }
    if ((asked(eRequestFolderLinks) || asked(eRequestIcon)) && !object.icon.empty()) {
        icon = object.icon;
        mask |= ePresentIcon;
    }
    if (asked(eRequestDateExpiration)) {
        dateExpiration = object.expiration;
        mask |= ePresentDateExpiration;
    }
    if (asked(eRequestOriginalChecksum))
        SetOriginalFileCheckSum(CVOFChecksum(object.originalChecksum));
}

VDBFDEX::VDBFDEX(const CUUID& objectUuid, std::uint16_t objectType, std::string objectName, std::uint64_t objectSize)
{
    uuid = objectUuid;
    type = objectType;
    name = std::move(objectName);
    size = objectSize;
    mask = ePresentUuid | ePresentType | ePresentName | ePresentSize;
}

void VDBFDWithParent::SetParent(const CUUID& parentUuid)
{
    parent = parentUuid;
    mask |= ePresentParent;
}

void VDBFDWithParent::Clear()
{
    VDBFD::Clear();
    parent = CUUID();
}
