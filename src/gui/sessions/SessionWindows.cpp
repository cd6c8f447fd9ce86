#include "gui/sessions/SessionWindows.h"

#include "gui/shell/seams/FeatureWindowsTable.h"

namespace kez::sessions {

void AddSessionWindows(kez::shell::CFeatureWindowsTable& table)
{
    static_cast<void>(table);
}

} // namespace kez::sessions
