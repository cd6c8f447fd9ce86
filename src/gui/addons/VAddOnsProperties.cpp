#include "gui/addons/VAddOnsProperties.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ServerObjectKeys.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/AddOnCodeTexts.h"
#include "gui/addons/AddOnsDialogTexts.h"

namespace {

constexpr SPropertyText kAddOnDisplayTexts[] = {
    {CVAddOnsProperties::eKeyUUID, L"UUID"},
    {CVAddOnsProperties::eKeyName, L"Name"},
    {CVAddOnsProperties::eKeyType, L"Type"},
    {CVAddOnsProperties::eKeyStage, L"Stage"},
    {CVAddOnsProperties::eKeySortID, L"SortID"},
    {CVAddOnsProperties::eKeyTransferViaDDC, L"Transfer via DDC?"},
    {CVAddOnsProperties::eKeyTransferViaArchiving, L"Transfer via archiving?"},
    {CVAddOnsProperties::eKeyInfo, L"Info"},
    {CVAddOnsProperties::eKeyModifiedAt, L"Modified at"},
    {CVAddOnsProperties::eKeyModifiedBy, L"Modified by"},
};

} // namespace

CVAddOnsProperties::CVAddOnsProperties()
{
    AddProperty(eKeyUUID, L"UUID", CUUID());
    AddProperty(eKeyName, L"Name", std::wstring(L"Unknown"));
    AddProperty(eKeyType, L"Type", std::wstring());
    AddProperty(eKeyStage, L"Stage", std::wstring());
    AddProperty(eKeySortID, L"SortId", 0);
    AddProperty(eKeyTransferViaDDC, L"AllowTransferViaDDC", false);
    AddProperty(eKeyTransferViaArchiving, L"AllowTransferViaArchiving", false);
    AddProperty(eKeyInfo, L"Info", std::wstring());
    AddProperty(eKeyModifiedAt, L"ModifiedAt", std::wstring());
    AddProperty(eKeyModifiedBy, L"ModifiedBy", std::wstring());
    for (const SPropertyText& entry : kAddOnDisplayTexts)
        RegisterDisplayText(entry.key, entry.text);
}

CVAddOnsProperties::~CVAddOnsProperties() = default;

namespace kez::addons {

std::wstring GetModifiedAtText(const CTimeVQZA& time)
{
    const ADTexterDataLocaleDateTime texter(true, true, false, L" ", L"", L"N/A", true, false, false);
    std::wstring text;
    texter.GetText(text, time);
    return text;
}

std::wstring GetModifiedByText(std::uint16_t serverId, std::int16_t userId)
{
    if (userId == 0)
        return {};
    const ADpMT<std::wstring>* name =
        CVQZServersData::GetpUserName(serverId, CVRowDbUserPrimaryKey(static_cast<unsigned short>(userId)));
    if (!name)
        return L"Unknown user";
    std::wstring text;
    KezAD::GetText(name, text);
    return text;
}

CVAddOnsProperties* FillTemplateProperties(CVAddOnsProperties* properties, const CVQZTemplate& addOnTemplate,
                                           std::uint16_t serverId)
{
    if (!properties)
        return nullptr;
    const CVQZTemplateValues& values = addOnTemplate.GetValues();
    properties->SetValue(CVAddOnsProperties::eKeyName, kez::utils::Utf8ToWide(values.GetName()));
    properties->SetValue(CVAddOnsProperties::eKeyUUID, values.GetID());
    properties->SetValue(CVAddOnsProperties::eKeyType, GetTemplateTypeText(values.GetType()));
    properties->SetValue(CVAddOnsProperties::eKeyStage, GetStageText(values.GetStage()));
    properties->SetValue(CVAddOnsProperties::eKeySortID, values.GetSortID());
    properties->SetValue(CVAddOnsProperties::eKeyTransferViaDDC, values.GetTransferByDDC());
    properties->SetValue(CVAddOnsProperties::eKeyTransferViaArchiving, values.GetTransferByArchive());
    properties->SetValue(CVAddOnsProperties::eKeyModifiedAt, GetModifiedAtText(values.GetModifiedAt()));
    properties->SetValue(CVAddOnsProperties::eKeyModifiedBy, GetModifiedByText(serverId, values.GetModifiedBy()));
    properties->SetValue(CVAddOnsProperties::eKeyInfo, kez::utils::Utf8ToWide(values.GetComment()));
    return properties;
}

} // namespace kez::addons
