#include "gui/addons/VAddOnsPropertiesField.h"

#include "base/platform/dbcommon/VQZTemplateEntry.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/ADTexterDataAddOnEntryDefaultValue.h"
#include "gui/addons/AddOnCodeTexts.h"
#include "gui/addons/AddOnsDialogTexts.h"

#include <cstdint>

namespace {

constexpr SPropertyText kFieldDisplayTexts[] = {
    {CVAddOnsPropertiesField::eKeyUUID, L"UUID"},          {CVAddOnsPropertiesField::eKeyName, L"Name"},
    {CVAddOnsPropertiesField::eKeyDataType, L"Data type"}, {CVAddOnsPropertiesField::eKeyIsMandatory, L"Mandatory?"},
    {CVAddOnsPropertiesField::eKeyDefault, L"Default"},    {CVAddOnsPropertiesField::eKeyInfo, L"Info"},
};

} // namespace

CVAddOnsPropertiesField::CVAddOnsPropertiesField()
{
    AddProperty(eKeyUUID, L"UUID", CUUID());
    AddProperty(eKeyName, L"Name", std::wstring(L"Unknown"));
    AddProperty(eKeyDataType, L"DataType", std::wstring());
    AddProperty(eKeyIsMandatory, L"IsMandatory", false);
    AddProperty(eKeyDefault, L"Default", std::wstring());
    AddProperty(eKeyInfo, L"Info", std::wstring());
    for (const SPropertyText& entry : kFieldDisplayTexts)
        RegisterDisplayText(entry.key, entry.text);
}

CVAddOnsPropertiesField::~CVAddOnsPropertiesField() = default;

namespace kez::addons {

CVAddOnsPropertiesField* FillEntryProperties(CVAddOnsPropertiesField* properties, const CVQZTemplateEntry& entry)
{
    if (!properties)
        return nullptr;
    const int dataType = entry.GetType();
    properties->SetValue(CVAddOnsPropertiesField::eKeyName, kez::utils::Utf8ToWide(entry.GetName()));
    properties->SetValue(CVAddOnsPropertiesField::eKeyDataType, GetDataTypeText(dataType));
    properties->SetValue(CVAddOnsPropertiesField::eKeyUUID, entry.GetID());
    properties->SetValue(CVAddOnsPropertiesField::eKeyIsMandatory, entry.GetIsMandatory());
    properties->SetValue(
        CVAddOnsPropertiesField::eKeyDefault,
        ADTexterDataAddOnEntryDefaultValue::GetDefaultText(static_cast<std::uint16_t>(dataType),
                                                           kez::utils::Utf8ToWide(entry.GetDefaultUninterpreted())));
    properties->SetValue(CVAddOnsPropertiesField::eKeyInfo, kez::utils::Utf8ToWide(entry.GetComment()));
    return properties;
}

} // namespace kez::addons
