#include "gui/shell/seams/FeatureWindowsTable.h"

namespace kez::shell {

void CFeatureWindowsTable::Set(UINT command, Opener opener)
{
    if (opener)
        m_openers[command] = std::move(opener);
    else
        m_openers.erase(command);
}

bool CFeatureWindowsTable::IsAvailable(UINT command)
{
    return m_openers.count(command) != 0;
}

bool CFeatureWindowsTable::Display(const SFeatureWindowRequest& request)
{
    const auto found = m_openers.find(request.command);
    return found != m_openers.end() && found->second(request);
}

} // namespace kez::shell
