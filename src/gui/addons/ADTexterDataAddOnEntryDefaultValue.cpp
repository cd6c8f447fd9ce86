#include "gui/addons/ADTexterDataAddOnEntryDefaultValue.h"

#include "base/abstractdata/TextWithUShort.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZAddonTokens.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"

const std::wstring& GetDisplayTextCurrentTime()
{
    static const std::wstring text = L"<current time>";
    return text;
}

const std::wstring& GetDisplayTextCurrentUser()
{
    static const std::wstring text = L"<current user>";
    return text;
}

std::wstring ADTexterDataAddOnEntryDefaultValue::GetDefaultText(std::uint16_t dataType, const std::wstring& stored)
{
    if (stored.empty())
        return {};
    switch (dataType) {
    case NVQZAddons::eDataTypeDate: {
        const std::string text = kez::utils::WideToUtf8(stored);
        if (text == CVQZAddonTokens::GetTokenDateTime())
            return GetDisplayTextCurrentTime();
        CTimeVQZA time;
        if (!CVQZAddonXML::ParseDateTime(text, time))
            return stored;
        return KezUtilities::FormatDateTime(time.GetTime(), /*withSeconds=*/true, /*shortDate=*/true,
                                            /*timeFirst=*/false, L" ", L"", L"N/A", /*withMinutes=*/true);
    }
    case NVQZAddons::eDataTypeString:
        if (kez::utils::WideToUtf8(stored) == CVQZAddonTokens::GetTokenCurrentUser())
            return GetDisplayTextCurrentUser();
        return stored;
    default:
        return stored;
    }
}

std::wstring& ADTexterDataAddOnEntryDefaultValue::GetText(std::wstring& out, const CTextWithUShort& value) const
{
    out = GetDefaultText(value.GetUShort(), value.GetText());
    return out;
}
