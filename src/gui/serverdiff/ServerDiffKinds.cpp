#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/files/ServerDiffFilesFrame.h"

namespace kez::serverdiff {

const CRuntimeClass* GetKindFrameClass(std::uint32_t kind)
{
    switch (kind) {
    case eKindFiles:
        return RUNTIME_CLASS(CServerDiffFilesFrame);
    default:
        return nullptr;
    }
}

} // namespace kez::serverdiff
