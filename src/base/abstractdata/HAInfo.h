#pragma once

// The high-availability information a deploy agent reports: whether it has a partner or
// is the partner of another agent, the state of that link and the partner's name.
// As a column value it is shown as one sentence ("Has 'B' as HA Partner (connected)").

#include "base/abstractdata/AD.h"

#include <compare>
#include <cstdint>
#include <string>

class CHAInfo
{
public:
    enum EMode : std::uint32_t
    {
        eModeNone = 0,
        eModeHasPartner = 1,
        eModeIsPartner = 2,
    };
    enum EStatus : std::uint32_t
    {
        eStatusNone = 0,
        eStatusUnknown = 1,
        eStatusConnected = 2,
        eStatusDisconnected = 3,
    };

    CHAInfo() = default;
    CHAInfo(std::uint32_t mode, std::uint32_t status, const std::wstring& partnerName)
        : m_uiMode(mode), m_uiStatus(status), m_strPartnerName(partnerName)
    {
    }

    bool operator==(const CHAInfo& other) const = default;
    std::strong_ordering operator<=>(const CHAInfo& other) const = default;

    // Empty without high availability.
    std::wstring& GetText(std::wstring& out) const;
    static const wchar_t* GetStatusText(std::uint32_t status);

    std::uint32_t m_uiMode = eModeNone;
    std::uint32_t m_uiStatus = eStatusNone;
    std::wstring m_strPartnerName;
};

template <> struct KezAD::ADValueTraits<CHAInfo> : KezAD::ADValueTraitsBase<CHAInfo>
{
    static std::wstring& GetText(std::wstring& out, const CHAInfo& v) { return v.GetText(out); }
};
