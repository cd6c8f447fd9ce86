#pragma once

// The read-only properties of one entry (field) of an add-on template, for display: six
// properties, keys 0 to 5 in display order. Filled from the entry by FillEntryProperties.

#include "gui/addons/Properties.h"

class CVQZTemplateEntry;

class CVAddOnsPropertiesField : public CProperties<CVAddOnsPropertiesField>
{
public:
    enum EKey : unsigned
    {
        eKeyUUID = 0,
        eKeyName = 1,
        eKeyDataType = 2,
        eKeyIsMandatory = 3,
        eKeyDefault = 4,
        eKeyInfo = 5,
    };

    CVAddOnsPropertiesField();
    CVAddOnsPropertiesField(const CVAddOnsPropertiesField&) = default;
    CVAddOnsPropertiesField& operator=(const CVAddOnsPropertiesField&) = default;
    ~CVAddOnsPropertiesField() override;

    CRow* CreateNew() const override { return new CVAddOnsPropertiesField(); }
    CRow* Clone() const override { return new CVAddOnsPropertiesField(*this); }
};

namespace kez::addons {

// Sets the entry's values into the properties and answers them; null without properties.
CVAddOnsPropertiesField* FillEntryProperties(CVAddOnsPropertiesField* properties, const CVQZTemplateEntry& entry);

} // namespace kez::addons
