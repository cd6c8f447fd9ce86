#include "base/options/OptionsGeneralDDC.h"

#include "base/utilities/RegistryAccess.h"

COptionsGeneralDDC::COptionsGeneralDDC(HKEY rootKey)
    : COptionsRegistryBased(GetRegistryRootKeyPath() + L"\\options\\general\\ddc", rootKey)
{
    AddOption<int>(idDefaultCopyMode, L"DefaultCopyMode", 2);
    AddOption<bool>(idDefaultUseOverwrite, L"DefaultUseOverwrite", true);
    AddOption<bool>(idDefaultUseOverwriteReferences, L"DefaultUseOverwriteReferences", true);
    AddOption<bool>(idDefaultUseSourceOwner, L"DefaultUseSourceOwner", true);
    AddOption<bool>(idDefaultMultiServerProcessingServersFiles, L"DefaultMultiServerProcessingServersFiles", true);
    AddOption<bool>(idDefaultOverwriteCreationDate, L"DefaultOverwriteCreationDate", false);
    AddOption<bool>(idDefaultOverwriteModificationDate, L"DefaultOverwriteModificationDate", false);
}

COptionsGeneralDDC::~COptionsGeneralDDC() = default;
