#pragma once

// The look of the main window: "\options\general\look".

#include "base/options/OptionsRegistryBased.h"

class COptionsGeneralLook : public COptionsRegistryBased
{
public:
    // 1 to 11; the application replaces any other stored value by the default.
    static constexpr unsigned int idVisualStyle = 1;
    static constexpr unsigned int idDockedTabColors = 2;

    explicit COptionsGeneralLook(HKEY rootKey);
    ~COptionsGeneralLook() override;
};
