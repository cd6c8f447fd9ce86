#include "base/utilities/RegistryUtilityLM.h"

CRegistryUtilityLM::CRegistryUtilityLM(const std::wstring& subKey) : CRegistryUtility(subKey, HKEY_LOCAL_MACHINE) {}

CRegistryUtilityLM::~CRegistryUtilityLM() = default;
