/*
 * Gives one stored path record the interface of an archive object. The accessors read straight
 * from m_record and cache nothing, so a change made through the non-const GetRecord shows in the
 * next call.
 */
#pragma once

#include "base/platform/kezarchive/AAddonsAssigned.h"
#include "base/platform/kezarchive/AFileNameBase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A folder (type 1) or project (type 2) of the archive.
class CAPathName : public CAFileNameBase
{
public:
    CAPathName() = default;
    explicit CAPathName(const kez::kza::PathNameRecord& record);
    int GetARObjectType() const noexcept override { return ePathName; }

    const std::string& Name() const noexcept override { return m_record.name; }
    CUUID GetUuid() const noexcept override { return m_record.uuid; }
    std::uint16_t GetType() const noexcept override { return m_record.type; }
    CUUID GetFolder() const noexcept override { return m_record.parent; }

    std::uint16_t GetRights() const noexcept { return m_record.rights; }
    std::uint32_t GetOwner() const noexcept { return m_record.owner; }
    std::int64_t GetCreated() const noexcept { return m_record.created; }
    std::int64_t GetModified() const noexcept { return m_record.modified; }
    std::int64_t GetExpiration() const noexcept { return m_record.expiration; }
    std::size_t GetKeywordCount() const noexcept { return m_record.keywords.size(); }
    // The keyword id at index; 0 past the end.
    std::uint32_t GetKeyword(std::size_t index) const noexcept;
    // Builds a new object from the stored XML text on each call, so code that needs it repeatedly
    // does better to keep the result.
    CAAddonsAssigned GetAddonsAssigned() const { return CAAddonsAssigned(m_record.addonsXml); }

    const kez::kza::PathNameRecord& GetRecord() const noexcept { return m_record; }
    // Writes through this reference reach the record alone; an index kept elsewhere, such as a
    // lookup by UUID, isn't told.
    kez::kza::PathNameRecord& GetRecord() noexcept { return m_record; }

private:
    kez::kza::PathNameRecord m_record;
};
