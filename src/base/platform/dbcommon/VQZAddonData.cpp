/*
 * Turns each template entry into an empty value by way of CVQZAddonEntry's converting constructor.
 */
#include "base/platform/dbcommon/VQZAddonData.h"

#include "base/platform/dbcommon/VQZTemplateData.h"

CVQZAddonData::CVQZAddonData(const CVQZTemplateData& data)
{
    for (const CVQZTemplateEntry& entry : data.GetSubEntries())
        AddSubEntry(CVQZAddonEntry(entry));
}
