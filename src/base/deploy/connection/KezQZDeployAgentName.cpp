#include "base/deploy/connection/KezQZDeployAgentName.h"

#include <cwctype>

CKezQZDeployAgentName::CKezQZDeployAgentName(const std::wstring& name)
{
    SetName(name);
}

CKezQZDeployAgentName::~CKezQZDeployAgentName() = default;

void CKezQZDeployAgentName::SetName(const std::wstring& name)
{
    m_strName = name;
    for (wchar_t& c : m_strName)
        c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
}
