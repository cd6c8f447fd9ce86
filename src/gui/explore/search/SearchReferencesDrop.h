#pragma once

// The checks of a drop on a search form's list of referenced files.

#include "gui/controls/DragAndDropOptimize.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kez::search {

// The dropped rows when the drop brings files of that server only; null, after a refusal
// was shown, when it brings none any more, folders or projects, or files of another server.
// serverName names the server in that refusal; empty gives the general text.
const std::vector<CRow*>* LoadReferencesDrop(NVDragAndDropOptimize::CVCacheClipboardKezFiles& files,
                                             COleDataObject* dataObject, std::uint16_t serverId,
                                             const std::wstring& serverName);

// The warning of a refused drop, without blocking.
void ShowDropRefusal(const std::wstring& text);

} // namespace kez::search
