#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/usersettings/ServerDiffKezUserSettingsFrame.h"

namespace kez::serverdiff {

const CRuntimeClass* GetKindFrameClass(std::uint32_t kind)
{
    switch (kind) {
    case eKindUserSettings:
        return RUNTIME_CLASS(CServerDiffKezUserSettingsFrame);
    default:
        return nullptr;
    }
}

} // namespace kez::serverdiff
