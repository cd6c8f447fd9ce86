#include "base/utilities/RegistryUtilityCU.h"

CRegistryUtilityCU::CRegistryUtilityCU(const std::wstring& subKey) : CRegistryUtility(subKey, HKEY_CURRENT_USER) {}

CRegistryUtilityCU::~CRegistryUtilityCU() = default;
