#pragma once

#include "base/platform/win/Locale.h"

#include <QLocale>

namespace kez::shell {

// The user's conventions of a Qt locale as the platform's locale record: separators,
// grouping, and the date and time pictures in the platform's form ("tt" for the AM/PM
// marker).
kez::win::LocaleRecord LocaleRecordFromQLocale(const QLocale& locale);

// Hands the system locale's record to the platform, before anything formats a date.
void HandOverSystemLocale();

} // namespace kez::shell
