#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/files/ServerDiffFilesFrame.h"
#include "gui/serverdiff/folders/ServerDiffFoldersFrame.h"
#include "gui/serverdiff/keywords/ServerDiffKeywordsFrame.h"

namespace kez::serverdiff {

const CRuntimeClass* GetKindFrameClass(std::uint32_t kind)
{
    switch (kind) {
    case eKindFiles:
        return RUNTIME_CLASS(CServerDiffFilesFrame);
    case eKindFolders:
        return RUNTIME_CLASS(CServerDiffFoldersFrame);
    case eKindKeywords:
        return RUNTIME_CLASS(CServerDiffKeywordsFrame);
    default:
        return nullptr;
    }
}

} // namespace kez::serverdiff
