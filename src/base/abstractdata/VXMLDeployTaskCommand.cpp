/*
 * Builds target servers and search entries from separate values and gives access to a command's
 * first search entry, with a default entry standing in when the list is empty.
 */
#include "base/abstractdata/VXMLDeployTaskCommand.h"

// With an empty path, a true createPathIfNotExist is stored as false, so two targets without a
// path never differ in that flag when compared.
SDeployTaskTargetServer::SDeployTaskTargetServer(const SDeployTaskServerInfo& server, const CUUID& targetUuid,
                                                 const std::wstring& path, bool createPathIfNotExist)
    : SDeployTaskServerInfo(server), DeployTargetUUID(targetUuid), DeployTargetAlternatePath(path),
      DeployTargetDoCreatePathIfNotExist(createPathIfNotExist && !path.empty())
{
}

// Stores the values as given, without range checks. Many neighbouring parameters share a type or
// convert silently, so two swapped arguments still compile.
SDeployTaskSearchEntry::SDeployTaskSearchEntry(const std::wstring& name, std::uint16_t fileType,
                                               std::int32_t createdFrom, std::int32_t createdTo,
                                               std::int32_t modifiedFrom, std::int32_t modifiedTo, bool groupIds,
                                               std::uint16_t owner, std::uint16_t modifier, std::uint16_t checkedOutBy,
                                               const CUUID& folderId, bool useSubFolders, std::uint32_t fileSizeFrom,
                                               std::uint32_t fileSizeTo, bool useRights, std::uint16_t rights,
                                               const std::vector<std::wstring>& keywordEntrys, bool keywordAndOr,
                                               const std::vector<CUUID>& uuidEntrys, bool uidAndOr,
                                               std::uint32_t linkType, const std::string& attribute)
    : Name(name), FileType(fileType), CreatedFrom(createdFrom), CreatedTo(createdTo), ModifiedFrom(modifiedFrom),
      ModifiedTo(modifiedTo), GroupIDs(groupIds), Owner(owner), Modifier(modifier), CheckedOutBy(checkedOutBy),
      FolderId(folderId), UseSubFolders(useSubFolders), FileSizeFrom(fileSizeFrom), FileSizeTo(fileSizeTo),
      UseRights(useRights), Rights(rights), KeywordEntrys(keywordEntrys), KeywordAndOr(keywordAndOr),
      UUIDEntrys(uuidEntrys), UIDAndOr(uidAndOr), LinkType(linkType), Attribute(attribute)
{
}

CVXMLDeployTaskCommand::~CVXMLDeployTaskCommand() = default;

const SDeployTaskSearchEntry& CVXMLDeployTaskCommand::GetFirstSearchEntry() const
{
    // Being static, the default entry outlives the call and its reference stays valid. A reference
    // to the front entry lasts only until DeployListSearch is changed.
    static const SDeployTaskSearchEntry s_empty;
    return DeployListSearch.empty() ? s_empty : DeployListSearch.front();
}
