#pragma once

#include "base/utilities/RegistryUtility.h"

// Installation data of the program and of the other components on the machine: keys
// below HKEY_LOCAL_MACHINE.
class CRegistryUtilityLM : public CRegistryUtility
{
public:
    explicit CRegistryUtilityLM(const std::wstring& subKey);
    ~CRegistryUtilityLM() override;
};
