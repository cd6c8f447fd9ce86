#include "gui/controls/DateTimePickerTimes.h"

#include "base/utilities/FormatUtilities.h"
#include "base/utilities/LocaleInfo.h"
#include "gui/platform/ui/DateTimeCtrl.h"

namespace kez::controls {

std::wstring DateTimePickerFormat()
{
    const CLocaleInfo* locale = CLocaleInfo::GetInstance();
    if (!locale)
        return L"M'/'d'/'yyyy h':'mm':'ss tt";
    return locale->GetShortDatePattern() + L" " + locale->GetTimePattern();
}

std::optional<std::int64_t> TimeOfPicker(const CDateTimeCtrl& picker)
{
    SYSTEMTIME picked{};
    if (picker.GetTime(&picked) != GDT_VALID)
        return std::nullopt;
    return KezUtilities::TimeOfLocalSystemTime(picked);
}

} // namespace kez::controls
