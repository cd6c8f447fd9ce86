#pragma once

#include "base/platform/dbcommon/VQZTemplateDataT.h"
#include "base/platform/dbcommon/VQZTemplateEntryBase.h"

// One entry of an add-on template with its sub-entries: the proposals of a String or Number
// entry, or the two file sub-entries of an XML entry (see CVQZAddonTokens).
class CVQZTemplateEntry : public CVQZTemplateDataT<CVQZTemplateEntryBase>
{
public:
    CVQZTemplateEntry() = default;
    explicit CVQZTemplateEntry(const CVQZTemplateEntryBase& own);
    CVQZTemplateEntry(const CVQZTemplateDataT<CVQZTemplateEntryBase>& data);

    // Replaces the sub-entries by "File Title:" and "File Extension:" (String entries with the
    // fixed identifiers), which an XML entry carries.
    void SetXMLFileSubEntries();
    // Whether the sub-entries are exactly those two, in that order.
    bool HasXMLFileSubEntries() const noexcept;
};
