#include "gui/serverdiff/ServerDiffDefs.h"

namespace kez::serverdiff {

const CRuntimeClass* GetKindFrameClass(std::uint32_t kind)
{
    switch (kind) {
    default:
        return nullptr;
    }
}

} // namespace kez::serverdiff
