#pragma once

#include "base/platform/kezdbi/VKeyword.h"

#include <cstdint>

// A keyword handed to a keyword enumeration's callback, with the number of objects that carry it.
class CVKeywordCBInfo : public CVKeyword
{
public:
    CVKeywordCBInfo() = default;
    CVKeywordCBInfo(const CVKeyword& keyword, std::uint32_t objectCount)
        : CVKeyword(keyword), m_objectCount(objectCount)
    {
    }

    std::uint32_t GetObjectCount() const noexcept { return m_objectCount; }

private:
    std::uint32_t m_objectCount = 0;
};
