#include "base/abstractdata/HAInfo.h"

const wchar_t* CHAInfo::GetStatusText(std::uint32_t status)
{
    switch (status) {
    case eStatusNone:
        return L" (status: none!)";
    case eStatusUnknown:
        return L" (status: unknown!)";
    case eStatusConnected:
        return L" (connected)";
    case eStatusDisconnected:
        return L" (disconnected)";
    default:
        return L" (status: undefined!)";
    }
}

std::wstring& CHAInfo::GetText(std::wstring& out) const
{
    switch (m_uiMode) {
    case eModeNone:
        out.clear();
        break;
    case eModeHasPartner:
        out = L"Has '" + m_strPartnerName + L"' as HA Partner" + GetStatusText(m_uiStatus);
        break;
    case eModeIsPartner:
        out = L"Is HA Partner of '" + m_strPartnerName + L"'" + GetStatusText(m_uiStatus);
        break;
    default:
        out = L"Invalid Mode!";
        break;
    }
    return out;
}
