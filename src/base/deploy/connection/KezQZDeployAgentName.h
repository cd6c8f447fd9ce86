#pragma once

#include "base/options/DynamicCastEnabler.h"

#include <string>

// A deploy agent's name as the agent search and the agent check keep it: always upper case,
// so that names that differ only in case name the same agent. The key of the agent registry.
class CKezQZDeployAgentName : public CDynamicCastEnabler
{
public:
    CKezQZDeployAgentName() = default;
    explicit CKezQZDeployAgentName(const std::wstring& name);
    ~CKezQZDeployAgentName() override;

    // Stores the name in upper case.
    void SetName(const std::wstring& name);
    const std::wstring& GetName() const { return m_strName; }

    friend bool operator<(const CKezQZDeployAgentName& left, const CKezQZDeployAgentName& right)
    {
        return left.m_strName < right.m_strName;
    }
    friend bool operator==(const CKezQZDeployAgentName& left, const CKezQZDeployAgentName& right)
    {
        return left.m_strName == right.m_strName;
    }

private:
    std::wstring m_strName;
};
