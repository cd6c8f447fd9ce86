#pragma once

// Reserved for client-library settings: "\options\general\dbi", always in the current
// user's tree. It holds no options, so loading and writing touch no value.

#include "base/options/OptionsRegistryBased.h"

class COptionsGeneralDbI : public COptionsRegistryBased
{
public:
    COptionsGeneralDbI();
    ~COptionsGeneralDbI() override;
};
