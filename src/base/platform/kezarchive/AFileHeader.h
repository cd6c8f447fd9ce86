#pragma once

// The header of one object in the archive: what it is, its dates, rights, keywords,
// references, links, pictures, its path names and its units.

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VOFChecksum.h"
#include "base/platform/kezarchive/AAddonsAssigned.h"
#include "base/platform/kezarchive/AFileNameTable.h"
#include "base/platform/kezarchive/AFileUnitHeader.h"
#include "base/platform/kezarchive/AHeaderBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CVPBM;

// One reference of a file to another object.
struct REFENTRY
{
    CUUID uuid; // the referenced object
    CCRC64 checksum;
    std::uint16_t type = 0;
    std::string name;
    std::int64_t value = 0;
    CUUID extra;
};

class CAFileHeader : public CAHeaderBase
{
public:
    // Flags of GetIcon.
    enum : std::uint32_t
    {
        eIcon = 0x8000,
        ePreview = 0x80000,
    };

    CAFileHeader() = default;
    explicit CAFileHeader(const kez::kza::FileHeaderRecord& record, CVDBArchive* archive = nullptr);
    explicit CAFileHeader(kez::kza::FileHeaderRecord&& record, CVDBArchive* archive = nullptr);
    // A copy has path names and units of its own, linked to the same archive.
    CAFileHeader(const CAFileHeader& other);
    CAFileHeader& operator=(const CAFileHeader& other);
    ~CAFileHeader() override;
    int GetARObjectType() const noexcept override { return eFileHeader; }

    CUUID GetUuid() const noexcept { return m_record.uuid; }
    std::uint16_t GetType() const noexcept { return m_record.type; }
    const std::string& GetTypeName() const noexcept { return m_record.typeName; }
    std::uint64_t GetSize() const noexcept { return m_record.size; }
    const std::string& GetFileName() const noexcept { return m_record.fileName; }
    CCRC64 GetCheckSum() const noexcept { return m_record.checksum; }
    CVOFChecksum GetOriginalFileCheckSum() const;
    std::uint16_t GetRights() const noexcept { return m_record.rights; }
    std::uint32_t GetOwner() const noexcept { return m_record.owner; }
    std::uint32_t GetModifiedBy() const noexcept { return m_record.modifiedBy; }
    std::int64_t GetCreated() const noexcept { return m_record.created; }
    std::int64_t GetModified() const noexcept { return m_record.modified; }
    std::int64_t GetExpiration() const noexcept { return m_record.expiration; }
    std::uint32_t GetUsageCounter() const noexcept { return m_record.usageCounter; }
    // The object was referenced by an exported one, but its content is not in the archive.
    bool IsReferenceOnly() const noexcept { return m_record.referenceOnly; }

    std::size_t GetKeywordCount() const noexcept { return m_record.keywords.size(); }
    // The keyword id at index; 0 past the end.
    std::uint32_t GetKeyword(std::size_t index) const noexcept;

    std::size_t GetRefCount() const noexcept { return m_record.references.size(); }
    // Null past the end.
    const REFENTRY* GetRefEntry(std::size_t index) const noexcept;

    std::set<CUUID> GetFileLinks() const;
    // The icon (eIcon) or preview (ePreview) picture; false when the archive holds none.
    bool GetIcon(CVPBM& picture, std::uint32_t flags) const;
    CAAddonsAssigned GetAddonsAssigned() const { return CAAddonsAssigned(m_record.addonsXml); }

    CAFileNameTable& GetPathNames() noexcept { return m_names; }
    const CAFileNameTable& GetPathNames() const noexcept { return m_names; }
    // Null past the end.
    CAFileName* GetPathNameEntry(std::size_t index) const noexcept { return m_names.GetFileName(index); }

    std::size_t GetUnitCount() const noexcept { return m_units.size(); }
    // Null past the end.
    CAFileUnitHeader* GetUnitHeader(std::size_t index) const noexcept;

    const kez::kza::FileHeaderRecord& GetRecord() const noexcept { return m_record; }
    // Changes through the record are followed by Refresh, which rebuilds names and units.
    kez::kza::FileHeaderRecord& GetRecord() noexcept { return m_record; }
    void Refresh();

private:
    kez::kza::FileHeaderRecord m_record;
    std::vector<REFENTRY> m_refs;
    CAFileNameTable m_names;
    std::vector<std::unique_ptr<CAFileUnitHeader>> m_units;
};
