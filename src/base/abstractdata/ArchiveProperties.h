#pragma once

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/DBVersion.h"
#include "base/platform/kezarchive/AHeaderExt.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The properties of one archive as read from its header and tables; constructed empty.
// Wide texts are decoded from the archive's UTF-8; the maps keep the 8-bit texts as the
// archive holds them. Copies own their item list and maps.
struct SArchiveProperties
{
    std::wstring m_UserName; // who wrote the archive
    std::wstring m_ServerName;
    std::wstring m_Application;
    std::wstring m_Root;
    std::wstring m_FileName; // full path of the archive file
    std::uint64_t m_ui64Identifier = 0;

    bool m_b32BitArchive = false;
    bool m_bSecondFormat = false;
    bool m_bSupportsAddOns = false;
    bool m_bHasQuickInfo = false;
    bool m_bHasExternalQuickInfo = false;
    bool m_bNeedsPassword = false;
    bool m_bHasFreeSpace = false;
    bool m_bHasAddOnTemplates = false;

    std::uint64_t m_ui64QuickInfoPosition = 0; // 0 without quick info
    std::uint16_t m_usUserId = 0;
    std::uint16_t m_usHeaderSize = 0;

    std::int64_t m_i64DateCreated = 0;
    std::int64_t m_i64DateModified = 0;
    std::int64_t m_i64NewestFileDate = 0;

    std::uint32_t m_uiEntryCount = 0;
    std::uint32_t m_uiPathEntryCount = 0;
    std::uint32_t m_uiEntryPointCount = 0;

    std::uint64_t m_ui64TotalDataSize = 0;
    std::uint64_t m_ui64TotalFileSize = 0;

    CCRC64 m_Checksum;

    DBVERSION m_ArchiveVersion;
    DBVERSION m_ServerVersion;
    DBVERSION m_ClientVersion;
    DBVERSION m_AppVersion;

    std::wstring m_Comment; // "N/A" when the archive has none

    // Positions in the archive file, from its header.
    std::uint64_t m_ui64CommentPosition = 0;
    std::uint64_t m_ui64FirstFilePosition = 0;
    std::uint64_t m_ui64FirstKeywordPosition = 0;
    std::uint64_t m_ui64FirstPathPosition = 0;
    std::uint64_t m_ui64FirstUserPosition = 0;
    std::uint64_t m_ui64FirstFreeBlockPosition = 0;
    std::uint64_t m_ui64FirstAddOnPosition = 0;
    std::uint64_t m_ui64ExtendedHeaderPosition = 0;
    std::uint64_t m_ui64QuickInfoHeaderPosition = 0;

    // Copies of the extended header's items by name, detached from the archive; empty
    // without an extended header.
    std::vector<CAHeaderExt::item> m_vecExtHeaderItems;

    std::map<std::uint16_t, std::string> m_mapUsers;     // user id to name
    std::map<std::uint16_t, std::string> m_mapKeywords;  // keyword id to name
    std::map<std::uint16_t, std::string> m_mapFileTypes; // type id to name
};
