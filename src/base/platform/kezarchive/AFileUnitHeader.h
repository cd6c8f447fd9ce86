#pragma once

#include "base/platform/kezarchive/AHeaderBase.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CAFileHeader;

// One unit of a file's content: its header (the data stays in the archive file until read
// through CADBFile).
class CAFileUnitHeader : public CAHeaderBase
{
public:
    // The unit's state as the readers use it; fragments may be filled in after a Seek.
    struct UNIT
    {
        std::uint32_t id = 0;
        std::uint8_t flag = 0; // non-zero: the version unit
        std::uint64_t size = 0;
        std::uint32_t fragments = 0;
        std::uint64_t dataStart = 0; // offset of the unit's data in the file's content
    };

    CAFileUnitHeader(CAFileHeader* header, std::size_t index) noexcept;
    int GetARObjectType() const noexcept override { return eUnitHeader; }

    CAFileHeader* GetFileHeader() const noexcept { return m_pHeader; }
    std::size_t GetIndex() const noexcept { return m_index; }

    // The unit's name; empty when it has none.
    const std::string& GetName() const;
    // The attribute at index; null past the last one.
    const char* GetAttribute(std::size_t index) const;
    bool IsVersionUnit() const;
    bool IsTokenUnit() const;
    std::uint32_t GetID() const;
    std::uint64_t GetSize() const;
    std::uint32_t GetFragments() const noexcept { return m_unit.fragments; }
    std::uint64_t GetDataStart() const noexcept { return m_unit.dataStart; }
    std::size_t GetChunkCount() const;

    UNIT& GetUnit() noexcept { return m_unit; }
    const UNIT& GetUnit() const noexcept { return m_unit; }
    const kez::kza::UnitRecord& GetRecord() const;

private:
    friend class CAFileHeader;
    CAFileHeader* m_pHeader;
    std::size_t m_index;
    UNIT m_unit;
};
