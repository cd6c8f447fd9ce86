#pragma once

// Defaults of the direct copy between servers: "\options\general\ddc".

#include "base/options/OptionsRegistryBased.h"

class COptionsGeneralDDC : public COptionsRegistryBased
{
public:
    // 1 copy to the target folder only, 2 rebuild the original structure, 3 rebuild the
    // structure under the target folder.
    static constexpr unsigned int idDefaultCopyMode = 1;
    static constexpr unsigned int idDefaultUseOverwrite = 2;
    static constexpr unsigned int idDefaultUseOverwriteReferences = 3;
    static constexpr unsigned int idDefaultUseSourceOwner = 4;
    // true: all files to one server, then the next; false: one file to all servers.
    static constexpr unsigned int idDefaultMultiServerProcessingServersFiles = 5;
    static constexpr unsigned int idDefaultOverwriteCreationDate = 6;
    static constexpr unsigned int idDefaultOverwriteModificationDate = 7;

    explicit COptionsGeneralDDC(HKEY rootKey);
    ~COptionsGeneralDDC() override;
};
