#pragma once

#include "base/utilities/RegistryUtility.h"

// The program's settings: keys below HKEY_CURRENT_USER.
class CRegistryUtilityCU : public CRegistryUtility
{
public:
    explicit CRegistryUtilityCU(const std::wstring& subKey);
    ~CRegistryUtilityCU() override;
};
