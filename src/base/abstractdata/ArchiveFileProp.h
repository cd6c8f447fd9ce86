#pragma once

#include "base/abstractdata/ArchiveFileUnit.h"
#include "base/abstractdata/ArchiveKeyword.h"
#include "base/abstractdata/ArchiveReference.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/dbcommon/VOFChecksum.h"
#include "base/platform/dbcommon/VPBM.h"
#include "base/platform/kezarchive/AFileHeader.h"
#include "base/platform/kezarchive/AUserTable.h"
#include "base/platform/kezdbi/VersionTag.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One place of an object in an archive's tree.
struct SArchiveFilePathEntry
{
    CUUID m_Folder;                   // the folder that holds the path entry
    std::uint16_t m_usParentType = 2; // the type of the entry's parent; 2 when it has none
    std::wstring m_Path;
};

// Count and size of the objects of one type below a selection.
struct SArchiveTypeStatistics
{
    std::uint32_t m_uiType = 0;
    std::wstring m_Text; // "Folder", "Project" or the file type's name
    std::uint64_t m_ui64Count = 0;
    std::uint64_t m_ui64TotalSize = 0;
};

// Everything the property sheet of an object inside an archive shows, gathered in one record.
// Copies are member by member; copies of file headers in it belong to no archive.
struct SArchiveFileProp
{
    // Empties every member: texts, lists and maps empty, numbers 0, UUID null, pictures and
    // checksums cleared.
    void Clear();

    bool m_bComplete = false;      // every step of the gathering ran
    bool m_bReferenceOnly = false; // the archive records the object, its content is not in it
    CUUID m_Uuid;
    std::uint32_t m_uiUsageCounter = 0;
    CVPBM m_Preview;
    CVPBM m_Icon;
    std::wstring m_Name;
    std::uint16_t m_usType = 0;
    std::wstring m_TypeName;
    std::wstring m_Root;
    std::map<std::uint16_t, std::string> m_mapFileTypes;
    std::vector<SArchiveFilePathEntry> m_vecPaths;
    std::uint16_t m_usOwner = 0;
    CCRC64 m_Crc;
    CVOFChecksum m_OriginalCrc;
    std::wstring m_OwnerName;
    std::uint64_t m_ui64Size = 0;
    std::int64_t m_i64Created = 0;
    std::int64_t m_i64Modified = 0;
    std::int64_t m_i64Expiration = 0;
    std::uint16_t m_usModifiedBy = 0;
    std::uint16_t m_usRights = 0;
    std::uint64_t m_ui64Position = 0;
    std::uint64_t m_ui64PrevPosition = 0;
    std::uint64_t m_ui64NextPosition = 0;
    std::vector<SArchiveKeyword> m_vecKeywords;
    std::uint64_t m_ui64ReferencesSize = 0;
    std::vector<SArchiveReference> m_vecReferences;
    std::vector<CAFileHeader> m_vecLinkTargets;
    std::vector<CVHistoryEntry> m_vecHistory;
    CVersionTag m_Version;
    CAUserTable m_Users;
    std::wstring m_Addons;
    std::vector<SArchiveFileUnit> m_vecUnits;
    std::map<std::uint32_t, SArchiveTypeStatistics> m_mapTypeStatistics;
};

inline void SArchiveFileProp::Clear()
{
    *this = SArchiveFileProp();
}
