#pragma once

#include "base/platform/dbcommon/VQZAddonEntry.h"

class CVQZTemplateData;

// The values of one add-on: an entry whose sub-entries are the add-on's entries.
class CVQZAddonData : public CVQZAddonEntry
{
public:
    CVQZAddonData() = default;
    // One empty value for each entry of the template's data, in its order.
    explicit CVQZAddonData(const CVQZTemplateData& data);
};
