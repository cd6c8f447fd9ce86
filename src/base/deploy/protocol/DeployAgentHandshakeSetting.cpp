#include "base/deploy/protocol/DeployAgentHandshakeSetting.h"

#include "base/platform/win/HexDigits.h"
#include "base/utilities/RegistryUtilityLM.h"
#include "base/utilities/TextConversion.h"

#include <initializer_list>
#include <limits>
#include <utility>

namespace {

// True when text, read from position, holds hexadecimal groups of the given sizes, each
// followed by a hyphen except where trailingHyphen is false for the last.
bool HasHexGroups(const std::string& text, std::size_t position, std::initializer_list<std::size_t> groups,
                  bool trailingHyphen)
{
    std::size_t index = 0;
    for (const std::size_t size : groups) {
        for (std::size_t i = 0; i < size; ++i, ++position) {
            if (position >= text.size() || kez::win::HexDigitValue(text[position]) < 0)
                return false;
        }
        const bool last = ++index == groups.size();
        if (!last || trailingHyphen) {
            if (position >= text.size() || text[position] != '-')
                return false;
            ++position;
        }
    }
    return position == text.size();
}

bool ParseVariant(const std::wstring& text, std::uint32_t& value)
{
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t number = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        number = number * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    if (number > std::numeric_limits<std::uint32_t>::max())
        return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

void ReadFixedText(CRegistryUtilityLM& registry, const wchar_t* name, bool (*isValid)(const std::string&),
                   std::string& value)
{
    const std::wstring& text = registry.GetString(name, L"", false, false, true);
    // The texts are plain ASCII; anything else cannot be in either form.
    const std::string narrow = kez::utils::ToUtf8(text);
    if (isValid(narrow))
        value = narrow;
}

void ReadVariant(CRegistryUtilityLM& registry, const wchar_t* name, std::uint32_t& value)
{
    ParseVariant(registry.GetString(name, L"", false, false, true), value);
}

} // namespace

bool IsHandshakeFixedTextA(const std::string& text)
{
    return HasHexGroups(text, 0, {8, 4, 4, 16}, true);
}

bool IsHandshakeFixedTextB(const std::string& text)
{
    return !text.empty() && text[0] == '-' && HasHexGroups(text, 1, {8, 4, 4, 4, 12}, false);
}

SDeployAgentHandshakeSetting LoadDeployAgentHandshakeSetting()
{
    SDeployAgentHandshakeSetting setting;
    CRegistryUtilityLM registry(kDeployAgentHandshakeKey);
    ReadFixedText(registry, kDeployAgentHandshakeFixedTextAValue, IsHandshakeFixedTextA, setting.fixedTextA);
    ReadFixedText(registry, kDeployAgentHandshakeFixedTextBValue, IsHandshakeFixedTextB, setting.fixedTextB);
    ReadVariant(registry, kDeployAgentHandshakeVariant1Value, setting.variant1);
    ReadVariant(registry, kDeployAgentHandshakeVariant2Value, setting.variant2);
    ReadVariant(registry, kDeployAgentHandshakeVariant3Value, setting.variant3);
    return setting;
}

bool StoreDeployAgentHandshakeSetting(const SDeployAgentHandshakeSetting& setting)
{
    CRegistryUtilityLM registry(kDeployAgentHandshakeKey);
    bool stored = registry.WriteString(kDeployAgentHandshakeFixedTextAValue, kez::utils::FromUtf8(setting.fixedTextA),
                                       false, false);
    stored = registry.WriteString(kDeployAgentHandshakeFixedTextBValue, kez::utils::FromUtf8(setting.fixedTextB), false,
                                  false) &&
             stored;
    const std::pair<const wchar_t*, std::uint32_t> variants[] = {
        {kDeployAgentHandshakeVariant1Value, setting.variant1},
        {kDeployAgentHandshakeVariant2Value, setting.variant2},
        {kDeployAgentHandshakeVariant3Value, setting.variant3},
    };
    for (const auto& [name, value] : variants)
        stored = registry.WriteString(name, std::to_wstring(value), false, false) && stored;
    return stored;
}
