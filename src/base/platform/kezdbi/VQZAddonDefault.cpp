#include "base/platform/kezdbi/VQZAddonDefault.h"

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBUser.h"
#include "base/platform/kezdbi/VQZAddonEnums.h"

#include <cstdio>
#include <ctime>

namespace NVQZAddons {

std::string InterpretDefault(const CVQZTemplateEntryBase& entry, const std::string& userName, std::int64_t now)
{
    switch (entry.GetDefaultKind()) {
    case eDefaultNone:
        return {};
    case eDefaultCurrentUser:
        return userName;
    case eDefaultCurrentDateTime: {
        const auto time = static_cast<std::time_t>(now);
        std::tm utc{};
        if (!gmtime_r(&time, &utc) || utc.tm_year + 1900 < 0 || utc.tm_year + 1900 > 9999)
            return {};
        char text[32];
        std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                      utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
        return text;
    }
    case eDefaultValue:
        break;
    }
    return entry.GetDefaultUninterpreted();
}

std::string GetDefault(const CVQZTemplateEntryBase& entry, const CKezDbI* connection, const CUUID& /*objectId*/)
{
    std::string userName;
    if (connection && entry.GetDefaultKind() == eDefaultCurrentUser)
        userName = connection->GetUser().GetName();
    return InterpretDefault(entry, userName, CTimeVQZA::Now().GetTime());
}

} // namespace NVQZAddons
