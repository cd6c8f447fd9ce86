/*
 * Maps a kind index of the server diff window to the runtime class of the frame for its tab. The
 * indexes equal the tab indexes, so a new kind needs its enum value and its case here to agree
 * with the tab order.
 */
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/files/ServerDiffFilesFrame.h"
#include "gui/serverdiff/folders/ServerDiffFoldersFrame.h"
#include "gui/serverdiff/keywords/ServerDiffKeywordsFrame.h"
#include "gui/serverdiff/tables/ServerDiffKezVRStudioSetupsFrame.h"
#include "gui/serverdiff/tables/ServerDiffSysAddOnTemplatesFrame.h"
#include "gui/serverdiff/tables/ServerDiffSysAddOnsFrame.h"
#include "gui/serverdiff/tables/ServerDiffTasksFrame.h"
#include "gui/serverdiff/usersettings/ServerDiffKezUserSettingsFrame.h"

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
    case eKindDeployTasks:
        return RUNTIME_CLASS(CServerDiffTasksFrame);
    case eKindUserSettings:
        return RUNTIME_CLASS(CServerDiffKezUserSettingsFrame);
    case eKindVRStudioSetups:
        return RUNTIME_CLASS(CServerDiffKezVRStudioSetupsFrame);
    case eKindAddOnTemplates:
        return RUNTIME_CLASS(CServerDiffSysAddOnTemplatesFrame);
    case eKindAssignedAddOns:
        return RUNTIME_CLASS(CServerDiffSysAddOnsFrame);
    // Both eKindCount (8) and kAllKinds (0xFFFFFFFF) end up here, as neither names a single tab;
    // check for null before creating a frame.
    default:
        return nullptr;
    }
}

} // namespace kez::serverdiff
