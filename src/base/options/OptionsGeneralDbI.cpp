#include "base/options/OptionsGeneralDbI.h"

#include "base/utilities/RegistryAccess.h"

COptionsGeneralDbI::COptionsGeneralDbI()
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\general\\dbi", HKEY_CURRENT_USER)
{
}

COptionsGeneralDbI::~COptionsGeneralDbI() = default;
