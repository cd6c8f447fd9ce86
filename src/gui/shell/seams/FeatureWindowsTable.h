#pragma once

// The feature windows as a table of openers by menu command: each window's subsystem adds
// the commands it opens at start-up; a command without an opener stays unavailable.

#include "gui/shell/seams/FeatureWindows.h"

#include <functional>
#include <map>

namespace kez::shell {

class CFeatureWindowsTable : public IFeatureWindows
{
public:
    using Opener = std::function<bool(const SFeatureWindowRequest&)>;

    // Sets the command's opener (a later one replaces an earlier one); an empty opener removes it.
    void Set(UINT command, Opener opener);
    void Clear() { m_openers.clear(); }

    bool IsAvailable(UINT command) override;
    bool Display(const SFeatureWindowRequest& request) override;

private:
    std::map<UINT, Opener> m_openers;
};

} // namespace kez::shell
