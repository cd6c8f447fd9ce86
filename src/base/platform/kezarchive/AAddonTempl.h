#pragma once

#include "base/platform/kezarchive/AHeaderBase.h"

#include <cstdint>
#include <string>

// An add-on template the archive carries: its id and its XML.
class CAAddonTempl : public CAHeaderBase
{
public:
    CAAddonTempl() = default;
    explicit CAAddonTempl(const kez::kza::AddonTemplateRecord& record);
    int GetARObjectType() const noexcept override { return eAddonTempl; }

    std::uint32_t GetID() const noexcept { return m_record.id; }
    const std::string& XML() const noexcept { return m_record.xml; }
    const kez::kza::AddonTemplateRecord& GetRecord() const noexcept { return m_record; }

private:
    kez::kza::AddonTemplateRecord m_record;
};
