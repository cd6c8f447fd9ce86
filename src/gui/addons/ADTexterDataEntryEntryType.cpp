#include "gui/addons/ADTexterDataEntryEntryType.h"

#include "base/platform/dbcommon/VQZAddonEnums.h"

const wchar_t* ADTexterDataEntryEntryType::GetEntryTypeText(unsigned char entryType)
{
    switch (entryType) {
    case NVQZAddons::eDataEntryTypeNormal:
        return L"Normal";
    case NVQZAddons::eDataEntryTypeList:
        return L"List";
    case NVQZAddons::eDataEntryTypeInvalid:
        return L"Invalid";
    default:
        return L"Undefined";
    }
}
