/*
 * Registers the two look options with their value names, types and defaults; the path is fixed,
 * the root key the caller's.
 */
#include "base/options/OptionsGeneralLook.h"

#include "base/utilities/RegistryAccess.h"

COptionsGeneralLook::COptionsGeneralLook(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\general\\look", rootKey)
{
    AddOption<unsigned char>(idVisualStyle, L"VisualStyle", 5);
    AddOption<bool>(idDockedTabColors, L"DockedTabColors", false);
}

COptionsGeneralLook::~COptionsGeneralLook() = default;
