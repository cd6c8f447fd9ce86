#include "base/archives/ArchivePropertiesTexts.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"

#include <cwchar>

namespace KezArchiveTexts {

std::wstring SizeText(std::uint64_t bytes)
{
    return KezUtilities::FormatByteSize(static_cast<std::int64_t>(bytes)) + L" (" + KezUtilities::FormatNumber(bytes) +
           L" bytes)";
}

std::wstring DateText(std::int64_t seconds)
{
    static const ADTexterDataLocaleDateTime texter(/*withSeconds=*/true, /*dateForm=*/false, /*timeFirst=*/false, L" ",
                                                   L"", L"N/A", /*withMinutes=*/true, /*useUserDatePattern=*/true,
                                                   /*useUserTimePattern=*/true);
    std::wstring text;
    return texter.GetText(text, CTimeVQZA(seconds));
}

std::wstring AppIdText(std::uint64_t identifier, bool withHalves)
{
    if (identifier == 0)
        return L"N/A";
    wchar_t text[64];
    if (withHalves)
        std::swprintf(text, 64, L"0x%llX 0x%X:0x%X", static_cast<unsigned long long>(identifier),
                      static_cast<unsigned>(identifier & 0xFFFFFFFFu), static_cast<unsigned>(identifier >> 32));
    else
        std::swprintf(text, 64, L"0x%llX", static_cast<unsigned long long>(identifier));
    return text;
}

std::wstring VersionText(const DBVERSION& version, const wchar_t* emptyText)
{
    if (emptyText != nullptr && version.IsEmpty())
        return emptyText;
    return kez::utils::Utf8ToWide(version.ToString(true));
}

} // namespace KezArchiveTexts
