#pragma once

#include "base/platform/kezarchive/AHeaderBase.h"

#include <cstdint>
#include <string>

// One user of the archive's user table: id and UTF-8 name.
class CAUser : public CAHeaderBase
{
public:
    CAUser() = default;
    explicit CAUser(const kez::kza::UserRecord& record);
    int GetARObjectType() const noexcept override { return eUser; }

    std::uint32_t GetID() const noexcept { return m_record.id; }
    const std::string& Name() const noexcept { return m_record.name; }
    const kez::kza::UserRecord& GetRecord() const noexcept { return m_record; }

private:
    kez::kza::UserRecord m_record;
};
