#pragma once

#include "base/platform/dbcommon/VQZTemplateDataT.h"
#include "base/platform/dbcommon/VQZTemplateEntry.h"

// The entries of an add-on template, in order: an entry whose sub-entries are the template's
// entries. Add-on values pair with these entries by position.
class CVQZTemplateData : public CVQZTemplateDataT<CVQZTemplateEntry>
{
public:
    CVQZTemplateData() = default;
    // Data over an entry's own fields (its sub-entries are not taken over).
    explicit CVQZTemplateData(const CVQZTemplateEntryBase& own);
};
