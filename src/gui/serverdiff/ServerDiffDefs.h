#pragma once

// What every part of the server diff window shares: the side handles, the kind indexes,
// the column offset of the right side, the colour of a difference and the window's id.

#include "base/platform/win/RuntimeClass.h"
#include "gui/platform/ui/ControlDefs.h"

#include <cstdint>

namespace kez::serverdiff {

// Side handles: 0 none; 1 to 254 a connected server; 256 the archive placeholder of the
// options pane; 257 and above an open archive.
constexpr std::uint16_t kNoSide = 0;
constexpr std::uint16_t kArchivePlaceholder = 256;
constexpr bool IsServerSide(std::uint16_t handle)
{
    return handle < kArchivePlaceholder;
}

// Kind indexes, equal to the tab indexes of the window.
enum EKind : std::uint32_t
{
    eKindFiles = 0,
    eKindFolders = 1,
    eKindKeywords = 2,
    eKindDeployTasks = 3,
    eKindUserSettings = 4,
    eKindVRStudioSetups = 5,
    eKindAddOnTemplates = 6,
    eKindAssignedAddOns = 7,
    eKindCount = 8,
};
constexpr std::uint32_t kAllKinds = 0xFFFFFFFF;

// The right list shows the right side's values under the left column ids plus this; column
// 1 holds the match key for both sides.
constexpr std::uint32_t kRightColumnOffset = 200;
constexpr std::uint32_t kKeyColumn = 1;

// Background of a cell whose sides differ, and of the name cell of the side that lacks the
// entry.
constexpr COLORREF kDifferenceColor = 0x9999FF;

// The managed window id of the server diff window.
constexpr unsigned kWindowId = 718;

// The frame class of each kind's tab (CServerDiffFilesFrame, ...); null outside 0 to 7.
const CRuntimeClass* GetKindFrameClass(std::uint32_t kind);

} // namespace kez::serverdiff
