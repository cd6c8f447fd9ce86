#pragma once

#include "base/platform/win/WinTypes.h"

#include <string>

// Date values of add-ons are stored as UTC texts "YYYY-MM-DDThh:mm:ssZ" and shown in local time.

// The local time of a stored text. The result is zeroed first; false (and the result left zero)
// when the text does not begin with the six fields, when a field is out of its range, or when
// the time has no local form. Day of week and milliseconds stay 0.
bool ParseIsoDateTime(const std::string& text, SYSTEMTIME& local);

// The stored text of a local time (day of week and milliseconds ignored); false when the fields
// are out of range or the time has no UTC form the text can hold.
bool FormatIsoDateTime(const SYSTEMTIME& local, std::wstring& text);
