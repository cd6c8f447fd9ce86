#include "base/platform/kezdbi/VQZAddonDefault.h"

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBUser.h"

namespace NVQZAddons {

std::string InterpretDefault(const CVQZTemplateEntryBase& entry, const std::string& userName, std::int64_t now)
{
    switch (entry.GetDefaultKind()) {
    case eDefaultNone:
        return {};
    case eDefaultCurrentUser:
        return userName;
    case eDefaultCurrentDateTime: {
        std::string text;
        return CVQZAddonXML::FormatDateTime(CTimeVQZA(now), text) ? text : std::string();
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
