#include "base/options/OptionsGeneralLogin.h"

#include "base/utilities/PasswordScrambler.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>

namespace {

constexpr char g_szUnprotectedMarker[] = "kez-qz-manager:auto-login unprotected";
static_assert(sizeof(g_szUnprotectedMarker) - 1 == 37, "the stored marker is 37 characters long");

// Whether a stored text holds the marker. Only the older scrambled form and plain text
// can: the marker was never encrypted, and a password encrypted under the user's key is
// not opened just to be compared.
bool HoldsUnprotectedMarker(const std::string& stored)
{
    std::string text;
    if (PasswordScrambler::IsLegacyForm(stored.c_str())) {
        PasswordScrambler::FromLegacyStoredForm(stored.c_str(), PasswordScrambler::GetDefaultSchedule(), text);
    } else if (!PasswordScrambler::IsScrambled(stored.c_str())) {
        text = stored.substr(0, PasswordScrambler::g_nBlockSize - 1);
    }
    const bool marker = text == COptionsGeneralLogin::GetUnprotectedMarkerText();
    std::fill(text.begin(), text.end(), '\0');
    return marker;
}

} // namespace

COptionsGeneralLogin::COptionsGeneralLogin()
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\general\\login", HKEY_CURRENT_USER)
{
    AddOption<unsigned short>(idPortTCP, L"PortTCP", 19396);
    AddOption<bool>(idAutoLoginEnable, L"AutoLoginEnable", false);
    AddOption<std::wstring>(idAutoLoginPassword, L"AutoLoginPassword", std::wstring());
    AddOption<bool>(idAutoLoginConfirm, L"AutoLoginConfirm", false);
    AddOption<bool>(idAutoLoginCheckAvailability, L"AutoLoginCheckAvailability", true);
    AddOption<bool>(idEnableAutoLoginAnytime, L"EnableAutoLoginAnytime", false);
    AddOption<bool>(idEnableLogoffAll, L"EnableLogoffAll", false);
    AddOption<bool>(idIP2Hostname, L"IP2Hostname", false);
}

COptionsGeneralLogin::~COptionsGeneralLogin() = default;

const std::wstring& COptionsGeneralLogin::GetNoPasswordValue()
{
    static const std::wstring value = kez::utils::NarrowToWide(PasswordScrambler::GetNoPasswordValue());
    return value;
}

const std::string& COptionsGeneralLogin::GetUnprotectedMarkerText()
{
    static const std::string text = g_szUnprotectedMarker;
    return text;
}

bool COptionsGeneralLogin::Load()
{
    const bool result = COptionsRegistryBased::Load();
    const std::wstring& stored = GetOptionString(idAutoLoginPassword);
    if (stored.empty() || !HoldsUnprotectedMarker(kez::utils::ToUtf8(stored)))
        return result;
    SetOptionValue<std::wstring>(idAutoLoginPassword, GetNoPasswordValue());
    if (const AD<COption<std::wstring>>* holder = GetColumnHolder<COption<std::wstring>>(idAutoLoginPassword))
        GetRegistry().WriteString(holder->Get()->GetValueName(), GetNoPasswordValue(), false, false);
    return result;
}

bool COptionsGeneralLogin::IsAutoLoginPasswordSet() const
{
    return GetOptionString(idAutoLoginPassword) != GetNoPasswordValue();
}

bool COptionsGeneralLogin::IsAutoLoginPasswordValid() const
{
    const std::wstring& stored = GetOptionString(idAutoLoginPassword);
    return stored == GetNoPasswordValue() || PasswordScrambler::IsScrambled(kez::utils::ToUtf8(stored).c_str());
}

void COptionsGeneralLogin::DisableAutoLogin()
{
    SetOptionValue<std::wstring>(idAutoLoginPassword, std::wstring());
    SetOptionValue<bool>(idAutoLoginEnable, false);
}

void COptionsGeneralLogin::ResetAutoLoginPassword()
{
    SetOptionValue<std::wstring>(idAutoLoginPassword, GetNoPasswordValue());
}
