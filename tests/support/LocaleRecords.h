#pragma once

#include "base/platform/win/Locale.h"

namespace kez::test {

// German conventions: comma decimals, dot grouping, day-first dates, 24-hour time.
inline kez::win::LocaleRecord GermanLocale()
{
    kez::win::LocaleRecord record;
    record.decimalSeparator = L",";
    record.thousandSeparator = L".";
    record.grouping = L"3;0";
    record.shortDate = L"dd.MM.yyyy";
    record.longDate = L"dddd, d. MMMM yyyy";
    record.timeFormat = L"HH:mm:ss";
    return record;
}

} // namespace kez::test
