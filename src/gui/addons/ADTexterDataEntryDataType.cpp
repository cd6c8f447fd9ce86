#include "gui/addons/ADTexterDataEntryDataType.h"

#include "base/platform/dbcommon/VQZAddonEnums.h"

const wchar_t* ADTexterDataEntryDataType::GetTypeText(unsigned char type)
{
    switch (type) {
    case NVQZAddons::eDataTypeUnknown:
        return L"Unknown";
    case NVQZAddons::eDataTypeString:
        return L"String";
    case NVQZAddons::eDataTypeUUID:
        return L"UUID";
    case NVQZAddons::eDataTypeDate:
        return L"Date";
    case NVQZAddons::eDataTypeNumber:
        return L"Number";
    case NVQZAddons::eDataTypeXML:
        return L"XML";
    default:
        return L"Undefined";
    }
}
