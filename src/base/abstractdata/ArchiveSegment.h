#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

// One block of an archive file, as its header in the file describes it.
struct SArchiveSegment
{
    static constexpr std::uint32_t kUuidSet = 1;
    static constexpr std::uint32_t kNameSet = 2;
    static constexpr std::uint32_t kDetailSet = 4;

    std::uint32_t m_uiPresent = 0; // which of UUID, name and detail are set
    CUUID m_Uuid;
    std::wstring m_Name;
    std::wstring m_Detail;
    std::uint64_t m_ui64Position = 0;
    std::uint64_t m_ui64PreviousPosition = 0;
    std::uint64_t m_ui64NextPosition = 0;
    std::uint64_t m_ui64SizeOnDisk = 0;
    std::int16_t m_sKind = 0; // the header's own kind
};
