#pragma once

// A deploy-task command: what a deploy agent copies from one server to others, and how. The
// scheduler keeps it as XML in a task's Command column (CVXMLDeployTaskCommandIO reads and writes
// that form). Member names are the element names of that form.

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// A server the objects are taken from or copied to, as found through its naming service.
struct SDeployTaskServerInfo
{
    std::wstring Namingservice;
    std::wstring ServerName;
    // The id of a user of that server.
    std::uint32_t User = 0;
    // The naming service's port.
    std::uint32_t Port = 0;
    // Priority of the agent's session on that server.
    std::uint32_t SessionPriority = 2;

    bool operator==(const SDeployTaskServerInfo&) const = default;
};

// A target server and the folder or project there that receives the objects.
struct SDeployTaskTargetServer : SDeployTaskServerInfo
{
    SDeployTaskTargetServer() = default;
    // The create flag is kept only with a path: without one there is nothing to create.
    SDeployTaskTargetServer(const SDeployTaskServerInfo& server, const CUUID& targetUuid, const std::wstring& path,
                            bool createPathIfNotExist);

    CUUID DeployTargetUUID;
    std::wstring DeployTargetAlternatePath;
    bool DeployTargetDoCreatePathIfNotExist = false;

    bool operator==(const SDeployTaskTargetServer&) const = default;
};

struct SDeployTaskOptions
{
    // Other values may come from agents of another version; they are kept as read.
    enum EDeployMode : std::uint32_t
    {
        DeployModeFileBased = 0,
        DeployModeSearchBased = 1,
        DeployModeRealtime = 3,
    };

    // The order in which objects and target servers are processed.
    enum EProcessingSequence : std::uint32_t
    {
        ProcessingSequenceFilesServers = 0,
        ProcessingSequenceServersFiles = 1,
        ProcessingSequenceParallel = 2,
    };

    // Where the objects land on the targets.
    enum ECopyMode : std::uint32_t
    {
        CopyModeRebuildOriginalStructure = 0,
        CopyModeCopyToTargetFolderOnly = 1,
        CopyModeRebuildStructureUnderTargetFolder = 2,
    };

    // Bits of SynchSystemData.
    enum ESynchSystemData : std::uint32_t
    {
        SynchSystemDataAll = 0x01,
        SynchSystemDataUsersAndGroups = 0x02,
        SynchSystemDataKeywords = 0x04,
        SynchSystemDataAddOns = 0x08,
        SynchSystemDataAlerts = 0x10,
        SynchSystemDataUserSettings = 0x20,
        SynchSystemDataVRStudioSetups = 0x40,
        SynchSystemDataObjectTypes = 0x80,
    };

    EDeployMode DeployMode = DeployModeFileBased;
    EProcessingSequence CopyBehaviour = ProcessingSequenceParallel;
    ECopyMode CopyMode = CopyModeRebuildOriginalStructure;
    bool OverwriteExistingObjects = true;
    bool OverwriteExistingReferences = true;
    bool KeepOriginalOwner = true;
    bool IncludeSubFolders = true;
    bool UseIncludeList = false;
    // Object type codes, ascending, each once.
    std::set<std::int32_t> IncludeList;
    bool UseExcludeList = false;
    std::set<std::int32_t> ExcludeList;
    // Realtime tasks: remove objects deleted at the source from the targets as well.
    bool DoDelete = false;
    std::uint32_t SynchSystemData = 0;
    // 1 when the task also synchronises Tavik data.
    std::uint32_t SynchTavikData = 0;
    bool OverwriteCreationDate = false;
    bool OverwriteModificationDate = false;

    bool operator==(const SDeployTaskOptions&) const = default;
};

// An object of a file or folder based task.
struct SDeployTaskObject
{
    // The server's object type code.
    std::uint16_t t = 0;
    CUUID id;

    bool operator==(const SDeployTaskObject&) const = default;
};

