#include "base/platform/kezdbi/FilePoolNames.h"

#include "base/platform/dbcommon/VDBConstants.h"

bool CFilePoolNames::IsValidName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    const std::string original = name;
    std::string checked = original;
    CVDBConstants::ValidateDbString(checked, CVDBConstants::eValidateName, '_');
    return checked == original;
}
