#include "options/OptionsGeneralDbI.h"

#include "utilities/RegistryAccess.h"

COptionsGeneralDbI::COptionsGeneralDbI()
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\general\\dbi", HKEY_CURRENT_USER)
{
}

COptionsGeneralDbI::~COptionsGeneralDbI() = default;
