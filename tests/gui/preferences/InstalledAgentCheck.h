#pragma once

// A stand-in for the agents' UDP check, installed for its lifetime.

#include "gui/preferences/AgentCheck.h"

namespace kez::test {

class CInstalledAgentCheck : public kez::preferences::IAgentCheck
{
public:
    CInstalledAgentCheck() : m_previous(kez::preferences::SetAgentCheck(this)) {}
    ~CInstalledAgentCheck() override { kez::preferences::SetAgentCheck(m_previous); }
    CInstalledAgentCheck(const CInstalledAgentCheck&) = delete;
    CInstalledAgentCheck& operator=(const CInstalledAgentCheck&) = delete;

private:
    kez::preferences::IAgentCheck* m_previous;
};

} // namespace kez::test
