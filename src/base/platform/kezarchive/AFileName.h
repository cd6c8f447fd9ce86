#pragma once

#include "base/platform/kezarchive/AFileNameBase.h"

#include <cstddef>

// One path name of a file: the name under which one folder lists it. A linked file has several.
class CAFileName : public CAFileNameBase
{
public:
    CAFileName(CAFileHeader* header, std::size_t index) noexcept;
    int GetARObjectType() const noexcept override { return eFileName; }

    const std::string& Name() const noexcept override;
    CUUID GetUuid() const noexcept override;
    std::uint16_t GetType() const noexcept override;
    CUUID GetFolder() const noexcept override;
    CAFileHeader* GetHeader() const noexcept override { return m_pHeader; }

    std::size_t GetIndex() const noexcept { return m_index; }
    const kez::kza::FileNameRecord& GetRecord() const;

private:
    friend class CAFileHeader;
    CAFileHeader* m_pHeader;
    std::size_t m_index;
};
