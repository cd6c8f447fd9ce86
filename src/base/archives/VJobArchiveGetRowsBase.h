#pragma once

#include "base/abstractdata/VJobArchiveGetStuffForUUIDs.h"
#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <memory>

class CAFileHeader;
class CAFileNameBase;
class CRowFilesForVListCtrlIIS;
class CVDBArchive;
class CVJobArchive;
class CVJobMessageArchiveRowFiles;
class CVThreadJobsBase;

// The part of the archive jobs that turn archive entries into file rows: which entries
// (type filter, recursive) and which columns (column mask) the requester wants.
class CVJobArchiveGetRowsBase : public CVJobArchiveGetStuffForUUIDs
{
public:
    // Bits of the column mask; each adds its column (see BuildRow).
    enum EColumns : std::uint32_t
    {
        eColSize = 0x1,
        eColName = 0x2,
        eColChecksum = 0x4,
        eColRights = 0x8,
        eColOwner = 0x10,
        eColKeywordCount = 0x20,
        eColCreated = 0x40,
        eColModified = 0x80,
        eColReferences = 0x100,
        eColFileLinks = 0x200,
        eColFolderLinks = 0x400,
        eColTypeName = 0x800,
        eColOwnerName = 0x1000,
        eColFolderUuid = 0x2000,
        eColImages = 0x4000,
        eColOriginalChecksum = 0x8000,
        eColExpiration = 0x10000,
        eColModifiedBy = 0x80000000,
        eColAll = 0x7FFFFFFF,
    };

    CVJobArchiveGetRowsBase() = default;
    CVJobArchiveGetRowsBase(const std::vector<CUUID>& uuids, std::uint16_t typeFilter, bool recursive,
                            std::uint32_t columnMask)
        : CVJobArchiveGetStuffForUUIDs(uuids), m_usTypeFilter(typeFilter), m_bRecursive(recursive),
          m_uiColumnMask(columnMask)
    {
    }

    // Whether an entry of that type passes the filter: 0 every entry, 1 folders, 2 projects,
    // 3 folders, projects and files of type 3, 4 files of type 4 or more, any other value
    // files of exactly that type.
    static bool IsAccepted(std::uint16_t typeFilter, std::uint16_t type);

    // The row of one entry of the owner's archive, or none. Answers false to end the
    // enumeration: an entry without UUID, a file entry without header, the job to stop, or
    // (with found given) the first entry, which sets *found and builds nothing. An entry the
    // type filter refuses gives no row and true.
    bool BuildRow(CVThreadJobsBase& owner, CAFileNameBase* entry, bool* found,
                  std::unique_ptr<CRowFilesForVListCtrlIIS>& row) const;

    // The row of a file from its header with the columns of mask; parent, when given, is
    // the folder UUID (column 25).
    static std::unique_ptr<CRowFilesForVListCtrlIIS> BuildFileRow(const CAFileHeader& header, std::uint32_t mask,
                                                                  CVDBArchive& archive, const CUUID* parent);

    // Hands a row message to the job's receiver; without one, or when the post fails, the
    // rows are deleted with the message. False when a post failed.
    static bool PostRows(CVJobArchive& job, UINT messageId, CVJobMessageArchiveRowFiles* pMessage);

    std::uint16_t m_usTypeFilter = 0;
    bool m_bRecursive = false;
    std::uint32_t m_uiColumnMask = 0;

private:
    std::unique_ptr<CRowFilesForVListCtrlIIS> BuildFolderRow(CAFileNameBase& entry, CVDBArchive& archive) const;
};