// The criteria of a search based task. The time ranges are seconds relative to the moment of
// the search (negative: in the past), 0 when not set.
struct SDeployTaskSearchEntry
{
    SDeployTaskSearchEntry() = default;
    SDeployTaskSearchEntry(const std::wstring& name, std::uint16_t fileType, std::int32_t createdFrom,
                           std::int32_t createdTo, std::int32_t modifiedFrom, std::int32_t modifiedTo, bool groupIds,
                           std::uint16_t owner, std::uint16_t modifier, std::uint16_t checkedOutBy,
                           const CUUID& folderId, bool useSubFolders, std::uint32_t fileSizeFrom,
                           std::uint32_t fileSizeTo, bool useRights, std::uint16_t rights,
                           const std::vector<std::wstring>& keywordEntrys, bool keywordAndOr,
                           const std::vector<CUUID>& uuidEntrys, bool uidAndOr, std::uint32_t linkType,
                           const std::string& attribute);

    // A name, or a free-text search string of the search form.
    std::wstring Name;
    std::uint16_t FileType = 0;
    std::int32_t CreatedFrom = 0;
    std::int32_t CreatedTo = 0;
    std::int32_t ModifiedFrom = 0;
    std::int32_t ModifiedTo = 0;
    // Owner, Modifier and CheckedOutBy hold group ids instead of user ids.
    bool GroupIDs = false;
    std::uint16_t Owner = 0;
    std::uint16_t Modifier = 0;
    std::uint16_t CheckedOutBy = 0;
    CUUID FolderId;
    bool UseSubFolders = true;
    // Kilobytes.
    std::uint32_t FileSizeFrom = 0;
    std::uint32_t FileSizeTo = 0;
    bool UseRights = false;
    std::uint16_t Rights = 0;
    std::vector<std::wstring> KeywordEntrys;
    // True: every keyword must match; false: any.
    bool KeywordAndOr = false;
    std::vector<CUUID> UUIDEntrys;
    bool UIDAndOr = false;
    std::uint32_t LinkType = 0;
    // Add-on search criteria, kept byte for byte.
    std::string Attribute;

    bool operator==(const SDeployTaskSearchEntry&) const = default;
};

struct SDeployTaskDifferences
{
    bool DeleteMissingFilesOnMasterFromSlave = false;
    bool IgnoreDifferentSizeBecauseOfHistoryOnly = false;

    bool operator==(const SDeployTaskDifferences&) const = default;
};

class CVXMLDeployTaskCommand
{
public:
    using EDeployMode = SDeployTaskOptions::EDeployMode;
    static constexpr EDeployMode DeployModeFileBased = SDeployTaskOptions::DeployModeFileBased;
    static constexpr EDeployMode DeployModeSearchBased = SDeployTaskOptions::DeployModeSearchBased;
    static constexpr EDeployMode DeployModeRealtime = SDeployTaskOptions::DeployModeRealtime;

    CVXMLDeployTaskCommand() = default;
    CVXMLDeployTaskCommand(const CVXMLDeployTaskCommand&) = default;
    CVXMLDeployTaskCommand& operator=(const CVXMLDeployTaskCommand&) = default;
    virtual ~CVXMLDeployTaskCommand();

    // False when the last text read into the command was refused; GetInvalidReason says why.
    virtual bool IsValid() const { return m_bValid; }
    void SetValid(bool valid)
    {
        m_bValid = valid;
        m_invalidReason.clear();
    }
    void SetInvalid(const std::wstring& reason)
    {
        m_bValid = false;
        m_invalidReason = reason;
    }
    // Empty while the command is valid.
    const std::wstring& GetInvalidReason() const { return m_invalidReason; }
    // The version of the XML form read, 0 when the text carried none.
    std::uint32_t GetVersion() const { return m_uiVersion; }
    void SetVersion(std::uint32_t version) { m_uiVersion = version; }

    // The first search entry, or an entry of defaults when there is none.
    const SDeployTaskSearchEntry& GetFirstSearchEntry() const;

    bool operator==(const CVXMLDeployTaskCommand&) const = default;

private:
    std::uint32_t m_uiVersion = 0;
    bool m_bValid = true;
    std::wstring m_invalidReason;

public:
    SDeployTaskServerInfo SourceServer;
    // In the order in which a sequential task serves them.
    std::vector<SDeployTaskTargetServer> DestinationServers;
    SDeployTaskOptions Options;
    std::vector<SDeployTaskObject> DeployListFiles;
    std::vector<SDeployTaskSearchEntry> DeployListSearch;
    SDeployTaskDifferences DeployListDifferences;
};
