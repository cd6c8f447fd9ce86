#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZTemplateEntryBase.h"

#include <cstdint>
#include <string>

class CKezDbI;

namespace NVQZAddons {

// The value an entry's default stands for when a value is made: the name of the user logged in
// for the current-user token, the time given as a UTC text "YYYY-MM-DDThh:mm:ssZ" for the
// date-time token, the stored text for any other default, empty for none. A time the calendar
// cannot hold gives an empty text.
std::string InterpretDefault(const CVQZTemplateEntryBase& entry, const std::string& userName, std::int64_t now);

// The same for the user of the connection (none: no user name) and the current time. The object
// does not change the answer; it names the object the value is made for.
std::string GetDefault(const CVQZTemplateEntryBase& entry, const CKezDbI* connection, const CUUID& objectId);

} // namespace NVQZAddons
