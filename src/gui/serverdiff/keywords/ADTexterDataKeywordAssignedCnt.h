#pragma once

// The text of a keyword's count of objects in the server diff: "N/A" for 0 on an archive side,
// whose counts come only from what the files comparison read; else the grouped number.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"

#include <cstdint>
#include <string>

class ADTexterDataKeywordAssignedCnt
{
public:
    explicit ADTexterDataKeywordAssignedCnt(std::uint16_t sideHandle = 0) : m_usSideHandle(sideHandle) {}

    std::wstring& GetText(std::wstring& out, const unsigned long& count) const
    {
        if (count == 0 && m_usSideHandle >= kFirstArchive) {
            out = L"N/A";
            return out;
        }
        return KezAD::ADTexterDataDefault().GetText(out, count);
    }
    std::uint16_t GetSideHandle() const { return m_usSideHandle; }

private:
    static constexpr std::uint16_t kFirstArchive = 257;
    std::uint16_t m_usSideHandle;
};

using ADTexterKeywordAssignedCnt = ADTexter<unsigned long, ADTexterDataKeywordAssignedCnt>;
