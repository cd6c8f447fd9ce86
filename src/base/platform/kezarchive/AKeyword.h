#pragma once

#include "base/platform/kezarchive/AHeaderBase.h"

#include <cstdint>
#include <string>

// One keyword of the archive's keyword table: id and UTF-8 name.
class CAKeyword : public CAHeaderBase
{
public:
    CAKeyword() = default;
    explicit CAKeyword(const kez::kza::KeywordRecord& record);
    int GetARObjectType() const noexcept override { return eKeyword; }

    std::uint32_t GetID() const noexcept { return m_record.id; }
    const std::string& Name() const noexcept { return m_record.name; }
    const kez::kza::KeywordRecord& GetRecord() const noexcept { return m_record; }

private:
    kez::kza::KeywordRecord m_record;
};
